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
#include <QPixmap>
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
    const QString key = font.key() + QChar(0) + text;
    if (const auto found = known.find(key); found != known.end())
        return found->second;
    const QFontMetricsF metrics(font);
    const int pad = int(std::ceil(metrics.height()));
    QImage image(int(std::ceil(metrics.horizontalAdvance(text))) + 2 * pad, int(std::ceil(metrics.height())) + 2 * pad,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QPointF origin(pad, pad + metrics.ascent());
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(origin, text);
    }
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
    const QRectF ink = right < 0 ? QRectF() : QRectF(left, top, right - left + 1, bottom - top + 1).translated(-origin);
    return known.emplace(key, ink).first->second;
}

// Takes down the text runs and pictures handed to it and draws nothing. It claims every
// feature, so the painter hands over text and transforms as they are rather than as paths.
class RecordingEngine final : public QPaintEngine {
public:
    explicit RecordingEngine(DrawnByWidget& drawn)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_drawn(drawn)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& origin, const QTextItem& item) override
    {
        const QString text = item.text();
        if (text.trimmed().isEmpty())
            return;
        const QTransform transform = painter()->combinedTransform();
        const QRectF box(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        const QRectF ink = inkOf(text, item.font()).translated(origin);
        m_drawn.texts.push_back({text, item.font(), transform.mapRect(box), transform.mapRect(ink), painter()->pen().color()});
    }

    void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override { picture(rect); }
    void drawImage(const QRectF& rect, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { picture(rect); }
    void drawTiledPixmap(const QRectF& rect, const QPixmap&, const QPointF&) override { picture(rect); }
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}

private:
    void picture(const QRectF& rect) { m_drawn.pictures.push_back({painter()->combinedTransform().mapRect(rect)}); }

    DrawnByWidget& m_drawn;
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
        case PdmWidthMM: return m_size.width() * 254 / (10 * dpi);
        case PdmHeightMM: return m_size.height() * 254 / (10 * dpi);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return dpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    mutable RecordingEngine m_engine;
};

} // namespace

DrawnByWidget recordDrawing(QWidget& widget)
{
    DrawnByWidget drawn;
    if (widget.size().isEmpty())
        return drawn;
    RecordingDevice device(widget.size(), drawn);
    widget.render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    return drawn;
}

} // namespace nulva::test
