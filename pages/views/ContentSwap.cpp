/*
 * Swaps one child widget for another and blends the box's height between them. setContent()
 * records the height now shown, exchanges the child and runs m_progress from 0 to 1. Each step
 * calls apply(), whose updateGeometry() makes the parent layout ask heightForWidth() again, and
 * that is where the blend is computed.
 */
#include "pages/views/ContentSwap.h"

#include <algorithm>
#include <cmath>

#include <QEvent>

#include "exercises/views/FadeOverlay.h"

namespace nulva {

ContentSwap::ContentSwap(QWidget* parent)
    : QWidget(parent)
    , m_progress(this, 1.0, [this] { apply(); })
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ContentSwap::setContent(QWidget* next, bool animated)
{
    QWidget* old = m_content;
    const int width = this->width() > 0 ? this->width() : next->sizeHint().width();
    // Measured before m_content changes, so a swap that interrupts another starts from the height
    // on screen: halfway from 100 to 200 it starts at 150.
    m_fromHeight = heightForWidth(width);
    if (old) {
        if (animated)
            FadeOverlay::fadeOut(old, AnimatedValue::Spring::gentle);
        old->removeEventFilter(this);
        old->hide();
        // Deferred deletion lets a handler of the old content itself trigger the swap.
        old->deleteLater();
    }
    m_content = next;
    next->setParent(this);
    next->installEventFilter(this);
    next->show();
    if (animated && old) {
        m_progress.set(0.0);
        m_progress.springTo(1.0, AnimatedValue::Spring::gentle);
    } else {
        m_progress.set(1.0);
    }
}

int ContentSwap::contentHeight(int width) const
{
    if (!m_content)
        return 0;
    if (m_content->hasHeightForWidth())
        return m_content->heightForWidth(width);
    return m_content->sizeHint().height();
}

bool ContentSwap::hasHeightForWidth() const
{
    return true;
}

int ContentSwap::heightForWidth(int width) const
{
    const double progress = m_progress.value();
    // From 100 to 200, progress 0.5 gives 150 and a spring at 1.05 gives 205; the clamp below
    // stops an overshoot towards 0 from going negative.
    const double height = m_fromHeight + (contentHeight(width) - m_fromHeight) * progress;
    return std::max(int(std::lround(height)), 0);
}

QSize ContentSwap::sizeHint() const
{
    const int width = m_content ? m_content->sizeHint().width() : 0;
    return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
}

QSize ContentSwap::minimumSizeHint() const
{
    return {0, 0};
}

bool ContentSwap::eventFilter(QObject* watched, QEvent* event)
{
    // The content's own height changed.
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        apply();
    return QWidget::eventFilter(watched, event);
}

void ContentSwap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The content gets its full height even while the box is shorter or taller; the box's bounds
    // clip it.
    if (m_content)
        m_content->setGeometry(0, 0, width(), contentHeight(width()));
}

void ContentSwap::apply()
{
    if (m_content)
        m_content->setGeometry(0, 0, width(), contentHeight(width()));
    updateGeometry();
}

} // namespace nulva
