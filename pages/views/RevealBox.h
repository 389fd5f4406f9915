#pragma once

#include <QWidget>

#include "ui/theme/AnimatedValue.h"

class QGraphicsOpacityEffect;

namespace nulva {

// A card that comes and goes: the box grows to the card's height while the card fades in
// (and, moving from the top, slides down into place), with the cards' spring; it shrinks and
// hides the same way. Takes no room once gone.
class RevealBox final : public QWidget {
    Q_OBJECT

public:
    enum class Entrance {
        fade,
        moveFromTop,
    };

    // Takes ownership of content.
    RevealBox(QWidget* content, Entrance entrance, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    // Where it is going.
    bool isRevealed() const { return m_revealed; }
    // 0 gone ... 1 shown (a spring may pass 1 for a moment).
    double progress() const { return m_progress.value(); }
    // Shows or hides the card: animated, unless animated is false.
    void setRevealed(bool revealed, bool animated = true);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int contentHeight(int width) const;
    void apply();

    QWidget* m_content;
    Entrance m_entrance;
    bool m_revealed = false;
    QGraphicsOpacityEffect* m_fade;
    AnimatedValue m_progress;
};

} // namespace nulva
