#pragma once

#include <QBrush>
#include <QPointF>

class QPainter;
class QWidget;

namespace nulva {

// The round badges that sit on the stage's lower edge (the status puck, the finished check):
// a disc with a 3-point border in the background colour, lifted by a soft shadow.
class RaisedDisc {
public:
    RaisedDisc() = delete;

    static constexpr qreal diameter = 60;
    static constexpr qreal border = 3;
    // Room a widget leaves round the disc for its shadow and a pop to 112 %.
    static constexpr int margin = 12;

    // Centred on centre, scaled by scale about it, for the appearance of widget's window.
    static void paint(QPainter& painter, const QWidget* widget, QPointF centre, qreal scale, const QBrush& fill);
};

} // namespace nulva
