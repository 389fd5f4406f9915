#pragma once

#include <functional>
#include <memory>

#include "nudges/VeilWindowPort.h"
#include "platform/foundation/Log.h"

class QWidget;

namespace nulva {

// The veil's windows on the desktop. On a native Wayland connection, which can neither place
// nor stack windows, it makes none (said once in the log); without a compositing manager,
// asked each time windows are made, the windows are shaped and opaque (said once).
class QtVeilWindowFactory final : public VeilWindowFactory {
public:
    explicit QtVeilWindowFactory(std::function<void(QWidget*)> applyAppearance = {});

    std::shared_ptr<VeilWindowPort> makeWindow(const platform::ScreenInfo& screen) override;

private:
    std::function<void(QWidget*)> m_applyAppearance;
    bool m_toldWayland = false;
    bool m_toldOpaque = false;
    platform::Logger m_log;
};

} // namespace nulva
