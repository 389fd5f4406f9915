#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QPainter;
class QPointF;

namespace nulva {

// The veil's pill: an upward arrow and a short hint in white on a dark green capsule with a
// faint white rim. Drawn once into an image at its fitting size, then only copied.
class VeilHint {
public:
    // text: the localised hint. devicePixelRatio: of the screen it is shown on.
    VeilHint(const QString& text, qreal devicePixelRatio);

    // In device-independent pixels.
    QSize size() const { return m_size; }
    void paint(QPainter& painter, const QPointF& topLeft, qreal opacity) const;

    // 14 on the sides, 7 above and below; the arrow 13 across, 5 from the text.
    static constexpr int paddingX = 14;
    static constexpr int paddingY = 7;
    static constexpr int symbolSize = 13;
    static constexpr int spacing = 5;

private:
    QSize m_size;
    QImage m_image;
};

} // namespace nulva
