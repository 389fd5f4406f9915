#pragma once

#include <QWidget>

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"

namespace nulva {

class HeadStageView;

// The welcome page's head: it nods down through drifting to slouching and back, one sample
// every 1.6 s of the wall clock, and glides between them; upright and still under Reduce
// Motion. It ticks only while shown.
class OnboardingDemoHead final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 240;
    static constexpr int height = 190;

    explicit OnboardingDemoHead(QWidget* parent = nullptr);
    ~OnboardingDemoHead() override;

    HeadStageView* head() const { return m_head; }
    // Shows the sample of the wall clock now and, unless Reduce Motion, waits for the next.
    void tick();
    bool isTicking() const { return m_ticking; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    HeadStageView* m_head;
    platform::TimerToken m_next;
    bool m_ticking = false;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
