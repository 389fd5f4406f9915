#include "platform/foundation/qt/QtRunLoop.h"

#include <cmath>
#include <utility>

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

namespace platform {

QtRunLoop::QtRunLoop()
    : m_mainThread(std::this_thread::get_id())
    , m_context(new QObject)
{
    m_previous = RunLoop::setMain(this);
}

QtRunLoop::~QtRunLoop()
{
    RunLoop::setMain(m_previous);
    delete m_context; // takes every timer with it
}

void QtRunLoop::post(Task fn)
{
    QMetaObject::invokeMethod(m_context, [fn = std::move(fn)] { fn(); }, Qt::QueuedConnection);
}

TimerToken QtRunLoop::startTimer(double seconds, bool repeating, Task fn)
{
    auto* timer = new QTimer(m_context);
    timer->setSingleShot(!repeating);
    // Timers of a second or more may drift a little in exchange for fewer wake-ups.
    timer->setTimerType(seconds >= 1.0 ? Qt::VeryCoarseTimer : Qt::CoarseTimer);
    timer->setInterval(int(std::lround(std::max(seconds, 0.0) * 1000.0)));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, repeating, fn = std::move(fn)] {
        if (!repeating)
            timer->deleteLater();
        fn();
    });
    timer->start();
    QPointer<QTimer> guard(timer);
    return TimerToken([guard] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    });
}

TimerToken QtRunLoop::postAfter(double seconds, Task fn)
{
    return startTimer(seconds, false, std::move(fn));
}

TimerToken QtRunLoop::scheduleRepeating(double interval, Task fn)
{
    return startTimer(interval, true, std::move(fn));
}

TimerToken QtRunLoop::scheduleAt(Date date, Task fn)
{
    // A wall-clock target: if the clock was set back while waiting, wait again for the rest.
    auto shared = std::make_shared<Task>(std::move(fn));
    auto token = std::make_shared<TimerToken>();
    auto arm = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> weakArm = arm;
    *arm = [this, date, shared, token, weakArm] {
        const double remaining = date - m_clock.now();
        if (remaining <= 0.5) {
            (*shared)();
            return;
        }
        *token = startTimer(remaining, false, [weakArm] {
            if (auto again = weakArm.lock())
                (*again)();
        });
    };
    const double remaining = std::max(date - m_clock.now(), 0.0);
    *token = startTimer(remaining, false, [weakArm] {
        if (auto again = weakArm.lock())
            (*again)();
    });
    return TimerToken([arm, token]() mutable {
        token->cancel();
        arm.reset();
    });
}

TimerToken QtRunLoop::watchReadable(int fd, Task fn)
{
    // On the loop's own poller: no thread waits for the fd.
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, m_context);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fn = std::move(fn)] {
        notifier->setEnabled(false);
        notifier->deleteLater();
        fn();
    });
    QPointer<QSocketNotifier> guard(notifier);
    return TimerToken([guard] {
        if (guard) {
            guard->setEnabled(false);
            guard->deleteLater();
        }
    });
}

bool QtRunLoop::isMainThread() const
{
    return std::this_thread::get_id() == m_mainThread;
}

} // namespace platform
