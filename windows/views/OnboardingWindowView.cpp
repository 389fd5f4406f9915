/*
 * Makes the onboarding window and ties its life to the controller's handle. onboardingWindowMaker
 * returns a factory that builds the view, lets prepare style it and wraps it in the handle, which
 * then owns it. Closing the window runs willClose once; the controller may drop the handle in that
 * call, and the handle's destructor then puts off the deletion.
 */
#include "windows/views/OnboardingWindowView.h"

#include <utility>

#include <QCloseEvent>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include "ui/theme/NulvaLocalizedRoot.h"
#include "windows/views/OnboardingFlowView.h"
#include "windows/views/QtWindowHandle.h"
#include "windows/views/WindowLanguage.h"

namespace nulva {

namespace {

// The controller's handle on the window. Dropped inside the window's own close, the window
// goes on a later turn; otherwise (the program quitting) at once.
class QtOnboardingWindow final : public QtWindowHandle<OnboardingWindowView> {
public:
    using QtWindowHandle::QtWindowHandle;
    ~QtOnboardingWindow() override
    {
        if (!m_view)
            return;
        // closeEvent is still running on the view here, so deleting it at once would destroy the
        // object under its own call. Hiding it first takes it off the screen until the event loop
        // deletes it.
        if (m_view->isClosing()) {
            m_view->hide();
            m_view->deleteLater();
        } else {
            delete m_view;
        }
    }
};

} // namespace

OnboardingWindowView::OnboardingWindowView(OnboardingModel& model, const WindowServices& services, WindowShell& shell,
                                           std::function<void()> willClose)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_willClose(std::move(willClose))
{
    setObjectName(QStringLiteral("onboarding.window"));
    setFixedSize(OnboardingFlowView::width, OnboardingFlowView::height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The root calls this to build the content. The services are copied into it, but model and
    // shell are held by reference and must outlive the window.
    m_root = new NulvaLocalizedRoot(windowLanguage(shell), [&model, services, &shell](const QLocale&) -> QWidget* {
        return new OnboardingFlowView(model, services, shell);
    });
    layout->addWidget(m_root);

    // Qt has separate key codes for the main Return key and the keypad's Enter, so each gets a
    // shortcut.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // The flow is looked up at each press, as the root may have built a new one since;
            // with no flow the key does nothing.
            if (OnboardingFlowView* current = flow())
                current->triggerPrimary();
        });
    }
}

OnboardingWindowView::~OnboardingWindowView() = default;

OnboardingFlowView* OnboardingWindowView::flow() const
{
    return qobject_cast<OnboardingFlowView*>(m_root->content());
}

void OnboardingWindowView::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Set before the callback, because the handle's destructor reads it. The exchange empties
    // m_willClose, so a second close calls nothing, and keeps the function alive in a local while
    // it runs.
    m_closing = true;
    if (auto willClose = std::exchange(m_willClose, nullptr))
        willClose();
}

OnboardingWindowController::WindowMaker onboardingWindowMaker(std::function<WindowServices()> services,
                                                              WindowShell& shell,
                                                              std::function<void(QWidget*)> prepare)
{
    return [services = std::move(services), &shell, prepare = std::move(prepare)](
               OnboardingModel& model, std::function<void()> willClose) -> std::unique_ptr<OnboardingWindowing> {
        // The services are asked for anew with each window, not once when the factory is made.
        auto* view = new OnboardingWindowView(model, services(), shell, std::move(willClose));
        if (prepare)
            prepare(view);
        return std::make_unique<QtOnboardingWindow>(view);
    };
}

} // namespace nulva
