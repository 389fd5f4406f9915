/*
 * Feeds waitUntil a turn that processes Qt events and then sleeps briefly, either with the
 * caller's condition or for a fixed span.
 */
#include "tests/support/qt/SpinUntil.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace nulva::test {

namespace {

void turn()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
}

} // namespace

bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    return waitUntil(done, turn, limit);
}

void spinFor(std::chrono::milliseconds span)
{
    // A condition that never holds keeps the turns going until the span has passed.
    waitUntil([] { return false; }, turn, span);
}

} // namespace nulva::test
