/*
 * Keeps three things in step: the list of options, the selected value, and a menu of checkable
 * actions built from them. The face is measured and painted from the first option that equals the
 * selection. Picking an action only emits chosen; the selection itself changes when the caller
 * passes it to setSelection. Hover events move a value between 0 and 1 that blends the resting
 * colours into the hovered ones.
 */
#include "ui/theme/NulvaDropdown.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>

#include "ui/style/ButtonLook.h"
#include "ui/theme/ButtonPainting.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/NulvaMenuStyle.h"
#include "ui/theme/PointingHandCursor.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"

namespace nulva {

namespace {

constexpr const char* chevronSymbol = "chevron.up.chevron.down";

} // namespace

NulvaDropdown::NulvaDropdown(std::vector<Option> options, const QVariant& selection, QWidget* parent)
    : QToolButton(parent)
    , m_options(std::move(options))
    , m_selection(selection)
    , m_menu(new QMenu(this))
    , m_hover(this, 0.0, [this] { update(); })
{
    // Makes Qt send the hover events that event() reads.
    setAttribute(Qt::WA_Hover);
    setFont(Theme::font(ThemeFont::body));
    setPopupMode(QToolButton::InstantPopup);
    setMenu(m_menu);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    PointingHandCursor::attach(this);
    NulvaMenuStyle::apply(m_menu, this);
    rebuildMenu();
}

void NulvaDropdown::setOptions(std::vector<Option> options)
{
    // The selection is kept. If no new option equals it, the face has no title and nothing is
    // checked until a matching selection is set.
    m_options = std::move(options);
    rebuildMenu();
    updateGeometry();
    update();
}

void NulvaDropdown::setSelection(const QVariant& selection)
{
    // A longer or shorter title changes the width of the face, so the layout has to be told as
    // well as the painter.
    m_selection = selection;
    syncChecks();
    updateGeometry();
    update();
}

QString NulvaDropdown::faceTitle() const
{
    const auto match = std::find_if(m_options.begin(), m_options.end(),
                                    [this](const Option& option) { return option.value == m_selection; });
    return match == m_options.end() ? QString() : match->title;
}

void NulvaDropdown::rebuildMenu()
{
    // Clearing deletes the actions the menu owns, and their connections go with them, so a rebuild
    // leaves no old handler behind.
    m_menu->clear();
    for (const Option& option : m_options) {
        QAction* action = m_menu->addAction(option.title);
        action->setCheckable(true);
        action->setData(option.value);
        // The value is copied into the handler because option is only a reference into the list
        // during this loop.
        connect(action, &QAction::triggered, this, [this, value = option.value] {
            emit chosen(value);
            // Qt flipped the action's check; the selection decides what stays checked.
            syncChecks();
        });
    }
    syncChecks();
}

void NulvaDropdown::syncChecks()
{
    // Only the first option equal to the selection is the selected one.
    bool found = false;
    for (QAction* action : m_menu->actions()) {
        const bool selected = !found && action->data() == m_selection;
        found = found || selected;
        action->setChecked(selected);
    }
}

QSize NulvaDropdown::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int title = metrics.horizontalAdvance(faceTitle());
    // With a title 60 wide this is 12 + 60 + 4 + 10 + 12 = 98. paintEvent lays out the same parts,
    // so change both together.
    const int width = padding + title + spacing + chevronSize + padding;
    return {width, std::max(int(ButtonLook::controlHeight), metrics.height())};
}

QSize NulvaDropdown::minimumSizeHint() const
{
    return sizeHint();
}

bool NulvaDropdown::event(QEvent* event)
{
    if (const std::optional<bool> inside = ButtonPainting::hoverChange(*event)) {
        m_isHovering = *inside;
        // Pointer moves go through hoverTo, while a change of the enabled state below uses set.
        m_hover.hoverTo(showsHover() ? 1.0 : 0.0);
    } else if (event->type() == QEvent::EnabledChange) {
        // Disabled or enabled under the pointer: the look changes at once.
        m_hover.set(showsHover() ? 1.0 : 0.0);
    }
    return QToolButton::event(event);
}

void NulvaDropdown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double hover = m_hover.value();
    const QColor fill = ButtonPainting::mix(Theme::color(ThemeColor::track, this), Theme::color(ThemeColor::surfaceRaised, this), hover);
    const QColor border = ButtonPainting::mix(Theme::color(ThemeColor::border, this), Theme::color(ThemeColor::borderStrong, this), hover);
    ContinuousCorners::paint(painter, QRectF(rect()), ButtonLook::controlCornerRadius, fill, border);

    const QFontMetrics metrics(font());
    const QString title = faceTitle();
    const int titleWidth = metrics.horizontalAdvance(title);
    painter.setFont(font());
    painter.setPen(Theme::color(ThemeColor::primaryText, this));
    // As wide as the measured title, since sizeHint has reserved exactly that much.
    const QRect titleRect(padding, 0, titleWidth, height());
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, title);
    // For a title 60 wide the chevron spans 76 to 86, which leaves the 12 of padding in a face 98
    // wide.
    const QRectF chevron(padding + titleWidth + spacing, (height() - chevronSize) / 2.0, chevronSize, chevronSize);
    Symbols::paint(painter, chevron, chevronSymbol, chevronSize, Theme::color(ThemeColor::tertiaryText, this));
}

} // namespace nulva
