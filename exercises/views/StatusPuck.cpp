/*
 * Shows the player's status on a raised disc: a symbol or number, with an optional gradient fill
 * and progress ring. Each call to present compares the new puck and phase with the last ones, then
 * starts the animations that fit the change: a crossfade between countdown numbers, the ring's
 * arc, the gradient, a pop on reaching done. The animated values request the repaints, and
 * paintEvent puts the picture together from their current state, from the disc up to the content.
 */
#include "exercises/views/StatusPuck.h"

#include <algorithm>

#include <QPainter>
#include <QPixmap>

#include "exercises/views/RaisedDisc.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/MonospacedDigits.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"

namespace nulva {

namespace {

QFont contentFont(const PlayerControlValues::PuckContent& content)
{
    QFont font = Theme::titleFont();
    font.setPixelSize(int(content.size));
    font.setWeight(content.bold ? QFont::Bold : QFont::DemiBold);
    return font;
}

} // namespace

// The number change starts at 1, which means finished: no old number is drawn until a countdown
// step sets it to 0.
StatusPuck::StatusPuck(QWidget* parent)
    : QWidget(parent)
    , m_arc(this, 0, [this] { update(); })
    , m_scale(this, 1, [this] { update(); })
    , m_gradient(this, 0, [this] { update(); })
    , m_numberChange(this, 1, [this] { update(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
}

StatusPuck::~StatusPuck()
{
    // The pending timer's callback uses this object, so it must not outlive it.
    m_popBack.cancel();
}

QSize StatusPuck::sizeHint() const
{
    // 60 + 2 * 12 = 84 points, leaving room for the shadow and the pop.
    const int side = int(RaisedDisc::diameter) + 2 * RaisedDisc::margin;
    return {side, side};
}

void StatusPuck::present(const PlayerControlValues::Puck& puck, Phase phase, double holdProgress)
{
    // Needs an earlier phase: a puck first presented as done shows without a pop.
    const bool entersDone = phase == Phase::done && m_phase && *m_phase != Phase::done;
    const bool first = !m_phase;
    // Hold progress is left out, since the arc's animation asks for its own repaints.
    const bool changed = first || !(puck == m_puck) || phase != *m_phase;
    using Kind = PlayerControlValues::PuckContent::Kind;
    // Only a step within the countdown crossfades, such as 3 to 2; the same number presented again
    // starts nothing.
    const bool newNumber = !first && phase == Phase::countdown && *m_phase == Phase::countdown
        && puck.content.kind == Kind::number && m_puck.content.kind == Kind::number
        && puck.content.text != m_puck.content.text;
    if (newNumber) {
        // Keeps the outgoing number before m_puck is overwritten below.
        m_fromNumber = m_puck.content;
        m_numberChange.set(0);
        m_numberChange.springTo(1, AnimatedValue::Spring::quick);
    } else if (changed && phase != Phase::countdown) {
        // Leaving the countdown ends a crossfade at once, so the old number does not linger over
        // the next phase's content.
        m_numberChange.set(1);
    }
    m_puck = puck;
    m_phase = phase;
    setObjectName(QString::fromStdString(puck.identifier));
    setAccessibleName(QString::fromStdString(puck.label));

    const double arc = puck.ring ? holdProgress : 0;
    const double gradient = puck.gradient ? 1 : 0;
    // The first values are set directly, so the puck does not sweep up from zero as it appears.
    if (first) {
        m_arc.set(arc);
        m_gradient.set(gradient);
    } else {
        // Each new sample aims the arc afresh, which smooths the steps between samples.
        m_arc.animateTo(arc, arcMilliseconds, QEasingCurve::OutCubic);
        m_gradient.animateTo(gradient, fillMilliseconds, QEasingCurve::OutCubic);
    }
    if (entersDone)
        pop();
    // Every sample brings the page up to date: only a change is drawn.
    if (changed)
        update();
}

void StatusPuck::pop()
{
    // Under Reduce Motion the check simply shows.
    if (AccessibilityOptions::shared().reduceMotion.value())
        return;
    // Grows now and springs back to 1 when the timer below fires.
    m_scale.springTo(popScale, AnimatedValue::Spring::pop);
    // A return still pending from an earlier pop would cut this one short.
    m_popBack.cancel();
    m_popBack = platform::RunLoop::main().postAfter(popBackAfter, [this] {
        // This timer has fired, so its token is dropped.
        m_popBack = platform::TimerToken();
        m_scale.springTo(1.0, AnimatedValue::Spring::popBack);
    });
}

void StatusPuck::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const qreal scale = m_scale.value();
    const qreal radius = RaisedDisc::diameter / 2;
    const QRectF disc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);

    // The kept picture fits the resting size only; during a pop the disc is painted directly at
    // its scale.
    if (scale == 1) {
        // Drawn again with every frame of the head under it: the disc and its shadow are kept.
        const QColor surface = Theme::color(ThemeColor::surface, this);
        const QColor background = Theme::color(ThemeColor::background, this);
        const qreal ratio = devicePixelRatioF();
        // RaisedDisc::paint draws its border in the background colour, so that colour belongs in
        // the key although the lambda does not name it. Without it, a theme change could leave the
        // old border on screen.
        const DiscKey key{size() * ratio, ratio, surface, background};
        painter.drawPixmap(0, 0, m_disc.get(key, [&] {
            QPixmap picture(key.pixels);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QPainter disc(&picture);
            RaisedDisc::paint(disc, this, centre, 1, surface);
            return picture;
        }));
    } else {
        RaisedDisc::paint(painter, this, centre, scale, Theme::color(ThemeColor::surface, this));
    }
    // From here on everything drawn scales with the disc. The kept picture above needed no
    // transform, since it is used only at scale 1.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    if (m_gradient.value() > 0) {
        // The gradient fades over the raised surface when the phase changes.
        painter.save();
        painter.setOpacity(m_gradient.value());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::brandGradient(disc));
        // 30 - 3 = 27: the gradient stops where the border begins.
        const qreal inner = radius - RaisedDisc::border;
        painter.drawEllipse(centre, inner, inner);
        painter.restore();
    }

    // The track is a full circle, with the progress arc drawn over it at the same radius.
    if (m_puck.ring) {
        const qreal ringRadius = radius - ringInset;
        const QRectF ring(centre.x() - ringRadius, centre.y() - ringRadius, 2 * ringRadius, 2 * ringRadius);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::color(ThemeColor::track, this), ringWidth));
        painter.drawEllipse(ring);
        // drawArc counts in sixteenths of a degree, and a negative span runs clockwise: progress
        // 0.25 becomes -0.25 * 360 * 16 = -1440, a quarter turn.
        const double arc = std::clamp(m_arc.value(), 0.0, 1.0);
        // At zero nothing is drawn, so the round cap cannot leave a dot at the top.
        if (arc > 0) {
            painter.setPen(QPen(Theme::color(ThemeColor::green, this), ringWidth, Qt::SolidLine, Qt::RoundCap));
            // From 12 o'clock, clockwise.
            painter.drawArc(ring, 90 * 16, -int(std::lround(arc * 360 * 16)));
        }
    }

    // A spring can overshoot its target; the clamp keeps both opacities below between 0 and 1.
    const double change = std::clamp(m_numberChange.value(), 0.0, 1.0);
    // At 0.25 the old number shows at 0.75 and the new one at 0.25. The second opacity stays set
    // for the call after this block; with no change under way that call draws at full strength.
    if (change < 1 && m_fromNumber.kind != PlayerControlValues::PuckContent::Kind::none) {
        painter.setOpacity(1 - change);
        paintContent(painter, m_fromNumber, disc);
        painter.setOpacity(change);
    }
    paintContent(painter, m_puck.content, disc);
}

void StatusPuck::paintContent(QPainter& painter, const PlayerControlValues::PuckContent& content,
                              const QRectF& disc) const
{
    const QPointF centre = disc.center();
    // Content without a colour of its own takes the ink meant for the brand gradient.
    const QColor ink = content.color ? Theme::color(*content.color, this) : Theme::onBrandGradient();
    switch (content.kind) {
    case PlayerControlValues::PuckContent::Kind::none:
        break;
    case PlayerControlValues::PuckContent::Kind::symbol:
        // For a symbol the text is the symbol's name, not words to draw.
        Symbols::paint(painter, disc, content.text, content.size, ink);
        break;
    case PlayerControlValues::PuckContent::Kind::number: {
        const QFont font = contentFont(content);
        const QString digits = QString::fromStdString(content.text);
        const QFontMetricsF metrics(font);
        // Measured in the same way as it is drawn below, or the number would sit off centre.
        const qreal width = content.monospacedDigits ? MonospacedDigits::width(font, digits)
                                                     : metrics.horizontalAdvance(digits);
        // Centred on the cap height, as figures sit.
        const QPointF origin(centre.x() - width / 2, centre.y() + metrics.capHeight() / 2);
        // The origin is the baseline's left end: with a cap height of 20 the baseline lies 10
        // below the centre, so the figures reach as far above it as below.
        painter.setPen(ink);
        if (content.monospacedDigits) {
            MonospacedDigits::draw(painter, origin, font, digits);
        } else {
            painter.setFont(font);
            painter.drawText(origin, digits);
        }
        break;
    }
    }
}

} // namespace nulva
