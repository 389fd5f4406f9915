#include "platform/foundation/qt/QtRunLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include <QCoreApplication>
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
    // Nothing runs any more, and posting could deadlock (see startTimer).
    if (QCoreApplication::closingDown())
        return;
    QMetaObject::invokeMethod(m_context, [fn = std::move(fn)] { fn(); }, Qt::QueuedConnection);
}

namespace {

int millisecondsOf(double seconds)
{
    return int(std::lround(std::clamp(seconds, 0.0, double(std::numeric_limits<int>::max()) / 1000.0) * 1000.0));
}

} // namespace

TimerToken QtRunLoop::startTimer(int milliseconds, bool repeating, bool coalesced, Task fn)
{
    auto* timer = new QTimer(m_context);
    timer->setSingleShot(!repeating);
    // A coarse timer moves by at most 5 % (Qt keeps 20 ms and less precise). A very coarse one
    // is rounded to whole seconds and lands on one, up to a second off: only a periodic
    // check may take that.
    timer->setTimerType(coalesced ? Qt::VeryCoarseTimer : Qt::CoarseTimer);
    timer->setInterval(milliseconds);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, repeating, fn = std::move(fn)] {
        if (!repeating)
            timer->deleteLater();
        fn();
    });
    timer->start();
    QPointer<QTimer> guard(timer);
    return TimerToken([guard] {
        // Once the application is closing down its posted events are being destroyed under
        // Qt's lock, and a token may end with one of them: posting then would deadlock. The
        // timer goes with the loop's context anyway.
        if (guard && !QCoreApplication::closingDown()) {
            guard->stop();
            guard->deleteLater();
        }
    });
}

TimerToken QtRunLoop::postAfter(double seconds, Task fn)
{
    return startTimer(millisecondsOf(seconds), false, false, std::move(fn));
}

TimerToken QtRunLoop::scheduleRepeating(double interval, Task fn)
{
    return startTimer(millisecondsOf(interval), true, false, std::move(fn));
}

TimerToken QtRunLoop::scheduleRepeatingCoalesced(double interval, Task fn)
{
    // Below a second Qt would round a very coarse interval to nothing.
    return startTimer(std::max(millisecondsOf(interval), 1000), true, true, std::move(fn));
}

// Waits in hops until the wall clock has reached date: a hop may end up to 5 % early, or after
// the clock was set back, and the next one waits for the rest.
TimerToken QtRunLoop::waitUntil(Date date, std::shared_ptr<Task> fn)
{
    const double remaining = date - m_clock.now();
    const int milliseconds = remaining > 0 ? millisecondsOf(std::ceil(remaining * 1000.0) / 1000.0) : 0;
    auto next = std::make_shared<TimerToken>();
    *next = startTimer(milliseconds, false, false, [this, date, fn, weakNext = std::weak_ptr<TimerToken>(next)] {
        auto hop = weakNext.lock();
        if (!hop)
            return;
        if (date - m_clock.now() <= 0) {
            (*fn)();
            return;
        }
        *hop = waitUntil(date, fn);
    });
    return TimerToken([next] { next->cancel(); });
}

TimerToken QtRunLoop::scheduleAt(Date date, Task fn)
{
    return waitUntil(date, std::make_shared<Task>(std::move(fn)));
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
        if (guard && !QCoreApplication::closingDown()) {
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
