/*
 * Shows the neck load that the engine publishes, as a card with a band pill, a percentage, a track
 * and two lines of text. Each subscribed engine value leads to the same refresh(), which builds a
 * new model from the engine's current values and hands its parts to the child widgets. The pill
 * and the track run their own animations from there, so between two refreshes they only repaint or
 * resize themselves. The subscriptions come last in the constructor, because refresh() writes to
 * children that must exist by then.
 */
#include "pages/views/NeckLoadCard.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "posture/PostureEngine.h"
#include "pages/views/PageStyle.h"
#include "pages/views/SymbolView.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/NulvaCard.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"
#include "ui/theme/WrappedToolTip.h"

namespace nulva {

namespace {

constexpr int percentPixels = 26;
constexpr qreal lineSymbolWidth = 14;
constexpr int lineSpacing = 4;
constexpr double knobShadowOpacity = 0.18;
// Used both for the pill's fill and for the ground that ink() measures contrast against; the two
// must stay equal for the title to be judged on the colour it is drawn on.
constexpr double pillFillOpacity = 0.14;

// The gradient runs over the full width given, not over the filled part, so a colour keeps its
// place on the track at any load. Stops and roles are paired by index, so gradientRoles needs an
// entry for each stop.
QLinearGradient loadGradient(qreal width, const QWidget* widget, double opacity)
{
    QLinearGradient gradient(0, 0, width, 0);
    for (std::size_t i = 0; i < LoadTrackGeometry::gradientStops.size(); ++i)
        gradient.setColorAt(LoadTrackGeometry::gradientStops[i],
                            PageStyle::color(LoadTrackGeometry::gradientRoles[i], widget, opacity));
    return gradient;
}

// A symbol in a 14-point frame beside a caption line.
QWidget* iconLine(SymbolView*& symbol, ThemedLabel*& text, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(lineSpacing);
    // The symbol here is only a start value: the constructor replaces it for the weight line, and
    // refresh() sets the forecast's each time.
    symbol = new SymbolView("equal", Theme::captionFont().pixelSize(), ThemeColor::secondaryText, line);
    // A fixed width makes the texts of both lines start at the same x, whatever the symbols' own
    // widths.
    symbol->setFixedWidth(int(lineSymbolWidth));
    text = new ThemedLabel(Theme::captionFont(), ThemeColor::secondaryText, line);
    row->addWidget(symbol);
    row->addWidget(text, 1);
    return line;
}

} // namespace

// The drawn fraction starts at 0, so the first load set moves the fill in from the left.
LoadTrack::LoadTrack(QWidget* parent)
    : QWidget(parent)
    , m_fraction(this, 0.0, [this] { update(); })
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(NeckLoadCardModel::trackAreaHeight);
}

void LoadTrack::setLoad(double load)
{
    // m_load changes at once while m_fraction eases towards it. The ring's colour therefore
    // belongs to the new load from the first frame, while the fill and the knob are still on their
    // way; the update() below shows that colour without waiting for an animation step.
    m_load = load;
    m_fraction.animateTo(LoadTrackGeometry::fraction(load), LoadTrackGeometry::animationMilliseconds);
    update();
}

// Describes the load last set, not the frame on screen; drawnFraction() tells how far the fill has
// come.
LoadTrackGeometry LoadTrack::geometry() const
{
    return LoadTrackGeometry(m_load, width());
}

QSize LoadTrack::sizeHint() const
{
    return {160, NeckLoadCardModel::trackAreaHeight};
}

QImage LoadTrack::knobShadow(const QSizeF& knobSize, qreal ratio)
{
    // A soft shadow: black fading out round the knob, 1 point down (a light colour would make
    // it a halo on the dark card). Drawn once: Qt shares a radial gradient's fill out to its
    // painting threads at every paint.
    const QRectF shade(QPointF(0, 0), knobSize + QSizeF(4, 4));
    // The picture is 4 points wider and taller than the knob, leaving 2 at the left and right, 1
    // above and 3 below. paintEvent() widens the knob's rectangle by the same margins to place it,
    // so change both together.
    const QRectF knob(QPointF(2, 1), knobSize);
    // The size is in device pixels: a 16-point knob at ratio 2 needs (16 + 4) * 2 = 40 a side.
    // Setting the ratio on the image lets the drawing below go on in points.
    QImage image((shade.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor shadow = Theme::black(knobShadowOpacity);
    QRadialGradient soft(knob.center() + QPointF(0, 1), knob.width() / 2 + 2);
    // For a knob 16 wide the gradient's radius is 10 and this stop lies at 6 / 10 = 0.6: full
    // shadow up to 6 points from the centre, then fading to nothing at 10.
    soft.setColorAt((knob.width() / 2 - 2) / (knob.width() / 2 + 2), shadow);
    shadow.setAlphaF(0);
    soft.setColorAt(1, shadow);
    painter.setBrush(soft);
    painter.drawEllipse(shade);
    return image;
}

void LoadTrack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal w = width();
    const qreal top = (height() - LoadTrackGeometry::trackHeight) / 2;
    const QRectF track(0, top, w, LoadTrackGeometry::trackHeight);

    painter.setBrush(loadGradient(w, this, LoadTrackGeometry::backgroundOpacity));
    painter.drawPath(ContinuousCorners::path(track, track.height() / 2));

    // The whole gradient, shown through a capsule as wide as the load.
    const qreal fill = std::max(w * m_fraction.value(), LoadTrackGeometry::minimumFillWidth);
    // The clip must end with restore(), or it would also cut the ticks, the knob and its shadow.
    // At a load near zero the capsule keeps minimumFillWidth.
    painter.save();
    painter.setClipPath(ContinuousCorners::path(QRectF(0, top, fill, track.height()), track.height() / 2));
    painter.setBrush(loadGradient(w, this, 1.0));
    painter.drawPath(ContinuousCorners::path(track, track.height() / 2));
    painter.restore();

    const LoadTrackGeometry shape(m_load, w);
    // The ticks come after the fill and before the knob, so they cut through both layers of the
    // track but never through the knob.
    painter.setBrush(Theme::color(ThemeColor::surface, this));
    for (const qreal x : shape.tickX())
        painter.drawRect(QRectF(x, top, LoadTrackGeometry::tickWidth, LoadTrackGeometry::trackHeight));

    // Centres the knob on the end of the fill, then keeps it inside the widget. With a width of
    // 160 and a knob of 16, a fraction of 0.5 gives 72, 0 gives -8 held to 0, and 1 gives 152 held
    // to 144. The outer limit of 0 wins when the widget is narrower than the knob.
    const qreal knobX = std::max(std::min(w * m_fraction.value() - LoadTrackGeometry::knobSide / 2,
                                          w - LoadTrackGeometry::knobSide),
                                 0.0);
    const QRectF knob(knobX, (height() - LoadTrackGeometry::knobSide) / 2, LoadTrackGeometry::knobSide,
                      LoadTrackGeometry::knobSide);
    // The knob's shadow, laid on whole device pixels as it was drawn.
    const QRectF shade = knob.adjusted(-2, -1, 2, 3);
    const qreal ratio = devicePixelRatioF();
    const QImage& shadow = m_shadow.get(ratio, [&] { return knobShadow(knob.size(), ratio); });
    // At ratio 2 an x of 10.3 becomes 20.6, rounds to 21 and lands at 10.5. Only the shadow is
    // rounded; the knob keeps its exact place, so it moves smoothly.
    painter.drawImage(QPointF(std::round(shade.x() * ratio) / ratio, std::round(shade.y() * ratio) / ratio), shadow);

    painter.setBrush(Theme::color(ThemeColor::knob, this));
    painter.drawEllipse(knob);
    const qreal ring = LoadTrackGeometry::knobRing;
    QPen pen(Theme::color(shape.knobRingRole(), this), ring);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path is drawn in by half the ring to keep the whole
    // stroke within the knob: a ring of 2 moves it in by 1.
    painter.drawEllipse(knob.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
}

// The band's title on a capsule of its colour. A new band springs in: the capsule passes to
// its new width and colour while the old title fades out and the new one in.
class NeckLoadCard::BandPill final : public QWidget {
public:
    explicit BandPill(QWidget* parent)
        : QWidget(parent)
        , m_change(this, 1.0, [this] {
            // sizeHint() depends on the animation's value, so each step has to ask the layout for
            // a new width as well as repaint.
            updateGeometry();
            update();
        })
    {
        setObjectName(QStringLiteral("load.band"));
    }

    void set(const QString& text, ThemeColor role)
    {
        // refresh() calls this for every engine value, mostly with an unchanged band; without this
        // return each of those calls would start the spring again.
        if (text == m_text && role == m_role)
            return;
        // The old text, role and width must be saved before the new ones overwrite them. An empty
        // text means no band has been shown yet, so the first one appears at once, with nothing to
        // fade from.
        const bool first = m_text.isEmpty();
        m_fromText = m_text;
        m_fromRole = m_role;
        m_fromWidth = naturalWidth(m_text);
        m_text = text;
        m_role = role;
        if (first) {
            m_change.set(1.0);
        } else {
            // Back to 0 first: the last change left the value at 1, from where a spring to 1 would
            // have no way to go.
            m_change.set(0.0);
            m_change.springTo(1.0, AnimatedValue::Spring::gentle);
        }
        updateGeometry();
        update();
    }

    ThemeColor role() const { return m_role; }
    // 0 as the old band ... 1 as the new one.
    double change() const { return m_change.value(); }

    QSize sizeHint() const override
    {
        const double to = naturalWidth(m_text);
        // The value is not held to 1 here, so a spring that overshoots shows in the width: from 60
        // to 80, a value of 1.05 gives 81.
        const double width = m_fromWidth + (to - m_fromWidth) * m_change.value();
        return {int(std::lround(width)), int(std::ceil(QFontMetricsF(Theme::captionStrongFont()).height())) + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Opacities need 0 to 1, so the overshoot is cut off for painting. At 0.25 the old title
        // is drawn at 0.75 and the new one at 0.25, over a fill a quarter of the way to its new
        // colour.
        const double t = std::clamp(m_change.value(), 0.0, 1.0);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = PageStyle::mix(PageStyle::color(m_fromRole, this, pillFillOpacity),
                                           PageStyle::color(m_role, this, pillFillOpacity), t);
        ContinuousCorners::paintCapsule(painter, QRectF(rect()), fill, std::nullopt);
        painter.setFont(Theme::captionStrongFont());
        if (t < 1 && !m_fromText.isEmpty()) {
            painter.setOpacity(1 - t);
            painter.setPen(ink(m_fromRole));
            painter.drawText(QRectF(rect()), Qt::AlignCenter, m_fromText);
        }
        // Set even when no old title was drawn, and it replaces the opacity left by the old one.
        painter.setOpacity(t);
        painter.setPen(ink(m_role));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, m_text);
    }

private:
    // The band's colour, darkened where it would not read on its own tint over the card.
    QColor ink(ThemeColor role) const
    {
        // Works out the opaque colour that the tinted fill gives over the card: a surface channel
        // of 1.0 and a role channel of 0.5 make 1.0 - 0.5 * 0.14 = 0.93.
        const QColor ground = PageStyle::mix(Theme::color(ThemeColor::surface, this),
                                             PageStyle::color(role, this), pillFillOpacity);
        return Theme::readableOn(Theme::textColor(role, this), ground, Theme::textContrast);
    }

    static double naturalWidth(const QString& text)
    {
        // The 16 is room for the capsule's ends, 8 on each side of the centred title.
        return std::ceil(QFontMetricsF(Theme::captionStrongFont()).horizontalAdvance(text)) + 16;
    }

    QString m_text;
    ThemeColor m_role = ThemeColor::loadFresh;
    QString m_fromText;
    ThemeColor m_fromRole = ThemeColor::loadFresh;
    double m_fromWidth = 0;
    AnimatedValue m_change;
};

NeckLoadCard::NeckLoadCard(PostureEngine& engine, QWidget* parent)
    : QWidget(parent)
    , m_engine(engine)
    , m_card(new NulvaCard(NeckLoadCardModel::padding, this))
    , m_pill(new BandPill(m_card))
    , m_percent(new ThemedLabel(PageStyle::figureFont(percentPixels), ThemeColor::primaryText, m_card))
    , m_track(new LoadTrack(m_card))
{
    setObjectName(QStringLiteral("popover.load"));
    // Read once, here: refresh() does not look at the contrast setting again.
    m_card->setIncreasedContrast(PageStyle::increasedContrast());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);

    QVBoxLayout* column = m_card->contentLayout();
    column->setSpacing(NeckLoadCardModel::spacing);

    auto* caption = new QHBoxLayout;
    caption->setSpacing(8);
    caption->addWidget(PageStyle::sectionLabel("load.title", m_card), 0, Qt::AlignVCenter);
    auto* info = new SymbolView("info.circle", Theme::captionFont().pixelSize(), ThemeColor::tertiaryText, m_card);
    info->setObjectName(QStringLiteral("load.help"));
    info->setToolTip(WrappedToolTip::of(PageStyle::localized("load.help")));
    // Qt gives no tooltip to a widget that lets mouse events through, so the attribute is cleared
    // for this symbol.
    info->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    caption->addWidget(info, 0, Qt::AlignVCenter);
    // The stretch holds the pill at the right edge, so a change of its width moves its left edge
    // only.
    caption->addStretch(1);
    caption->addWidget(m_pill, 0, Qt::AlignVCenter);
    column->addLayout(caption);

    auto* figure = new QHBoxLayout;
    figure->setSpacing(12);
    // Digits of equal width and a minimum for the label keep the track beside it from shifting as
    // the figure changes.
    m_percent->setMonospacedDigits(true);
    m_percent->setMinimumWidth(NeckLoadCardModel::percentMinimumWidth);
    figure->addWidget(m_percent, 0, Qt::AlignVCenter);
    figure->addWidget(m_track, 1, Qt::AlignVCenter);
    column->addLayout(figure);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_weightLine = iconLine(m_weightSymbol, m_weightText, m_card);
    m_weightSymbol->setSymbol("scalemass");
    QWidget* forecast = iconLine(m_forecastSymbol, m_forecastText, m_card);
    lines->addWidget(m_weightLine);
    lines->addWidget(forecast);
    column->addLayout(lines);

    // The lambda is generic so that it fits publishers of different value types, and it ignores
    // the value, since refresh() reads the engine itself. refresh() uses neither state nor drop
    // directly, but a change in either makes it ask again for the head's weight, which has no
    // subscription of its own here.
    auto changed = [this](const auto&) { refresh(); };
    m_subscriptions.push_back(engine.load().sink(changed));
    m_subscriptions.push_back(engine.forecast().sink(changed));
    m_subscriptions.push_back(engine.state().sink(changed));
    m_subscriptions.push_back(engine.drop().sink(changed));
}

// m_subscriptions is destroyed with the members, before QWidget deletes the children that
// refresh() writes to.
NeckLoadCard::~NeckLoadCard() = default;

QWidget* NeckLoadCard::bandPill() const
{
    return m_pill;
}

double NeckLoadCard::bandChange() const
{
    return m_pill->change();
}

// Returns a snapshot of the engine's values at the time of the call; a model kept by the caller
// does not follow later changes.
NeckLoadCardModel NeckLoadCard::model() const
{
    return NeckLoadCardModel(m_engine.load().value(), m_engine.forecast().value(), m_engine.headWeight());
}

void NeckLoadCard::refresh()
{
    const NeckLoadCardModel card = model();
    m_bandText = PageStyle::text(card.bandTitle());
    m_pill->set(m_bandText, card.bandColor());
    m_percent->setText(PageStyle::text(card.percentText()));
    m_track->setLoad(m_engine.load().value());

    const auto weight = card.weightLine();
    // Hides the symbol along with the text, so the layout closes the gap. The label keeps its last
    // text while hidden.
    m_weightLine->setVisible(weight.has_value());
    if (weight)
        m_weightText->setText(PageStyle::text(weight->text));

    const NeckLoadCardModel::Line forecast = card.forecastLine();
    m_forecastSymbol->setSymbol(forecast.symbol);
    m_forecastSymbol->setRole(forecast.role);
    m_forecastText->setRole(forecast.role);
    m_forecastText->setText(PageStyle::text(forecast.text));

    setAccessibleName(PageStyle::text(card.accessibleLabel()));
    // Reads the label back, so it must come after the forecast text has been set.
    setAccessibleDescription(m_forecastText->text());
}

} // namespace nulva
