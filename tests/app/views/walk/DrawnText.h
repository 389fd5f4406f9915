#pragma once

#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QRectF>
#include <QString>

class QWidget;

namespace nulva::test {

// A run of text as a widget's painter hands it to the device: what it says, in what face,
// where its line box and its ink lie (in the widget's coordinates).
struct DrawnText {
    QString text;
    QFont font;
    QRectF box;
    QRectF ink;
    QColor pen;
};

// A picture a widget draws (an image or a pixmap), where it lies.
struct DrawnPicture {
    QRectF rect;
};

// What one widget draws of text and pictures when painted alone, without its children or a
// background: every widget's own painting, whatever it draws with; and, when asked for, all
// it draws but text, in a picture of its size.
struct DrawnByWidget {
    std::vector<DrawnText> texts;
    std::vector<DrawnPicture> pictures;
    QImage shapes;
};

DrawnByWidget recordDrawing(QWidget& widget, bool withShapes = false);

} // namespace nulva::test
