#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/statusitem/StatusHeadRendering.h"
#include "app/statusitem/StatusItemReadings.h"
#include "platform/appkit/HandlerList.h"
#include "platform/appkit/PopoverWindowPort.h"
#include "platform/appkit/StatusItemPort.h"
#include "tests/nudges/ScriptedExercises.h"
#include "pages/SettingsPresenting.h"

namespace nulva::test {

// The tray item: keeps every write and the handlers the controller installs.
class FakeStatusItemPort final : public platform::StatusItemPort {
public:
    struct Picture {
        platform::Image image;
        double scale = 0;
    };

    explicit FakeStatusItemPort(bool button = true);

    bool hasButton() const override { return m_button; }
    void setImage(const platform::Image& image, double scale) override;
    void setToolTip(const std::string& text) override { toolTips.push_back(text); }
    void setAccessibilityLabel(const std::string& text) override { labels.push_back(text); }
    void setClickHandler(ClickHandler handler) override { m_click = std::move(handler); }
    void setMenu(std::vector<platform::MenuEntry> entries) override
    {
        menu = std::move(entries);
        ++menuSets;
    }
    void setMenuShowHandler(std::function<void()> handler) override { m_menuShown = std::move(handler); }
    void popUpMenu(std::vector<platform::MenuEntry> entries) override { popUps.push_back(std::move(entries)); }
    std::shared_ptr<const platform::AnchorSource> anchor() const override;
    void remove() override { ++removals; }

    // The host's side: a click, and the tray saying it shows its copy of the menu.
    void click(platform::StatusClick click);
    void showHostMenu();
    bool hasClickHandler() const { return static_cast<bool>(m_click); }
    void setAnchorFrame(std::optional<platform::Rect> frame);

    std::vector<Picture> pictures;
    std::vector<std::string> toolTips;
    std::vector<std::string> labels;
    std::vector<std::vector<platform::MenuEntry>> popUps;
    // The tray's copy of the quick menu, as last set, and how often it was set.
    std::vector<platform::MenuEntry> menu;
    int menuSets = 0;
    int removals = 0;

private:
    class Anchor;
    bool m_button;
    ClickHandler m_click;
    std::function<void()> m_menuShown;
    std::shared_ptr<Anchor> m_anchor;
};

// The popover window: a shown flag, a page tree flag and a log of the calls.
class FakePopoverWindowPort final : public platform::PopoverWindowPort {
public:
    bool isShown() const override { return shown; }
    platform::PopoverBehavior behavior() const override { return currentBehavior; }
    bool awaitsFocus() const override { return false; }
    // Closes as the real one does after its fade: at once, or at finishFade when fades is set.
    void performClose() override;
    platform::ObserverToken addDidShowObserver(Handler handler) override { return m_didShow.add(std::move(handler)); }
    platform::ObserverToken addDidCloseObserver(Handler handler) override { return m_didClose.add(std::move(handler)); }
    platform::ObserverToken addFocusWaitEndedObserver(Handler) override { return {}; }
    void setBehavior(platform::PopoverBehavior behavior) override;
    void show(const platform::Rect& anchor) override;
    void close() override;
    bool hasContent() const override { return content; }
    void dropContent() override;
    void updateAppearance() override { calls.push_back("appearance"); }

    void finishFade();

    bool shown = false;
    bool content = false;
    // Shown until finishFade after a performClose, as where a compositor fades it.
    bool fades = false;
    bool fading = false;
    platform::PopoverBehavior currentBehavior = platform::PopoverBehavior::applicationDefined;
    std::optional<platform::Rect> lastAnchor;
    std::vector<std::string> calls;
    // Runs as the page tree goes.
    std::function<void()> onDrop;

private:
    void closeNow();
    platform::HandlerList<> m_didShow;
    platform::HandlerList<> m_didClose;
};

// Draws nothing real: a flat opaque picture of the right size, counting every render and
// every ring laid around the head alone.
class CountingHeadRenderer final : public StatusHeadRendering {
public:
    struct Render {
        HeadPose pose;
        StatusHeadLook look;
        // Uptime of the render.
        double time = 0;
    };

    // The picture's colour, premultiplied RGBA.
    static constexpr std::array<std::uint8_t, 4> headColour{40, 60, 200, 255};

    const platform::Image& render(const HeadPose& pose, const StatusHeadLook& look) override;
    const platform::Image& recompose(const StatusHeadLook& look) override;
    double renderScale() const override { return 3; }
    void followFacing(double facing) override { facings.push_back(facing); }

    // Heads drawn, and rings laid around the last one (with its pose).
    std::vector<Render> renders;
    std::vector<Render> recomposes;
    std::vector<double> facings;

private:
    platform::Image m_image;
    HeadPose m_lastPose;
};

// The engine's values as the test sets them.
class ScriptedReadings final : public StatusItemReadings {
public:
    const platform::Published<PostureState>& state() const override { return stateValue; }
    const platform::Published<std::optional<double>>& drop() const override { return dropValue; }
    const platform::Published<std::optional<platform::Date>>& slouchingSince() const override { return sinceValue; }
    const platform::Published<std::optional<double>>& exerciseProgress() const override { return progressValue; }
    std::optional<double> headWeight() const override { return weight; }

    platform::Published<PostureState> stateValue{PostureState::upright};
    platform::Published<std::optional<double>> dropValue;
    platform::Published<std::optional<platform::Date>> sinceValue;
    platform::Published<std::optional<double>> progressValue;
    std::optional<double> weight;
};

// The settings presenter: the tabs it was asked to show.
class RecordingPresenter final : public SettingsPresenting {
public:
    bool hasWindow() const override { return false; }
    void closeWindow() override {}
    void show(SettingsTab tab) override { shown.push_back(tab); }

    std::vector<SettingsTab> shown;
};

} // namespace nulva::test
