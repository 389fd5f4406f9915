/*
 * Stacks the head's view, a hairline border, an optional overlay and an optional badge in one
 * block of fixed height. All positions come from place, which runs at construction, on every
 * resize and whenever an overlay or badge is set, so the stacking order holds whichever is set
 * first.
 */
#include "exercises/views/StageBlock.h"

#include <QPainter>
#include <QPixmap>

#include "exercises/views/HeadStageView.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/Theme.h"

namespace nulva {

// The hairline over the stage's edge: the stage's own picture is clipped, the line lies on it.
// It is drawn again with every frame of the head under it, so it keeps its picture.
class StageBlock::Border final : public QWidget {
public:
    explicit Border(QWidget* parent)
        : QWidget(parent)
    {
        // Lies over the whole stage, so drags have to pass through to the head.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor line = Theme::color(ThemeColor::hairline, this);
        const qreal ratio = devicePixelRatioF();
        // Size, pixel ratio and colour are all the picture depends on. The first paint finds an
        // empty pixmap and fills it.
        if (m_picture.size() != size() * ratio || m_picture.devicePixelRatio() != ratio || line != m_line) {
            m_line = line;
            m_picture = QPixmap(size() * ratio);
            // Set before painting, so the painter below works in the widget's points: at a ratio
            // of 2, a width of 300 points fills 600 pixels.
            m_picture.setDevicePixelRatio(ratio);
            m_picture.fill(Qt::transparent);
            QPainter painter(&m_picture);
            ContinuousCorners::paint(painter, rect(), cornerRadius, std::nullopt, line);
        }
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    QColor m_line;
};

StageBlock::StageBlock(const HeadStage& stage, QWidget* parent)
    : QWidget(parent)
    , m_stage(new HeadStageView(stage, cornerRadius, true, this))
    , m_border(new Border(this))
{
    // The page's own colour round the corners.
    m_stage->setUnderlay(ThemeColor::background);
    // 12 + 256 + 38 = 306 points; only the width follows the layout.
    setFixedHeight(topPadding + stageHeight + bottomPadding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    place();
}

QRect StageBlock::stageRect() const
{
    return {0, topPadding, width(), stageHeight};
}

void StageBlock::setOverlay(QWidget* widget)
{
    m_overlay = widget;
    widget->setParent(this);
    place();
}

void StageBlock::setBadge(QWidget* widget)
{
    m_badge = widget;
    widget->setParent(this);
    place();
}

void StageBlock::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

// Each raise puts its widget on top of the ones before, so the calls run from bottom to top:
// border, overlay, badge.
void StageBlock::place()
{
    const QRect area = stageRect();
    m_stage->setGeometry(area);
    m_border->setGeometry(area);
    m_border->raise();
    if (m_overlay) {
        m_overlay->setGeometry(area);
        m_overlay->raise();
    }
    if (m_badge) {
        const QSize size = m_badge->sizeHint();
        // Top plus height gives the true lower edge, 12 + 256 = 268; QRect::bottom() would be one
        // less. A badge 84 high starts at 268 - 42 = 226.
        m_badge->setGeometry(QRect(QPoint((width() - size.width()) / 2, area.top() + area.height() - size.height() / 2), size));
        m_badge->raise();
    }
}

} // namespace nulva
