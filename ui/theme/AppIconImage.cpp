/*
 * Looks up an SVG drawing once, when the widget is made, and renders it from its file on each
 * paint. The constructor sets m_drawing and m_path together: drawingRect goes by the name,
 * paintEvent by the path. With neither drawing found both stay empty and nothing is painted.
 */
#include "ui/theme/AppIconImage.h"

#include <optional>

#include <QPainter>
#include <QSvgRenderer>

#include "platform/foundation/Bundle.h"

namespace nulva {

namespace {

constexpr qreal glyphInset = 0.2;

std::optional<QString> drawingPath(const char* name)
{
    const auto path = platform::Bundle::main().resourcePath(std::string(name) + ".svg");
    if (!path)
        return std::nullopt;
    return QString::fromStdString(path->string());
}

} // namespace

AppIconImage::AppIconImage(int size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // The order is the preference: the first name with a file wins.
    for (const char* name : {"AppIcon", "BrandGlyph"}) {
        if (const auto path = drawingPath(name)) {
            m_drawing = QString::fromLatin1(name);
            m_path = *path;
            break;
        }
    }
}

QRectF AppIconImage::drawingRect() const
{
    if (m_drawing.isEmpty())
        return {};
    const QRectF square(0, 0, m_size, m_size);
    if (m_drawing == QLatin1String("AppIcon"))
        return square;
    // At size 64 the inset is 12.8, which leaves a centred square of 38.4.
    const qreal inset = glyphInset * m_size;
    return square.adjusted(inset, inset, -inset, -inset);
}

void AppIconImage::paintEvent(QPaintEvent*)
{
    if (m_path.isEmpty())
        return;
    QSvgRenderer renderer(m_path);
    if (!renderer.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, drawingRect());
}

} // namespace nulva
