#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/AnchorSource.h"
#include "platform/scene/Image.h"

namespace platform {

// How the user pressed the tray item: primary is a plain left click; secondary is the right
// button, or the left one with Control held (both open the quick menu).
enum class StatusClick {
    primary,
    secondary,
};

// One entry of a tray menu: an item with an action, a submenu holder, or a separator.
struct MenuEntry {
    std::string title;
    bool enabled = true;
    bool separator = false;
    std::function<void()> action;
    std::vector<MenuEntry> submenu;

    static MenuEntry separatorEntry()
    {
        MenuEntry entry;
        entry.separator = true;
        return entry;
    }
};

// The application's item in the desktop's tray. Main thread only; every call is harmless
// once the item is removed or when there is no button.
class StatusItemPort {
public:
    using ClickHandler = std::function<void(StatusClick)>;

    virtual ~StatusItemPort() = default;

    // False when no tray took the item (the status bar refused it).
    virtual bool hasButton() const = 0;

    // The picture, premultiplied sRGB; scale is pixels per point.
    virtual void setImage(const Image& image, double scale) = 0;
    virtual void setToolTip(const std::string& text) = 0;
    // Kept for assistive technology where the tray has a way to pass it on.
    virtual void setAccessibilityLabel(const std::string& text) = 0;

    virtual void setClickHandler(ClickHandler handler) = 0;
    // The menu that trays opening the item's menu themselves may read at any moment, so it
    // holds the current entries until the next call.
    virtual void setMenu(std::vector<MenuEntry> entries) = 0;
    // Runs, on a later turn, when such a tray says it is about to show that menu.
    virtual void setMenuShowHandler(std::function<void()> handler) = 0;
    // Pops entries up just below the item; a no-op where the tray opens menus itself.
    virtual void popUpMenu(std::vector<MenuEntry> entries) = 0;

    // Where the item sits, for the popover; never null.
    virtual std::shared_ptr<const AnchorSource> anchor() const = 0;

    // Takes the item out of the tray for good.
    virtual void remove() = 0;
};

} // namespace platform
