/*
 * Paints a rounded card with a caption at one end and two figures joined by an arrow at the other.
 * present() stores the values and prepares the caption and the accessible name; paintEvent
 * measures the figures first and leaves the caption what remains. sizeHint() and paintEvent share
 * figureFont(), so the height asked for matches the text drawn.
 */
#include "exercises/views/FinishedLoadCard.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/TextCase.h"
#include "ui/style/CurrentUILanguage.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/MonospacedDigits.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"

namespace nulva {

namespace {

constexpr int rowSpacing = 12;
constexpr int figureSpacing = 8;
constexpr qreal arrowSize = 11;
constexpr int figureSize = 18;

} // namespace

FinishedLoadCard::FinishedLoadCard(QWidget* parent)
    : QWidget(parent)
{
    ThemeGround::set(this, ThemeColor::surface);
    setObjectName(QStringLiteral("player.finished.load"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFont FinishedLoadCard::figureFont()
{
    QFont font = Theme::titleFont();
    font.setPixelSize(figureSize);
    font.setWeight(QFont::Bold);
    return font;
}

void FinishedLoadCard::present(const FinishedValues::LoadCard& card)
{
    m_card = card;
    // Looked up at each present(), so the caption uses the interface language of that call.
    m_caption = QString::fromStdString(platform::upperCasedForUI(
        platform::Bundle::main().localizedString("load.title"), currentUILanguageCode()));
    setAccessibleName(QString::fromStdString(card.label));
    updateGeometry();
    update();
}

QSize FinishedLoadCard::sizeHint() const
{
    const QFontMetrics figures(figureFont());
    return {200, figures.height() + 2 * verticalPadding};
}

void FinishedLoadCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ContinuousCorners::paint(painter, rect(), cornerRadius, Theme::color(ThemeColor::surface, this),
                             Theme::color(ThemeColor::hairline, this));

    const QRectF inner = QRectF(rect()).adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QFont caption = Theme::tracked(Theme::microFont());
    const QFontMetricsF captionMetrics(caption);
    const QFont figures = figureFont();
    const QFontMetricsF figureMetrics(figures);
    const QString before = QString::fromStdString(m_card.before);
    const QString after = QString::fromStdString(m_card.after);
    const qreal beforeWidth = MonospacedDigits::width(figures, before);
    const qreal afterWidth = MonospacedDigits::width(figures, after);
    // Must add up the same parts, in the same order, as the steps of x below, or the last figure
    // misses the trailing edge. Two figures 30 wide give 30 + 8 + 11 + 8 + 30 = 87.
    const qreal figuresWidth = beforeWidth + figureSpacing + arrowSize + figureSpacing + afterWidth;

    // The caption at the leading edge, the figures at the trailing one, both centred vertically.
    painter.setFont(caption);
    painter.setPen(Theme::textColor(ThemeColor::tertiaryText, this));
    // With figures 87 wide, a card 328 wide has 304 inside its padding and leaves the caption 304
    // - 87 - 12 = 205; a longer caption is elided rather than run into the figures.
    const qreal captionRoom = inner.width() - figuresWidth - rowSpacing;
    painter.drawText(QRectF(inner.left(), inner.top(), captionRoom, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     captionMetrics.elidedText(m_caption, Qt::ElideRight, captionRoom));

    // Centres the height of the capitals rather than the whole line, whose descent would push the
    // digits up. With a centre at 19 and capitals 13 high the baseline is 25.5.
    const qreal baseline = inner.center().y() + figureMetrics.capHeight() / 2;
    qreal x = inner.right() - figuresWidth;
    painter.setPen(Theme::textColor(m_card.beforeColor, this));
    MonospacedDigits::draw(painter, QPointF(x, baseline), figures, before);
    x += beforeWidth + figureSpacing;
    Symbols::paint(painter, QRectF(x, inner.center().y() - arrowSize / 2, arrowSize, arrowSize), "arrow.right",
                   arrowSize, Theme::color(ThemeColor::tertiaryText, this));
    x += arrowSize + figureSpacing;
    painter.setPen(Theme::textColor(m_card.afterColor, this));
    MonospacedDigits::draw(painter, QPointF(x, baseline), figures, after);
}

} // namespace nulva
