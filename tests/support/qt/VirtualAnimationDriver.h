#pragma once

#include <QAbstractAnimation>

#include "platform/foundation/RunLoop.h"

namespace nulva::test {

// Qt's animations on the run loop's virtual clock: they move only when the test moves time
// and calls step().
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

private:
    const platform::RunLoop& m_loop;
    double m_start;
};

} // namespace nulva::test
