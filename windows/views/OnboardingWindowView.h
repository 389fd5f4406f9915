#pragma once

#include <functional>

#include <QWidget>

#include "windows/OnboardingWindowController.h"
#include "windows/WindowServices.h"

class QCloseEvent;

namespace nulva {

class NulvaLocalizedRoot;
class OnboardingFlowView;
class WindowShell;

// The onboarding window: fixed at 600 × 488, titled and closable, nothing more. Its content
// follows the interface language; Return and Enter press Next or Finish wherever the focus
// is (widgets have no default button outside dialogs).
class OnboardingWindowView final : public QWidget {
    Q_OBJECT

public:
    OnboardingWindowView(OnboardingModel& model, const WindowServices& services, WindowShell& shell,
                         std::function<void()> willClose);
    ~OnboardingWindowView() override;

    NulvaLocalizedRoot* root() const { return m_root; }
    // The flow as built last.
    OnboardingFlowView* flow() const;
    // Inside its own close.
    bool isClosing() const { return m_closing; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    NulvaLocalizedRoot* m_root;
    std::function<void()> m_willClose;
    bool m_closing = false;
};

// Makes the window over the services of the moment; prepare styles it before it shows.
OnboardingWindowController::WindowMaker onboardingWindowMaker(std::function<WindowServices()> services,
                                                              WindowShell& shell,
                                                              std::function<void(QWidget*)> prepare);

} // namespace nulva
