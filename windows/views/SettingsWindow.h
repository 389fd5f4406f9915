#pragma once

#include <functional>

#include <QPointer>

#include "ui/theme/EscClosableWindow.h"
#include "windows/SettingsWindowPresenter.h"
#include "windows/WindowServices.h"

namespace nulva {

class NulvaLocalizedRoot;
class SettingsRootView;
class WindowShell;

// The settings window: an ordinary titled, closable, minimisable, resizable window (Escape
// closes it too) whose content is the settings root in the interface language, never
// smaller than 680 x 460. Its close tells the presenter, once.
class SettingsWindowView final : public EscClosableWindow {
    Q_OBJECT

public:
    SettingsWindowView(const WindowServices& services, WindowShell& shell, SettingsRouter& router,
                       std::function<void()> willClose);
    ~SettingsWindowView() override;

    NulvaLocalizedRoot* localizedRoot() const { return m_root; }
    // The content as it stands (it is built again in a new language).
    SettingsRootView* rootView() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    NulvaLocalizedRoot* m_root;
    std::function<void()> m_willClose;
};

// Makes the panes of the settings window.
QWidget* makeSettingsPane(SettingsTab tab, const WindowServices& services, WindowShell& shell);

// The presenter's window maker: the window over these services and shell, handed to prepare
// before it shows (the shell gives it its look and its menu commands).
SettingsWindowPresenter::WindowMaker settingsWindowMaker(std::function<WindowServices()> services, WindowShell& shell,
                                                         std::function<void(QWidget*)> prepare);

} // namespace nulva
