/*
 * Builds the settings window and hands it to the presenter behind a handle. The maker from
 * settingsWindowMaker creates a view, lets prepare work on it and wraps it; the view's localised
 * root then builds a SettingsRootView, which gets its panes through makeSettingsPane. An accepted
 * close calls willClose, and dropping the handle hides the view and schedules its deletion. The
 * shell and the router are held by reference throughout, so both must outlive the window.
 */
#include "windows/views/SettingsWindow.h"

#include <utility>

#include <QCloseEvent>
#include <QVBoxLayout>

#include "ui/theme/NulvaLocalizedRoot.h"
#include "windows/WindowShell.h"
#include "windows/InstalledApplications.h"
#include "windows/views/AboutPane.h"
#include "windows/views/ExercisesPane.h"
#include "windows/views/GeneralPane.h"
#include "windows/views/PermissionsPane.h"
#include "windows/views/PosturePane.h"
#include "windows/views/QtWindowHandle.h"
#include "windows/views/VeilPane.h"
#include "windows/views/SettingsRootView.h"
#include "windows/views/WindowLanguage.h"

namespace nulva {

namespace {

// The presenter's handle on the window; the window itself goes on a later turn, as this may
// be dropped inside its close.
class QtSettingsWindow final : public QtWindowHandle<SettingsWindowView> {
public:
    using QtWindowHandle::QtWindowHandle;
    ~QtSettingsWindow() override
    {
        // Hiding takes the window off the screen at once, while deleteLater keeps the object alive
        // until control is back in the event loop. A plain delete here could destroy the view
        // while its closeEvent is still running.
        if (m_view) {
            m_view->hide();
            m_view->deleteLater();
        }
    }
};

} // namespace

SettingsWindowView::SettingsWindowView(const WindowServices& services, WindowShell& shell, SettingsRouter& router,
                                       std::function<void()> willClose)
    : EscClosableWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , m_willClose(std::move(willClose))
{
    setObjectName(QStringLiteral("settings.window"));
    setMinimumSize(int(SettingsWindowPresenter::minimumWidth), int(SettingsWindowPresenter::minimumHeight));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The builder can run again for a new language, so it keeps its own copy of services instead
    // of a reference to the constructor's argument.
    m_root = new NulvaLocalizedRoot(windowLanguage(shell), [services, &shell, &router](const QLocale&) -> QWidget* {
        return new SettingsRootView(router, [services, &shell](SettingsTab tab) {
            return makeSettingsPane(tab, services, shell);
        });
    });
    layout->addWidget(m_root);
}

SettingsWindowView::~SettingsWindowView() = default;

// Gives null when the root's current content is not a SettingsRootView.
SettingsRootView* SettingsWindowView::rootView() const
{
    return qobject_cast<SettingsRootView*>(m_root->content());
}

void SettingsWindowView::closeEvent(QCloseEvent* event)
{
    // The base class decides first: if it ignores the event the window stays open, and willClose
    // is kept for a later close.
    EscClosableWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    // The member is emptied before the call, so a second or nested close finds nothing to run, and
    // the callable stays alive in the local variable even if the call drops the handle.
    if (auto willClose = std::exchange(m_willClose, nullptr))
        willClose();
}

QWidget* makeSettingsPane(SettingsTab tab, const WindowServices& services, WindowShell& shell)
{
    switch (tab) {
    case SettingsTab::general: return new GeneralPane(services, shell);
    case SettingsTab::posture: return new PosturePane(services);
    case SettingsTab::veil: return new VeilPane(services, InstalledApplications::shared());
    case SettingsTab::exercises: return new ExercisesPane(services);
    case SettingsTab::permissions: return new PermissionsPane(services);
    case SettingsTab::about: return new AboutPane;
    }
    return nullptr;
}

SettingsWindowPresenter::WindowMaker settingsWindowMaker(std::function<WindowServices()> services, WindowShell& shell,
                                                         std::function<void(QWidget*)> prepare)
{
    // services is called anew for each window, so every view gets the services as they stand when
    // it is made. prepare may be empty; otherwise it sees the finished view before the presenter
    // receives the handle.
    return [services = std::move(services), &shell, prepare = std::move(prepare)](
               SettingsRouter& router, std::function<void()> willClose) -> std::unique_ptr<SettingsWindowing> {
        auto* view = new SettingsWindowView(services(), shell, router, std::move(willClose));
        if (prepare)
            prepare(view);
        return std::make_unique<QtSettingsWindow>(view);
    };
}

} // namespace nulva
