/*
 * Waits by running a nested event loop, polled every 10 ms until the condition or the time limit
 * ends it.
 */
#include "ViewsTestSupport.h"

#include <QEventLoop>
#include <QTimer>

namespace nulva::test {

bool spinUntil(const std::function<bool()>& done, double seconds)
{
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(int(seconds * 1000));
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || !limit.isActive())
            loop.quit();
    });
    poll.start(10);
    if (!done())
        loop.exec();
    // Asked again, so a condition that came true right at the limit still counts.
    return done();
}

} // namespace nulva::test
