/*
 * Shows a row of cards, one per preset, whose selection follows a published value. A click only
 * calls the select callback; a card turns selected when the published value comes back through
 * follow, so that value stays the one source of the selection. Each card keeps two animated
 * values, for hover and selection, which ask for repaints while they run and are blended into its
 * fill.
 */
#include "windows/views/SensitivityPicker.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include "ui/theme/ButtonPainting.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/MonospacedDigits.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"
#include "windows/SensitivityCards.h"
#include "windows/views/Bindings.h"

namespace nulva {

namespace {

constexpr int verticalPadding = 12;
constexpr int horizontalPadding = 4;

} // namespace

PresetCard::PresetCard(SensitivityPreset preset, QWidget* parent)
    : QAbstractButton(parent)
    , m_preset(preset)
    , m_rule(QString::fromStdString(presetRuleText(preset)))
    , m_hover(this, 0, [this] { update(); })
    , m_selection(this, 0, [this] { update(); })
{
    ThemeGround::set(this, ThemeColor::surfaceRaised);
    setObjectName(QString::fromStdString(presetIdentifier(preset)));
    setText(QString::fromStdString(title(preset)));
    setAccessibleName(text());
    setAccessibleDescription(m_rule);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PresetCard::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    setCheckable(true);
    setChecked(selected);
    setCheckable(false);
    // Only the fill fades with this value; the outline and title colour switch at once with
    // m_selected, which is why update is called as well.
    m_selection.springTo(selected ? 1 : 0, AnimatedValue::Spring::quick);
    update();
}

QSize PresetCard::sizeHint() const
{
    const QFontMetrics title(Theme::labelFont());
    const QFontMetrics caption(Theme::captionFont());
    // The wider of the title and the rule sets the width, plus 16. With a title 17 high and a
    // caption 14 high, the height is 17 + 2 + 14 + 24 = 57. The rule is measured with
    // MonospacedDigits because it is drawn that way too.
    return {std::max(title.horizontalAdvance(text()), MonospacedDigits::width(Theme::captionFont(), m_rule)) +
                2 * horizontalPadding + 8,
            title.height() + 2 + caption.height() + 2 * verticalPadding};
}

QSize PresetCard::minimumSizeHint() const
{
    // Lets a narrow row squeeze the cards to 60 pixels, where the title is elided, but keeps the
    // full height for both lines.
    return {60, sizeHint().height()};
}

bool PresetCard::event(QEvent* event)
{
    // An empty result means the event has nothing to do with hovering and leaves the state alone.
    // Either way the event goes on to the base class, which needs it for clicks and keys.
    if (const std::optional<bool> hovering = ButtonPainting::hoverChange(*event)) {
        m_hovering = *hovering;
        m_hover.hoverTo(m_hovering ? 1 : 0);
    }
    return QAbstractButton::event(event);
}

void PresetCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The animated value may run past its ends; the clamp keeps the share of the mix between 0 and
    // 1.
    const double selected = std::clamp(m_selection.value(), 0.0, 1.0);
    const QColor rest = ButtonPainting::mix(Theme::color(ThemeColor::surface, this),
                                            Theme::color(ThemeColor::surfaceRaised, this),
                                            std::clamp(m_hover.value(), 0.0, 1.0));
    // The selection is mixed over the hover result, so the hover tint fades out as the card
    // becomes selected.
    const QColor fill = ButtonPainting::mix(rest, Theme::color(ThemeColor::greenSoft, this), selected);
    const qreal line = m_selected ? 1.5 : 1.0;
    // A stroke lies half on each side of its path. Insetting by half the line, 0.75 for a line of
    // 1.5, keeps the outer half inside the widget instead of being clipped.
    const QRectF shape = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    ContinuousCorners::paint(painter, shape, cornerRadius, fill, std::nullopt);
    painter.setPen(QPen(m_selected ? Theme::color(ThemeColor::accent, this) : Theme::color(ThemeColor::hairline, this),
                        line));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ContinuousCorners::path(shape, cornerRadius));

    const QFontMetrics titleMetrics(Theme::labelFont());
    const QFontMetrics captionMetrics(Theme::captionFont());
    // Centres the two lines and the 2 pixels between them as one block: at a height of 57 with
    // lines of 17 and 14, top is (57 - 17 - 2 - 14) / 2 = 12.
    const qreal top = (height() - titleMetrics.height() - 2 - captionMetrics.height()) / 2.0;
    const QRectF titleRect(horizontalPadding, top, width() - 2 * horizontalPadding, titleMetrics.height());
    painter.setFont(Theme::labelFont());
    painter.setPen(Theme::color(m_selected ? ThemeColor::greenStrong : ThemeColor::primaryText, this));
    painter.drawText(titleRect, Qt::AlignCenter, titleMetrics.elidedText(text(), Qt::ElideRight, int(titleRect.width())));
    const QRectF ruleRect(horizontalPadding, titleRect.bottom() + 2, titleRect.width(), captionMetrics.height());
    painter.setFont(Theme::captionFont());
    painter.setPen(Theme::color(ThemeColor::secondaryText, this));
    const int ruleWidth = MonospacedDigits::width(Theme::captionFont(), m_rule);
    // The text is placed by its baseline, hence the ascent added to the top, and centred by hand
    // from its measured width.
    MonospacedDigits::draw(painter, QPointF(ruleRect.center().x() - ruleWidth / 2.0, ruleRect.top() + captionMetrics.ascent()),
                           Theme::captionFont(), m_rule);
}

// The select callback is copied into each card's click handler and called there unchecked, so it
// must not be empty.
SensitivityPicker::SensitivityPicker(const platform::Published<SensitivityPreset>& value,
                                     std::function<void(SensitivityPreset)> select, bool includesCustom,
                                     QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settings.posture.sensitivity"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (SensitivityPreset preset : pickerPresets(includesCustom)) {
        auto* card = new PresetCard(preset);
        connect(card, &QAbstractButton::clicked, this, [select, preset] { select(preset); });
        row->addWidget(card, 1);
        m_cards.push_back(card);
    }
    // Every card is compared with the value, so the former card is deselected in the same pass
    // that selects the new one.
    follow(this, value, [this](SensitivityPreset selected) {
        for (PresetCard* card : m_cards)
            card->setSelected(card->preset() == selected);
    });
}

// Null for a preset that has no card, such as custom when it was not included; callers must check.
PresetCard* SensitivityPicker::card(SensitivityPreset preset) const
{
    for (PresetCard* card : m_cards) {
        if (card->preset() == preset)
            return card;
    }
    return nullptr;
}

} // namespace nulva
