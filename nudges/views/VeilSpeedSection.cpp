/*
 * Builds the settings for the veil's speed: a preview, one checkable card for each speed, a line
 * of detail and a button that plays the veil. The stored settings decide what is shown: a click
 * only writes veilSpeed, and the subscription to it then updates cards, detail and preview.
 * veilEnabled reaches showEnabled in the same way, which disables and dims the section. Both
 * subscriptions skip their first value, so the constructor shows the starting state itself, after
 * the cards have been made.
 */
#include "nudges/views/VeilSpeedSection.h"

#include <algorithm>
#include <string>

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "nudges/ScreenVeiling.h"
#include "nudges/views/VeilPreview.h"
#include "platform/foundation/Bundle.h"
#include "posture/PostureSettings.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/NulvaSecondaryButton.h"
#include "ui/theme/PointingHandCursor.h"
#include "ui/theme/PressableArea.h"
#include "ui/theme/SettingRow.h"
#include "ui/theme/SettingsSection.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {

namespace {

constexpr qreal cardRadius = 10;
constexpr int dimMilliseconds = 200;

QString localized(const std::string& key)
{
    return QString::fromStdString(platform::Bundle::main().localizedString(key));
}

QString secondsText(VeilSpeed speed)
{
    return QString::fromStdString(
        platform::Bundle::main().localizedFormat("veil.speed.seconds %lld", {nominalSeconds(speed)}));
}

// At k 0 the result is from, at 1 it is to; channels of 0.2 and 0.6 give 0.4 at 0.5. Alpha is
// mixed as well and has to stay within 0 to 1 for QColor, so callers with a value that may
// overshoot clamp it first.
QColor mix(const QColor& from, const QColor& to, double k)
{
    const auto channel = [k](float a, float b) { return a + (b - a) * float(k); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

// Relies on the enumerators counting up from 0 without gaps: the result is a card's place in
// m_cards and, plus one, the number of bars its glyph lights.
std::size_t indexOf(VeilSpeed speed)
{
    return static_cast<std::size_t>(speed);
}

// Three bars of rising height, as many lit as the speed's place (1 to 3).
class RiseGlyph final : public QWidget {
public:
    RiseGlyph(int level, QWidget* parent)
        : QWidget(parent)
        , m_level(level)
    {
        // Three bars of 5 and two gaps of 3 make 21 across; 17 is the height of the tallest bar, 7
        // + 5 * 2.
        setFixedSize(3 * barWidth + 2 * gap, 17);
    }

    void setSelection(double selection)
    {
        // Expected within 0 to 1, as it goes straight into mix; applySelection clamps it.
        m_selection = selection;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Only the lit bars follow the selection, from grey to accent; the others keep the
        // hairline colour.
        const QColor lit = mix(Theme::color(ThemeColor::tertiaryText, this), Theme::color(ThemeColor::accent, this),
                               m_selection);
        for (int bar = 0; bar < 3; ++bar) {
            // Heights of 7, 12 and 17, each measured up from the bottom edge, so the bars start at
            // 10, 5 and 0. At level 2 the first two are lit.
            const int barHeight = 7 + 5 * bar;
            const QRectF rect(bar * (barWidth + gap), height() - barHeight, barWidth, barHeight);
            ContinuousCorners::paintCapsule(painter, rect, bar < m_level ? lit : Theme::color(ThemeColor::hairline, this),
                                            std::nullopt);
        }
    }

private:
    static constexpr int barWidth = 5;
    static constexpr int gap = 3;
    int m_level;
    double m_selection = 0;
};

// What a speed card shows: its glyph, name and seconds on a rounded card whose fill and rim
// follow hover and selection.
class SpeedCardFace final : public QWidget {
public:
    // Starts with hover and selection at 0 and the title in its unselected colour. That matches a
    // new card, which is unchecked: showSpeed calls select only when a card's checked state
    // changes.
    SpeedCardFace(VeilSpeed speed, QWidget* parent)
        : QWidget(parent)
        , m_glyph(new RiseGlyph(int(indexOf(speed)) + 1, this))
        , m_title(new ThemedLabel(Theme::font(ThemeFont::label), ThemeColor::primaryText, this))
        , m_seconds(new ThemedLabel(Theme::font(ThemeFont::caption), ThemeColor::secondaryText, this))
        , m_hover(this, 0.0, [this] { update(); })
        , m_selection(this, 0.0, [this] { applySelection(); })
    {
        ThemeGround::set(this, ThemeColor::surfaceRaised);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 12, 4, 12);
        layout->setSpacing(4);
        layout->addWidget(m_glyph, 0, Qt::AlignHCenter);
        m_title->setText(localized(titleKey(speed)));
        m_title->setAlignment(Qt::AlignHCenter);
        layout->addWidget(m_title);
        m_seconds->setText(secondsText(speed));
        m_seconds->setMonospacedDigits(true);
        m_seconds->setAlignment(Qt::AlignHCenter);
        layout->addWidget(m_seconds, 0, Qt::AlignHCenter);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    // Both ways end at the same value. Only the spring passes through values in between, and may
    // go beyond 1 or below 0, which the readers of m_selection allow for.
    void select(bool selected, bool animated)
    {
        if (animated)
            m_selection.springTo(selected ? 1.0 : 0.0, AnimatedValue::Spring::quick);
        else
            m_selection.set(selected ? 1.0 : 0.0);
    }
    void hover(bool inside) { m_hover.hoverTo(inside ? 1.0 : 0.0); }
    double hovering() const { return m_hover.value(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The spring may overshoot a little: colours stay between their two ends.
        const double selected = std::clamp(m_selection.value(), 0.0, 1.0);
        // Hover is mixed in first and selection over it, so the hover tint fades as the card gets
        // selected and is gone at 1.
        const QColor rest =
            mix(Theme::color(ThemeColor::surface, this), Theme::color(ThemeColor::surfaceRaised, this), m_hover.value());
        const QColor fill = mix(rest, Theme::color(ThemeColor::greenSoft, this), selected);
        const QColor rim = mix(Theme::color(ThemeColor::hairline, this), Theme::color(ThemeColor::accent, this), selected);
        // The rim grows from 1 to 1.5. Its path is moved in by half of that, 0.75 when selected,
        // so the stroke stays inside the widget, and the corner radius drops to 9.25 to match.
        const qreal rimWidth = 1.0 + 0.5 * selected;
        const QRectF card(rect());
        painter.fillPath(ContinuousCorners::path(card, cardRadius), fill);
        const qreal inset = rimWidth / 2;
        painter.setPen(QPen(rim, rimWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ContinuousCorners::path(card.adjusted(inset, inset, -inset, -inset), cardRadius - inset));
    }

private:
    void applySelection()
    {
        // Clamped here as well, because the glyph mixes colours with this value.
        const double selected = std::clamp(m_selection.value(), 0.0, 1.0);
        m_glyph->setSelection(selected);
        // A role is one or the other, with no shade between, so the title switches halfway while
        // the other colours glide.
        m_title->setRole(selected >= 0.5 ? ThemeColor::greenStrong : ThemeColor::primaryText);
        update();
    }

    RiseGlyph* m_glyph;
    ThemedLabel* m_title;
    ThemedLabel* m_seconds;
    AnimatedValue m_hover;
    AnimatedValue m_selection;
};

// Hands the card's hover to its face.
class HoverRelay final : public QObject {
public:
    // The parent is the card being watched, so the filter lives exactly as long as the card does.
    HoverRelay(SpeedCardFace* face, QObject* parent)
        : QObject(parent)
        , m_face(face)
    {
    }

    // With WA_Hover set, one crossing can bring both an Enter and a HoverEnter; the second only
    // repeats the same target.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter)
            m_face->hover(true);
        else if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave)
            m_face->hover(false);
        // Not consumed: the card still needs these events for its own hover handling.
        return false;
    }

private:
    SpeedCardFace* m_face;
};

SpeedCardFace* faceOf(QAbstractButton* card)
{
    return card->findChild<SpeedCardFace*>();
}

} // namespace

// Keeps references to settings, and to veil in the button's handler, so both must outlive the
// section.
VeilSpeedSection::VeilSpeedSection(PostureSettings& settings, ScreenVeiling& veil, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_section(new SettingsSection(localized("settings.veil.speed"), std::nullopt, true, this))
    , m_preview(new VeilPreview(settings.veilSpeed.value(), settings.veilEnabled.value(), this))
    , m_detail(new ThemedLabel(Theme::font(ThemeFont::caption), ThemeColor::secondaryText, this))
    , m_dimming(new QGraphicsOpacityEffect(this))
    , m_opacity(this, settings.veilEnabled.value() ? 1.0 : dimmedOpacity, [this] { applyOpacity(); })
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_section);

    // The chooser, one element for assistive technologies.
    auto* chooser = new QWidget(m_section);
    chooser->setObjectName(QStringLiteral("settings.veil.speed"));
    chooser->setAccessibleName(localized("settings.veil.speed"));
    auto* column = new QVBoxLayout(chooser);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addWidget(m_preview);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(8);
    // Fills m_cards, which card(), showSpeed and applyOpacity read; the calls to them further down
    // depend on this loop having run.
    for (VeilSpeed speed : allCases<VeilSpeed>()) {
        auto* card = new PressableArea(chooser);
        auto* face = new SpeedCardFace(speed, card);
        card->contentLayout()->addWidget(face);
        card->setObjectName(QStringLiteral("settings.veil.speed.") + QString::fromUtf8(rawValue(speed).data()));
        card->setAccessibleName(localized(titleKey(speed)));
        card->setAccessibleDescription(secondsText(speed));
        card->setCheckable(true);
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Makes Qt send the hover events that HoverRelay listens for.
        card->setAttribute(Qt::WA_Hover);
        card->installEventFilter(new HoverRelay(face, card));
        PointingHandCursor::attach(card);
        QObject::connect(card, &QAbstractButton::clicked, this, [this, speed] {
            // The button checks and unchecks itself on a click: the setting decides.
            const VeilSpeed current = m_settings.veilSpeed.value();
            // Puts the checks back to the stored speed first. A click on the selected card, which
            // has just unchecked itself, ends here with the check restored and nothing written; a
            // click on another card gets its check when the setting's change comes back through
            // the subscription.
            showSpeed(current);
            if (speed != current)
                m_settings.setVeilSpeed(speed);
        });
        cards->addWidget(card);
        m_cards[indexOf(speed)] = card;
    }
    column->addLayout(cards);
    m_detail->setWordWrap(true);
    column->addWidget(m_detail);
    m_section->contentLayout()->addWidget(chooser);

    m_section->contentLayout()->addWidget(new SettingsDivider(m_section));
    auto* tryButton = new NulvaSecondaryButton(localized("settings.veil.try"));
    tryButton->setObjectName(QStringLiteral("settings.veil.try"));
    m_try = tryButton;
    m_section->contentLayout()->addWidget(new SettingRow("play.rectangle", localized("settings.veil.try.title"),
                                                         localized("settings.veil.try.detail"), tryButton, m_section));
    // With this as the context object, the connection ends when the section is destroyed.
    QObject::connect(tryButton, &QAbstractButton::clicked, this, [&veil] { veil.preview(); });

    m_section->setGraphicsEffect(m_dimming);
    // Brings the effect to the starting opacity. It comes after the cards because it switches
    // their own effects too.
    applyOpacity();

    // The section is not visible yet, so both calls set their values at once, without animation.
    showSpeed(settings.veilSpeed.value());
    showEnabled(settings.veilEnabled.value());
    settings.veilSpeed.publisher()
        .dropFirst()
        .sink([this](VeilSpeed speed) {
            showSpeed(speed);
            // VeilPreview::setSpeed starts the cycle again even for an equal speed, so an
            // unchanged value is kept from it.
            if (speed != m_preview->speed())
                m_preview->setSpeed(speed);
        })
        .store(m_cancellables);
    settings.veilEnabled.publisher().dropFirst().sink([this](bool enabled) { showEnabled(enabled); }).store(m_cancellables);
}

VeilSpeedSection::~VeilSpeedSection()
{
    // Both callbacks use this section's cards, labels and preview, so the subscriptions go before
    // any of those do.
    m_cancellables.clear();
}

QAbstractButton* VeilSpeedSection::card(VeilSpeed speed) const
{
    return m_cards[indexOf(speed)];
}

void VeilSpeedSection::showSpeed(VeilSpeed speed)
{
    for (VeilSpeed each : allCases<VeilSpeed>()) {
        QAbstractButton* card = m_cards[indexOf(each)];
        const bool selected = each == speed;
        // Compared before setChecked, so that only cards whose state really changes are animated:
        // going from one speed to another touches two.
        const bool changed = card->isChecked() != selected;
        // setChecked does not emit clicked, so this cannot run the click handler again.
        card->setChecked(selected);
        if (changed)
            faceOf(card)->select(selected, isVisible());
    }
    // The key is put together from the speed's raw value, so each speed needs its own detail text
    // in the language files.
    m_detail->setText(localized("settings.veil.speed." + std::string(rawValue(speed)) + ".detail"));
}

// Qt draws no child through its own effect inside a parent's effect: while the section is
// dimmed or fading, the cards' press effect (inert then anyway) is off.
void VeilSpeedSection::applyOpacity()
{
    // At exactly 1 the section is drawn without the dimming effect and the cards get theirs back;
    // anything below, including each step of a fade, turns that round.
    const bool dimmed = m_opacity.value() < 1.0;
    m_dimming->setOpacity(m_opacity.value());
    m_dimming->setEnabled(dimmed);
    for (QAbstractButton* card : m_cards) {
        if (card && card->graphicsEffect())
            card->graphicsEffect()->setEnabled(!dimmed);
    }
}

void VeilSpeedSection::showEnabled(bool enabled)
{
    // Disabling the section disables its children with it, the try button as well as the cards.
    m_section->setEnabled(enabled);
    m_preview->setLive(enabled);
    const double target = enabled ? 1.0 : dimmedOpacity;
    // Fades only when someone can see it. While hidden the opacity jumps, so the section never
    // opens in the middle of a fade begun out of sight.
    if (isVisible())
        m_opacity.animateTo(target, dimMilliseconds, QEasingCurve::OutCubic);
    else
        m_opacity.set(target);
}

} // namespace nulva
