/*
 * Renders one widget into a paint device whose engine notes down what it is handed instead of
 * making pixels. The caller's record is shared by reference through device and engine, so it has
 * to outlive both. Text runs and pictures are stored with their rectangles mapped through the
 * painter's transform, while the ink of a text comes from a scratch drawing kept per font and
 * text. If the record holds a shapes image, a second painter repeats everything but text there,
 * after copying the first painter's state.
 */
#include "tests/app/views/walk/DrawnText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QScreen>
#include <QTextItem>
#include <QWidget>

namespace nulva::test {

namespace {

// Where text's pixels lie round its origin on the baseline, as drawn: a font's own glyph boxes
// are not to be trusted (the symbol font's reach down to the baseline). A fringe under a
// quarter covered is no ink.
QRectF inkOf(const QString& text, const QFont& font)
{
    static std::map<QString, QRectF> known;
    // The null character keeps font and text apart in the key, so that no end of one can pass for
    // the start of the other.
    const QString key = font.key() + QChar(0) + text;
    if (const auto found = known.find(key); found != known.end())
        return found->second;
    const QFontMetricsF metrics(font);
    // One line height of room on every side catches glyphs that reach past their advance or
    // ascent. A height of 15.2 and an advance of 40.5 give a pad of 16 and an image of 73 by 48.
    const int pad = int(std::ceil(metrics.height()));
    QImage image(int(std::ceil(metrics.horizontalAdvance(text))) + 2 * pad, int(std::ceil(metrics.height())) + 2 * pad,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QPointF origin(pad, pad + metrics.ascent());
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(origin, text);
    }
    // The bounds start inside out, so the first inked pixel sets all four; a right still at -1
    // means there was no ink.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) >= 64) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // Both ends are inclusive, hence the +1: columns 18 to 25 are 8 wide. Taking the origin off
    // makes the box relative to the baseline start, so with a pad of 16 that left edge becomes 2.
    const QRectF ink = right < 0 ? QRectF() : QRectF(left, top, right - left + 1, bottom - top + 1).translated(-origin);
    return known.emplace(key, ink).first->second;
}

// Takes down the text runs and pictures handed to it; draws everything but text into the
// record's shapes when it has a picture for them. It claims every feature, so the painter
// hands over text and transforms as they are rather than as paths.
class RecordingEngine final : public QPaintEngine {
public:
    explicit RecordingEngine(DrawnByWidget& drawn)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_drawn(drawn)
    {
    }

    bool begin(QPaintDevice*) override
    {
        // The image has to be in the record before rendering begins; without it this painter stays
        // inactive and follow() turns every replay down.
        if (!m_drawn.shapes.isNull())
            m_shapes.begin(&m_drawn.shapes);
        return true;
    }
    bool end() override
    {
        if (m_shapes.isActive())
            m_shapes.end();
        return true;
    }
    // Nothing is kept on a state change, because each draw call reads what it needs from
    // painter().
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& origin, const QTextItem& item) override
    {
        const QString text = item.text();
        if (text.trimmed().isEmpty())
            return;
        const QTransform transform = painter()->combinedTransform();
        // The origin lies on the baseline: at y 20 with ascent 12 and descent 3, the box runs from
        // y 8 and is 15 high.
        const QRectF box(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        // Ink is measured unturned and unscaled, then mapped like the box; under a rotation both
        // become upright bounding rectangles.
        const QRectF ink = inkOf(text, item.font()).translated(origin);
        m_drawn.texts.push_back({text, item.font(), transform.mapRect(box), transform.mapRect(ink), painter()->pen().color()});
    }

    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override
    {
        // The place of a picture is noted even when no shapes are wanted.
        picture(rect);
        if (follow())
            m_shapes.drawPixmap(rect, pixmap, source);
    }
    void drawImage(const QRectF& rect, const QImage& image, const QRectF& source, Qt::ImageConversionFlags flags) override
    {
        picture(rect);
        if (follow())
            m_shapes.drawImage(rect, image, source, flags);
    }
    void drawTiledPixmap(const QRectF& rect, const QPixmap& pixmap, const QPointF& offset) override
    {
        picture(rect);
        if (follow())
            m_shapes.drawTiledPixmap(rect, pixmap, offset);
    }
    void drawPath(const QPainterPath& path) override
    {
        if (follow())
            m_shapes.drawPath(path);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (!follow())
            return;
        // A polyline stays open and unfilled. A convex outline takes the odd-even branch, which
        // fills it just as winding would.
        if (mode == PolylineMode)
            m_shapes.drawPolyline(points, count);
        else
            m_shapes.drawPolygon(points, count, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << QPointF(points[i]);
        // Goes through the floating-point overload, which does the following and drawing.
        drawPolygon(polygon.constData(), count, mode);
    }
    void drawRects(const QRect* rects, int count) override
    {
        if (follow())
            m_shapes.drawRects(rects, count);
    }
    void drawRects(const QRectF* rects, int count) override
    {
        if (follow())
            m_shapes.drawRects(rects, count);
    }
    void drawLines(const QLine* lines, int count) override
    {
        if (follow())
            m_shapes.drawLines(lines, count);
    }
    void drawLines(const QLineF* lines, int count) override
    {
        if (follow())
            m_shapes.drawLines(lines, count);
    }
    void drawEllipse(const QRectF& rect) override
    {
        if (follow())
            m_shapes.drawEllipse(rect);
    }
    void drawEllipse(const QRect& rect) override
    {
        if (follow())
            m_shapes.drawEllipse(rect);
    }
    void drawPoints(const QPointF* points, int count) override
    {
        if (follow())
            m_shapes.drawPoints(points, count);
    }
    void drawPoints(const QPoint* points, int count) override
    {
        if (follow())
            m_shapes.drawPoints(points, count);
    }

private:
    void picture(const QRectF& rect) { m_drawn.pictures.push_back({painter()->combinedTransform().mapRect(rect)}); }

    // The shapes' painter in the widget's painter's state; false without shapes to draw.
    bool follow()
    {
        if (!m_shapes.isActive())
            return false;
        const QPainter* from = painter();
        // The whole state is copied before each replayed call, since the two painters share none
        // of it.
        m_shapes.setTransform(from->combinedTransform());
        m_shapes.setRenderHints(from->renderHints());
        m_shapes.setCompositionMode(from->compositionMode());
        m_shapes.setOpacity(from->opacity());
        m_shapes.setPen(from->pen());
        m_shapes.setBrush(from->brush());
        m_shapes.setBrushOrigin(from->brushOrigin());
        // The clip path is in logical coordinates, so it must come after the transform. Without a
        // clip, clipping is turned off, or that of an earlier call would linger.
        if (from->hasClipping())
            m_shapes.setClipPath(from->clipPath());
        else
            m_shapes.setClipping(false);
        return true;
    }

    DrawnByWidget& m_drawn;
    QPainter m_shapes;
};

// A device of the widget's size and the screen's resolution that makes no pixels.
class RecordingDevice final : public QPaintDevice {
public:
    RecordingDevice(const QSize& size, DrawnByWidget& drawn)
        : m_size(size)
        , m_engine(drawn)
    {
    }
    ~RecordingDevice() override = default;

    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int dpi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // Pixels to millimetres in whole numbers: 960 pixels at 96 dpi are 960 * 254 / 960 = 254
        // mm.
        case PdmWidthMM: return m_size.width() * 254 / (10 * dpi);
        case PdmHeightMM: return m_size.height() * 254 / (10 * dpi);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return dpi;
        case PdmDevicePixelRatio: return 1;
        // Qt's fixed-point form of the ratio; the bare factor stands for 1, in keeping with the
        // case above.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    // Mutable because paintEngine() is const yet has to hand out a pointer the painter can change.
    mutable RecordingEngine m_engine;
};

} // namespace

DrawnByWidget recordDrawing(QWidget& widget, bool withShapes)
{
    DrawnByWidget drawn;
    if (widget.size().isEmpty())
        return drawn;
    if (withShapes) {
        drawn.shapes = QImage(widget.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.shapes.fill(Qt::transparent);
    }
    RecordingDevice device(widget.size(), drawn);
    // Empty flags leave out both children and window background, so the record holds this widget's
    // own painting. The engine's end() has run by the time this returns, which leaves the shapes
    // image free to read.
    widget.render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    return drawn;
}

} // namespace nulva::test
