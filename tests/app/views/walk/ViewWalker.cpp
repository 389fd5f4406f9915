#include "tests/app/views/walk/ViewWalker.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QPainter>
#include <QRegularExpression>
#include <QWidget>

#include "tests/app/views/walk/DrawnText.h"
#include "tests/support/qt/Pixels.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva::test {

namespace {

constexpr double textContrast = 4.5;
constexpr double largeTextContrast = 3.0;
constexpr double markContrast = 3.0;

// WCAG's large text: 18 points, or 14 points bold, at 96 pixels an inch.
bool isLarge(const QFont& font)
{
    const qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    return pixels >= 24 || (pixels >= 18.66 && font.weight() >= QFont::DemiBold);
}

bool isSymbol(const QFont& font)
{
    return Symbols::isAvailable() && font.family() == Symbols::family();
}

// The name of widget in a finding: its own name or class, under its nearest named ancestor.
std::string describe(const QWidget& widget)
{
    const auto nameOf = [](const QWidget& w) {
        return w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
    };
    QString name = nameOf(widget);
    for (const QWidget* up = widget.parentWidget(); up; up = up->parentWidget()) {
        if (!up->objectName().isEmpty()) {
            name = up->objectName() + " > " + name;
            break;
        }
    }
    return name.toStdString();
}

// The part of widget the window shows: its rect cut by every ancestor's, in window coordinates.
QRect shownRect(const QWidget& widget, const QWidget& window)
{
    QRect shown(widget.mapTo(&window, QPoint(0, 0)), widget.size());
    for (const QWidget* up = widget.parentWidget(); up && up != &window; up = up->parentWidget())
        shown &= QRect(up->mapTo(&window, QPoint(0, 0)), up->size());
    return shown & window.rect();
}

bool isScrolledContent(const QWidget& widget)
{
    const QWidget* parent = widget.parentWidget();
    const auto* area = parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
    return area && area->viewport() == parent;
}

// Whether widget draws (with its children) anything past bounds, its parent's rect: a widget
// may reach past its parent's edge with a clear margin, not with what it shows.
bool drawsOutside(QWidget& widget, const QRect& bounds)
{
    const QRect geometry = widget.geometry();
    if (geometry.isEmpty() || bounds.contains(geometry))
        return false;
    QImage drawn(widget.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    widget.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            if (qAlpha(line[x]) >= 64 && !bounds.contains(geometry.topLeft() + QPoint(x, y)))
                return true;
        }
    }
    return false;
}

bool elidesOnPurpose(const QWidget& widget)
{
    const auto* label = qobject_cast<const ThemedLabel*>(&widget);
    return label && label->elideMode() != Qt::ElideNone;
}

// A widget that takes clicks or keys, whose drawing besides its words is its marks: a button,
// a switch, a slider or a scroll bar, a dropdown, the rows of a list.
bool isControl(const QWidget& widget)
{
    if (qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QAbstractSlider*>(&widget)
        || qobject_cast<const QComboBox*>(&widget))
        return true;
    const auto* view = qobject_cast<const QAbstractItemView*>(widget.parentWidget());
    return view && view->viewport() == &widget;
}

// The solid shapes of a picture (at least half covered), each as the points it covers. A
// picture filled from edge to edge (a list's rows, a button's face) has its commonest colour
// as its ground: the shapes are what stands on it, and those along its edge are its frame.
std::vector<std::vector<QPoint>> solidShapes(const QImage& picture)
{
    std::vector<std::vector<QPoint>> shapes;
    std::map<QRgb, int> colours;
    int solidCount = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) >= 128) {
                ++solidCount;
                ++colours[picture.pixel(x, y)];
            }
        }
    }
    const bool grounded = solidCount >= 0.97 * picture.width() * picture.height() && !colours.empty();
    const QRgb ground = grounded ? std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
                                       return a.second < b.second;
                                   })->first
                                 : 0;
    std::vector<char> seen(std::size_t(picture.width()) * std::size_t(picture.height()), 0);
    const auto solid = [&](int x, int y) {
        const QRgb pixel = picture.pixel(x, y);
        return qAlpha(pixel) >= 128 && !(grounded && nearColour(QColor::fromRgba(pixel), QColor::fromRgba(ground)));
    };
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (seen[std::size_t(y) * std::size_t(picture.width()) + std::size_t(x)] || !solid(x, y))
                continue;
            std::vector<QPoint> shape;
            std::vector<QPoint> next{QPoint(x, y)};
            seen[std::size_t(y) * std::size_t(picture.width()) + std::size_t(x)] = 1;
            while (!next.empty()) {
                const QPoint at = next.back();
                next.pop_back();
                shape.push_back(at);
                for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint to = at + step;
                    if (!picture.rect().contains(to))
                        continue;
                    char& mark = seen[std::size_t(to.y()) * std::size_t(picture.width()) + std::size_t(to.x())];
                    if (!mark && solid(to.x(), to.y())) {
                        mark = 1;
                        next.push_back(to);
                    }
                }
            }
            const bool framing = grounded && std::any_of(shape.begin(), shape.end(), [&](const QPoint& at) {
                return at.x() == 0 || at.y() == 0 || at.x() == picture.width() - 1 || at.y() == picture.height() - 1;
            });
            if (!framing)
                shapes.push_back(std::move(shape));
        }
    }
    return shapes;
}

// The commonest colour of image on the ring of pixels just outside rect; inside it when the
// ring is off the picture.
QColor commonestAround(const QImage& image, const QRect& rect)
{
    std::map<QRgb, int> counts;
    const QRect ring = rect.adjusted(-1, -1, 1, 1);
    const auto take = [&](int x, int y) {
        if (image.rect().contains(x, y))
            ++counts[image.pixel(x, y)];
    };
    for (int x = ring.left(); x <= ring.right(); ++x) {
        take(x, ring.top());
        take(x, ring.bottom());
    }
    for (int y = ring.top() + 1; y < ring.bottom(); ++y) {
        take(ring.left(), y);
        take(ring.right(), y);
    }
    if (counts.empty()) {
        const QRect inside = rect & image.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                ++counts[image.pixel(x, y)];
    }
    if (counts.empty())
        return Qt::white;
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return QColor::fromRgb(most->first);
}

// pen laid over an opaque ground.
QColor laidOver(const QColor& pen, const QColor& ground)
{
    const float a = pen.alphaF();
    return QColor::fromRgbF(pen.redF() * a + ground.redF() * (1 - a), pen.greenF() * a + ground.greenF() * (1 - a),
                            pen.blueF() * a + ground.blueF() * (1 - a));
}

// Runs the painter split (by script or by face) joined again where they follow on one line.
std::vector<DrawnText> joinedRuns(const std::vector<DrawnText>& texts)
{
    std::vector<DrawnText> runs;
    for (const DrawnText& text : texts) {
        if (!runs.empty()) {
            DrawnText& last = runs.back();
            const bool follows = std::abs(last.box.bottom() - text.box.bottom()) < 1.5
                && std::abs(last.box.right() - text.box.left()) < 1.5;
            if (follows && !isSymbol(last.font) && !isSymbol(text.font)) {
                last.text += text.text;
                last.box |= text.box;
                last.ink |= text.ink;
                continue;
            }
        }
        runs.push_back(text);
    }
    return runs;
}

std::string quoted(const QString& text)
{
    return "\"" + text.toStdString() + "\"";
}

std::string ratio(double value)
{
    std::ostringstream out;
    out.precision(2);
    out << std::fixed << value << ":1";
    return out.str();
}

std::string rectText(const QRectF& rect)
{
    std::ostringstream out;
    out << "(" << std::lround(rect.x()) << "," << std::lround(rect.y()) << " " << std::lround(rect.width()) << "x"
        << std::lround(rect.height()) << ")";
    return out.str();
}

} // namespace

ViewWalker::ViewWalker(const QStringList& texts)
{
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+\\$)?(@|lld|ld|d|i|u|f|\\.\\d+f|g)"));
    for (const QString& text : texts) {
        const int ellipsis = int(text.lastIndexOf(u'…'));
        if (ellipsis < 0)
            continue;
        // What follows the last placeholder, up to the ellipsis: a drawn text ending so is whole.
        QString end = text.left(ellipsis + 1);
        const auto last = placeholder.globalMatch(end);
        qsizetype after = 0;
        for (auto it = last; it.hasNext();) {
            const auto match = it.next();
            after = match.capturedEnd();
        }
        end = end.mid(after);
        if (end.trimmed().size() >= 2)
            m_ellipsisEnds << end;
    }
}

bool ViewWalker::endsAsTheTableDoes(const QString& text) const
{
    const QString upTo = text.left(text.lastIndexOf(u'…') + 1);
    return std::any_of(m_ellipsisEnds.begin(), m_ellipsisEnds.end(), [&](const QString& end) {
        return end.endsWith(upTo) || upTo.endsWith(end) || end.endsWith(upTo.trimmed())
            || upTo.toUpper().endsWith(end.toUpper());
    });
}

void ViewWalker::report(const std::string& finding)
{
    if (m_reported.insert(finding).second)
        m_findings.push_back(finding);
}

void ViewWalker::walk(QWidget& window, const std::string& place)
{
    m_picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<QWidget*> widgets{&window};
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->isWindow() && child->isVisibleTo(&window))
            widgets.push_back(child);
    }
    for (QWidget* widget : widgets) {
        const QRect shown = shownRect(*widget, window);
        if (shown.isEmpty())
            continue;
        const std::string name = place + ": " + describe(*widget);
        QWidget* parent = widget->parentWidget();
        // A scroll area's content may run past its viewport downwards (it scrolls), not sideways.
        const QRect bounds = isScrolledContent(*widget)
            ? QRect(parent->rect().left(), widget->geometry().top(), parent->width(), widget->height())
            : (parent ? parent->rect() : QRect());
        if (widget != &window && parent && drawsOutside(*widget, bounds)) {
            report(name + " spills out of its parent " + rectText(widget->geometry()) + " in " + rectText(bounds));
        }

        const DrawnByWidget drawn = recordDrawing(*widget);
        const std::optional<ThemeColor> ground = ThemeGround::declared(widget);
        const std::optional<QColor> declared =
            ground ? std::optional(Theme::color(*ground, Theme::isDark(widget))) : std::nullopt;
        const QPoint offset = widget->mapTo(&window, QPoint(0, 0));
        // Less than a pixel past the edge is a fringe of antialiasing, not a cut.
        const QRectF own = QRectF(widget->rect()).adjusted(-1, -1, 1, 1);
        for (const DrawnText& run : joinedRuns(drawn.texts)) {
            const bool symbol = isSymbol(run.font);
            const std::string what = symbol ? "a symbol" : quoted(run.text);
            if (!run.ink.isEmpty() && !own.contains(run.ink))
                report(name + ": " + what + " is cut by its edge " + rectText(run.ink) + " in " + rectText(own));
            if (!symbol && run.text.contains(u'…') && !endsAsTheTableDoes(run.text) && !elidesOnPurpose(*widget))
                report(name + ": " + what + " is shortened");
            if (!widget->isEnabled())
                continue;
            const QRect ink = run.ink.translated(offset).toAlignedRect() & shown;
            if (ink.isEmpty())
                continue;
            const QColor under = commonestAround(m_picture, run.box.translated(offset).toAlignedRect());
            const double needed = symbol ? markContrast : isLarge(run.font) ? largeTextContrast : textContrast;
            const double contrast = strongestContrast(m_picture, ink, under);
            if (contrast < needed) {
                report(name + ": " + what + " has " + ratio(contrast) + " on " + under.name().toStdString() + " (pen "
                       + run.pen.name().toStdString() + "), needs " + ratio(needed));
            }
            // The ground the text's widget says it stands on, which the still picture may not
            // show: a card's hovered fill.
            if (declared && !symbol) {
                const double onDeclared = contrastRatio(laidOver(run.pen, *declared), *declared);
                if (onDeclared < needed) {
                    report(name + ": " + what + " has " + ratio(onDeclared) + " on its ground "
                           + declared->name().toStdString() + " (pen " + run.pen.name().toStdString() + "), needs "
                           + ratio(needed));
                }
            }
        }
        if (!widget->isEnabled())
            continue;
        for (const DrawnPicture& picture : drawn.pictures) {
            const QRect rect = picture.rect.translated(offset).toAlignedRect() & shown;
            if (rect.isEmpty())
                continue;
            const QColor under = commonestAround(m_picture, rect);
            const double contrast = strongestContrast(m_picture, rect, under);
            if (contrast < markContrast)
                report(name + ": its picture has " + ratio(contrast) + " on " + under.name().toStdString());
        }
        if (isControl(*widget)) {
            // Each solid shape the control draws that carries no words is one of its marks (a
            // shape under words is their ground, and a line of two pixels or less a rule).
            const DrawnByWidget shapes = recordDrawing(*widget, true);
            for (const std::vector<QPoint>& shape : solidShapes(shapes.shapes)) {
                QRect bounds;
                for (const QPoint& at : shape)
                    bounds |= QRect(at, QSize(1, 1));
                if (bounds.width() <= 2 || bounds.height() <= 2)
                    continue;
                if (std::any_of(drawn.texts.begin(), drawn.texts.end(), [&](const DrawnText& text) {
                        return !isSymbol(text.font) && text.ink.toAlignedRect().intersects(bounds);
                    }))
                    continue;
                const QColor under = commonestAround(m_picture, bounds.translated(offset));
                double contrast = 1;
                for (const QPoint& at : shape) {
                    if (shown.contains(at + offset))
                        contrast = std::max(contrast, contrastRatio(QColor::fromRgb(m_picture.pixel(at + offset)), under));
                }
                if (contrast < markContrast) {
                    report(name + ": its mark " + rectText(bounds) + " has " + ratio(contrast) + " on "
                           + under.name().toStdString());
                }
            }
        }
    }
}

} // namespace nulva::test
