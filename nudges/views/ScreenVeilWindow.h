#pragma once

#include <functional>

#include <QPointer>

#include "nudges/VeilWindowPort.h"
#include "nudges/views/ScreenVeilView.h"

class QWidget;

namespace nulva {

// One screen's veil: a top-level ScreenVeilView at the screen's frame that floats above every
// window (override-redirect on X11: above full-screen windows, on every workspace, outside
// task lists and window cycling), lets clicks and keys through to the windows beneath and
// never takes focus. Ordering out destroys the window, so its backing store (8 MB for a
// 1080p screen, 33 MB at 4K) lives only while the veil is up or lifting.
class ScreenVeilWindow final : public VeilWindowPort {
public:
    struct Options {
        // No compositing manager: shaped and opaque instead of translucent.
        bool opaque = false;
        // Gives the window the application's light or dark look.
        std::function<void(QWidget*)> applyAppearance;
    };

    ScreenVeilWindow(const platform::ScreenInfo& screen, Options options);
    ~ScreenVeilWindow() override;

    ScreenVeilWindow(const ScreenVeilWindow&) = delete;
    ScreenVeilWindow& operator=(const ScreenVeilWindow&) = delete;

    void orderFront() override;
    void orderOut() override;
    double coverage() const override;
    void setCoverage(double coverage, VeilAnimation animation) override;

    // Null once ordered out.
    ScreenVeilView* view() const { return m_view; }

private:
    QPointer<ScreenVeilView> m_view;
    double m_coverage = 0;
};

} // namespace nulva
