#pragma once

#include <QAbstractAnimation>

#include "platform/foundation/RunLoop.h"

namespace nulva::test {

// Qt's animations on the run loop's virtual clock: they move only when the test moves time
// and calls step(). Like Qt's own driver it counts from each start: Qt stops it while no
// animation runs and adds the time before a start itself.
class VirtualAnimationDriver final : public QAnimationDriver {
public:
    explicit VirtualAnimationDriver(const platform::RunLoop& loop)
        : m_loop(loop)
        , m_start(loop.uptime())
    {
        install();
    }
    ~VirtualAnimationDriver() override { uninstall(); }

    qint64 elapsed() const override { return qint64((m_loop.uptime() - m_start) * 1000 + 0.5); }
    void step()
    {
        if (isRunning())
            advance();
    }

protected:
    void start() override
    {
        m_start = m_loop.uptime();
        QAnimationDriver::start();
    }

private:
    const platform::RunLoop& m_loop;
    double m_start;
};

} // namespace nulva::test
