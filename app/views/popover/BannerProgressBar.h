#pragma once

#include <QWidget>

#include "ui/theme/AnimatedValue.h"

namespace nulva {

// A thin linear progress bar in the accent green on the track colour, with 2 px of room
// above it; changes ease out over 0.3 s.
class BannerProgressBar final : public QWidget {
    Q_OBJECT

public:
    explicit BannerProgressBar(QWidget* parent = nullptr);

    // Clamped to 0 ... 1; the first value shows at once.
    void setProgress(double progress);
    // The value the bar is heading for.
    double progress() const { return m_value.target(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnimatedValue m_value;
    bool m_hasValue = false;
};

} // namespace nulva
