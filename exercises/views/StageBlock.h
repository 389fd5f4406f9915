#pragma once

#include <QWidget>

#include "exercises/HeadStage.h"

namespace nulva {

class HeadStageView;

// The player's stage: the turnable coach head, 256 high with 16-point continuous corners and
// a hairline inside its edge, something laid over the whole of it (the angle dial) and a
// badge centred on its lower edge (the status puck, the finished check); 12 points of room
// above and 38 below for the badge's lower half.
class StageBlock final : public QWidget {
    Q_OBJECT

public:
    static constexpr int stageHeight = 256;
    static constexpr int topPadding = 12;
    static constexpr int bottomPadding = 38;
    static constexpr qreal cornerRadius = 16;

    StageBlock(const HeadStage& stage, QWidget* parent = nullptr);

    HeadStageView* stage() const { return m_stage; }
    // Children of the block, placed over the stage: the overlay takes the stage's size, under
    // the badge.
    void setOverlay(QWidget* widget);
    void setBadge(QWidget* widget);
    QRect stageRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Border;

    void place();

    HeadStageView* m_stage;
    Border* m_border;
    QWidget* m_overlay = nullptr;
    QWidget* m_badge = nullptr;
};

} // namespace nulva
