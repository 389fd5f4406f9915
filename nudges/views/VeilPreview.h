#pragma once

#include <QTimer>
#include <QWidget>

#include "posture/VeilSpeed.h"

namespace nulva {

// The settings' miniature of a screen whose veil rises, holds and falls at a speed's pace,
// ten times faster than the real veil. Animated at display rate only while live and without
// Reduce Motion (and only while shown); else a still frame. At most 260 wide, centred in the
// width it gets; 132 high. Time is the main run loop's uptime.
class VeilPreview final : public QWidget {
public:
    static constexpr int previewHeight = 132;
    static constexpr int maximumWidth = 260;

    explicit VeilPreview(VeilSpeed speed, bool live, QWidget* parent = nullptr);

    // A new speed starts the cycle again from the bottom.
    void setSpeed(VeilSpeed speed);
    void setLive(bool live);
    VeilSpeed speed() const { return m_speed; }
    bool isLive() const { return m_live; }
    // Whether frames are being drawn at display rate now.
    bool isAnimating() const { return m_frames.isActive(); }

    // The share of the miniature's height the veil covers now.
    double level() const;
    // Where the miniature screen is drawn.
    QRect screenRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool animates() const;
    void updateFrames();

    VeilSpeed m_speed;
    bool m_live;
    double m_start;
    QTimer m_frames;
};

} // namespace nulva
