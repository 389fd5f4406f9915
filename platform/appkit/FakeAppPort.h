#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/appkit/AppPort.h"
#include "platform/appkit/HandlerList.h"

namespace platform {

// A scripted application for tests: the test raises the events and reads what was asked.
class FakeAppPort final : public AppPort {
public:
    bool isActive() const override { return m_active; }
    bool holdsFocus() const override { return displayFocus.value_or(m_active); }
    ObserverToken addDidBecomeActiveObserver(Handler handler) override;
    ObserverToken addDidResignActiveObserver(Handler handler) override;
    ObserverToken addApplicationActivatedObserver(ActivationHandler handler) override;
    int processIdentifier() const override { return pid; }
    bool hasModalWindow() const override { return modalWindow; }
    void activateIgnoringOtherApps() override;
    void terminate() override;
    ActivationPolicy activationPolicy() const override { return m_policy; }
    void setActivationPolicy(ActivationPolicy policy) override;
    void requestUserAttention() override { ++attentionRequests; }
    std::shared_ptr<WindowPort> keyWindow() override { return key; }
    std::shared_ptr<WindowPort> mainWindow() override { return main; }

    // Events, delivered synchronously like the toolkit's.
    void becomeActive();
    void resignActive();
    // Another application (or this one, with pid) became active.
    void activateApplication(std::optional<int> processIdentifier);

    std::size_t activeObservers() const { return m_becameActive.size(); }
    std::size_t resignObservers() const { return m_resigned.size(); }
    std::size_t activationObservers() const { return m_activated.size(); }

    int pid = 4242;
    // Where the display has the focus when the events lag behind it; unset, it follows them.
    std::optional<bool> displayFocus;
    bool modalWindow = false;
    int activations = 0;
    int terminations = 0;
    int attentionRequests = 0;
    std::function<void()> onTerminate;
    // Every policy set, in order.
    std::vector<ActivationPolicy> policyChanges;
    std::shared_ptr<WindowPort> key;
    std::shared_ptr<WindowPort> main;

    // Sets the policy without recording a change (the policy at launch).
    void startWithPolicy(ActivationPolicy policy) { m_policy = policy; }

private:
    bool m_active = false;
    ActivationPolicy m_policy = ActivationPolicy::accessory;
    HandlerList<> m_becameActive;
    HandlerList<> m_resigned;
    HandlerList<std::optional<int>> m_activated;
};

} // namespace platform
