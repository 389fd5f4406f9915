#pragma once

#include "platform/appkit/HandlerList.h"
#include "platform/appkit/ScreenPort.h"
#include "platform/foundation/Lifetime.h"

class QObject;
class QRect;
class QScreen;

namespace platform {

// A Qt rectangle in the platform's terms.
Rect rectOf(const QRect& rect);

// Qt's screens in its order; the main screen is the primary one, the visible frame the
// available geometry. Logical (device-independent) pixels. Changes are watched from the
// first observer on and reported through the main run loop.
class QtScreenPort final : public ScreenPort {
public:
    QtScreenPort();
    ~QtScreenPort() override;
    QtScreenPort(const QtScreenPort&) = delete;
    QtScreenPort& operator=(const QtScreenPort&) = delete;

    std::vector<ScreenInfo> screens() const override;
    std::optional<ScreenInfo> mainScreen() const override;
    Point mouseLocation() const override;
    ObserverToken addScreensChangedObserver(std::function<void()> handler) override;

    static ScreenInfo infoOf(const QScreen& screen);

private:
    void watchScreens();
    void watch(QScreen* screen);
    void changed();

    HandlerList<> m_changed;
    QObject* m_context = nullptr;
    bool m_pending = false;
    Lifetime m_lifetime;
};

} // namespace platform
