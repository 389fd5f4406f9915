/*
 * Runs a presence value towards 1 or 0 as the widget is wanted or not, repainting at each change
 * and tying real visibility to both ends of the run.
 */
#include "pages/views/FadingWidget.h"

namespace nulva {

FadingWidget::FadingWidget(int milliseconds, QWidget* parent)
    : QWidget(parent)
    , m_milliseconds(milliseconds)
    , m_presence(this, 0.0, [this] {
        update();
        // Presence is also 0 as an entrance begins; without the m_wanted test that could undo
        // show().
        if (m_presence.value() <= 0.0 && !m_wanted)
            hide();
    })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void FadingWidget::setWanted(bool wanted, bool animated)
{
    // An unanimated repeat still passes while an animation is under way, so it can finish it at
    // once.
    if (wanted == m_wanted && (animated || m_presence.value() == (wanted ? 1.0 : 0.0)))
        return;
    m_wanted = wanted;
    if (wanted)
        show();
    const double target = wanted ? 1.0 : 0.0;
    if (!animated)
        m_presence.set(target);
    else if (m_milliseconds == 0)
        m_presence.springTo(target, AnimatedValue::Spring::gentle);
    else
        m_presence.animateTo(target, m_milliseconds);
}

} // namespace nulva
