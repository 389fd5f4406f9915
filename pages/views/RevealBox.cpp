/*
 * Wraps a widget whose visible height, position and opacity all follow one progress value.
 * setRevealed() sends that value to 0 or 1, each step runs apply(), and apply() places the content
 * and asks the surrounding layout to measure the box again through heightForWidth().
 */
#include "pages/views/RevealBox.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QGraphicsOpacityEffect>

namespace nulva {

RevealBox::RevealBox(QWidget* content, Entrance entrance, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_entrance(entrance)
    , m_fade(new QGraphicsOpacityEffect(this))
    , m_progress(this, 0.0, [this] { apply(); })
{
    m_content->setParent(this);
    m_content->installEventFilter(this);
    m_fade->setEnabled(false);
    m_content->setGraphicsEffect(m_fade);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    hide();
}

void RevealBox::setRevealed(bool revealed, bool animated)
{
    // A repeated animated call leaves a running spring alone, while an unanimated one returns only
    // if the end is already reached; otherwise it cuts the spring short.
    if (revealed == m_revealed && (animated || m_progress.value() == (revealed ? 1.0 : 0.0)))
        return;
    m_revealed = revealed;
    // Only showing happens here. Hiding waits in apply() until the progress is back at 0, so the
    // shrinking stays visible.
    if (revealed)
        show();
    if (animated)
        m_progress.springTo(revealed ? 1.0 : 0.0, AnimatedValue::Spring::gentle);
    else
        m_progress.set(revealed ? 1.0 : 0.0);
}

int RevealBox::contentHeight(int width) const
{
    if (m_content->hasHeightForWidth())
        return m_content->heightForWidth(width);
    return m_content->sizeHint().height();
}

bool RevealBox::hasHeightForWidth() const
{
    return true;
}

int RevealBox::heightForWidth(int width) const
{
    const double shown = std::clamp(m_progress.value(), 0.0, 1.0);
    return int(std::lround(contentHeight(width) * shown));
}

QSize RevealBox::sizeHint() const
{
    const QSize content = m_content->sizeHint();
    return {content.width(), heightForWidth(width() > 0 ? width() : content.width())};
}

QSize RevealBox::minimumSizeHint() const
{
    // Lets the layout make the box smaller than its content.
    return {0, 0};
}

bool RevealBox::eventFilter(QObject* watched, QEvent* event)
{
    // The card's own height changed (a line came or went).
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        apply();
    }
    return QWidget::eventFilter(watched, event);
}

void RevealBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    apply();
}

void RevealBox::apply()
{
    const double progress = m_progress.value();
    const int height = contentHeight(width());
    const double shown = std::clamp(progress, 0.0, 1.0);
    // With a height of 120 and a progress of 0.25 the offset is -90, so the box, 30 high, shows
    // the content's bottom 30. A plain fade shows the top 30 instead. The content always keeps its
    // full height and is clipped by the box, never squeezed.
    const int offset = m_entrance == Entrance::moveFromTop ? int(std::lround(-(1 - shown) * height)) : 0;
    m_content->setGeometry(0, offset, width(), height);
    // The effect draws through a picture: only while it is needed.
    m_fade->setOpacity(shown);
    m_fade->setEnabled(shown < 1.0);
    updateGeometry();
    // The test of m_revealed keeps a box that is just starting to open, still at 0, from hiding
    // again.
    if (!m_revealed && progress <= 0.0)
        hide();
}

} // namespace nulva
