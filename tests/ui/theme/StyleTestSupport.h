#pragma once

#include <QPointF>

class QObject;
class QWidget;

namespace nulva::test {

// Reduce Motion on for a scope: every change of the style kit completes in 1 ms.
class ReducedMotion {
public:
    ReducedMotion();
    ~ReducedMotion();
    ReducedMotion(const ReducedMotion&) = delete;
    ReducedMotion& operator=(const ReducedMotion&) = delete;

private:
    bool m_before;
};

// Runs the event loop until no animation under root runs any more (1 ms long with Reduce
// Motion, but the animation timer ticks on its own schedule).
void settle(QObject* root);

// The pointer entering or leaving widget, as Qt reports it.
void hover(QWidget& widget, bool inside);

} // namespace nulva::test
