#pragma once

#include <QWidget>

#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"

namespace nulva {

class HeadStageView;

// A head that nods down to a threshold and back every 1.6 s of the wall clock, so that every
// demo on screen nods in step; level under Reduce Motion. Sizes itself to what it is given.
// Onboarding shows it beside the sensitivity picker.
class SensitivityDemo final : public QWidget {
    Q_OBJECT

public:
    explicit SensitivityDemo(double threshold, QWidget* parent = nullptr);
    ~SensitivityDemo() override;

    void setThreshold(double threshold);
    double threshold() const { return m_threshold; }
    HeadStageView* head() const { return m_head; }
    // Sets the head's pose for the wall clock now and waits for the next 1.6 s boundary.
    void tick();

private:
    double m_threshold;
    HeadStageView* m_head;
    platform::TimerToken m_next;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
