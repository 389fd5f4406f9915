/*
 * Builds the About pane once in the constructor and then keeps its update card in step with the
 * update checker. A state reported by the checker runs refresh(), which has updateRow() turn it
 * into a status text, a spinner and at most one visible button. A click on either button runs
 * act(), which puts the same question to updateRow(), so the caption and the action come from one
 * rule. The link rows need nothing from the pane after that: they paint themselves and open their
 * own address. Hiding the pane from within the application cancels the checker.
 */
#include "windows/views/AboutPane.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "platform/appkit/UrlOpener.h"
#include "platform/foundation/Bundle.h"
#include "services/AppVersion.h"
#include "services/UpdateChecker.h"
#include "ui/theme/AppIconImage.h"
#include "ui/theme/ButtonPainting.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/NulvaCard.h"
#include "ui/theme/NulvaDivider.h"
#include "ui/theme/NulvaPrimaryButton.h"
#include "ui/theme/NulvaSecondaryButton.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"
#include "windows/UpdateRow.h"
#include "windows/views/ActivitySpinner.h"
#include "windows/views/Bindings.h"
#include "windows/views/FramedSymbol.h"
#include "windows/views/Localized.h"

namespace nulva {

namespace {

constexpr int symbolWidth = 20;

// The label comes back without a parent, so the caller has to place it in a layout or card that
// will own it.
ThemedLabel* label(const QFont& font, ThemeColor role, const QString& text)
{
    auto* made = new ThemedLabel(font, role);
    made->setText(text);
    return made;
}

// A heading and its card, 8 apart.
QWidget* headed(const std::string& headingKey, QWidget* card)
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(label(Theme::headlineFont(), ThemeColor::primaryText, localized(headingKey)));
    column->addWidget(card);
    return section;
}

} // namespace

AboutLinkRow::AboutLinkRow(AboutLink link, QWidget* parent)
    : QAbstractButton(parent)
    , m_link(std::move(link))
    , m_hover(this, 0, [this] { update(); })
{
    // Reads m_link, not link: the parameter has been moved from by now.
    setObjectName(QString::fromStdString(m_link.identifier()));
    // The title is kept as the button's text although paintEvent() draws it by hand; sizeHint()
    // measures that same text.
    setText(localized(m_link.titleKey));
    setAccessibleName(text());
    // Makes Qt send the hover events that event() looks for; without it the row would not light up
    // reliably.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { platform::UrlOpener::shared().open(m_link.url); });
}

QSize AboutLinkRow::sizeHint() const
{
    const QFontMetrics metrics(Theme::bodyFont());
    // Symbol, title and arrow side by side, with 16 set aside for the arrow. A title 100 wide
    // gives 16 + 20 + 12 + 100 + 12 + 16 = 176. The height is at least 32, and a font 18 high
    // makes it 34.
    return {2 * padding + symbolWidth + spacing + metrics.horizontalAdvance(text()) + spacing + 16,
            2 * padding + std::max(metrics.height(), 16)};
}

bool AboutLinkRow::event(QEvent* event)
{
    // The optional is empty for events that do not concern hovering. m_hovering switches at once,
    // while m_hover follows gradually and repaints the row. The event still goes on to
    // QAbstractButton, which needs it for clicks, keys and focus.
    if (const std::optional<bool> hovering = ButtonPainting::hoverChange(*event)) {
        m_hovering = *hovering;
        m_hover.hoverTo(m_hovering ? 1 : 0);
    }
    return QAbstractButton::event(event);
}

void AboutLinkRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Below this threshold the fill would be invisible, so a row at rest paints no background.
    if (m_hover.value() > 0.001) {
        QColor fill = Theme::color(ThemeColor::accent, this);
        // The clamp keeps the alpha between 0 and 0.1 whatever the animated value is; halfway, 0.5
        // gives 0.05.
        fill.setAlphaF(float(0.1 * std::clamp(m_hover.value(), 0.0, 1.0)));
        ContinuousCorners::paint(painter, QRectF(rect()), cornerRadius, fill, std::nullopt);
    }
    const QRectF inner = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
    Symbols::paint(painter, QRectF(inner.left(), inner.top(), symbolWidth, inner.height()), m_link.symbol,
                   Theme::bodyFont().pixelSize(), Theme::color(ThemeColor::accent, this));
    // The arrow gets a column as wide as the caption font is high, flush with the right padding.
    const qreal arrowSize = Theme::captionFont().pixelSize();
    const QRectF arrow(inner.right() - arrowSize, inner.top(), arrowSize, inner.height());
    Symbols::paint(painter, arrow, "arrow.up.right", arrowSize, Theme::color(ThemeColor::tertiaryText, this));
    painter.setFont(Theme::bodyFont());
    painter.setPen(Theme::color(ThemeColor::primaryText, this));
    // The title takes what the symbol and arrow leave. In a row 300 wide with an arrow of 11,
    // inner runs from 8 to 292 and the title from 40 to 269, so 229 wide.
    const QRectF title = inner.adjusted(symbolWidth + spacing, 0, -(arrowSize + spacing), 0);
    // A row may be laid out narrower than its size hint, so the title is cut with an ellipsis
    // rather than run into the arrow.
    painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(title.width())));
}

// m_checker is a reference, so a checker passed in has to outlive the pane. The widgets made in
// the initializer list have no parent until the layouts below take them in.
AboutPane::AboutPane(ravozozerir::UpdateChecker* checker, QWidget* parent)
    : PaneScaffold(localized("settings.tab.about"), std::nullopt, parent)
    , m_checker(checker ? *checker : ravozozerir::UpdateChecker::shared())
    , m_status(new ThemedLabel(Theme::bodyFont(), ThemeColor::secondaryText))
    , m_spinner(new ActivitySpinner)
    , m_install(new NulvaPrimaryButton(localized("about.updates.install")))
    , m_check(new NulvaSecondaryButton(localized("about.updates.check")))
{
    setObjectName(QStringLiteral("settings.pane.about"));

    auto* identity = new NulvaCard(16);
    identity->setObjectName(QStringLiteral("about.identity"));
    auto* identityRow = new QHBoxLayout;
    identityRow->setSpacing(16);
    identityRow->addWidget(new AppIconImage(64));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(label(Theme::titleFont(), ThemeColor::primaryText, QStringLiteral("Nulva")));
    auto* version = label(Theme::bodyFont(), ThemeColor::secondaryText,
                          QString::fromStdString(platform::Bundle::main().localizedFormat(
                              "about.panel.version %@", {ravozozerir::AppVersion::current()})));
    version->setObjectName(QStringLiteral("about.version"));
    names->addWidget(version);
    names->addWidget(label(Theme::bodyFont(), ThemeColor::secondaryText, localized("about.byline")));
    identityRow->addLayout(names);
    identityRow->addStretch(1);
    identity->contentLayout()->addLayout(identityRow);
    addContent(identity);

    auto* updates = new NulvaCard(16);
    updates->setObjectName(QStringLiteral("about.updates"));
    auto* updateRow = new QHBoxLayout;
    updateRow->setSpacing(12);
    // The same symbol width as in the link rows.
    updateRow->addWidget(framedSymbol("arrow.triangle.2.circlepath", Theme::bodyFont().pixelSize(), ThemeColor::accent,
                                      QSize(symbolWidth, 20)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(Theme::labelFont(), ThemeColor::primaryText, localized("about.updates.row")));
    m_status->setObjectName(QStringLiteral("about.updates.status"));
    m_status->setWordWrap(true);
    texts->addWidget(m_status);
    // The stretch gives spare width to the texts and keeps the buttons at the right edge.
    updateRow->addLayout(texts, 1);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(m_spinner);
    actions->addWidget(m_install);
    actions->addWidget(m_check);
    updateRow->addLayout(actions);
    updates->contentLayout()->addLayout(updateRow);
    addContent(headed("about.updates.title", updates));
    // Both buttons share one slot, because act() goes by the checker's state and not by which
    // button was clicked.
    connect(m_install, &QPushButton::clicked, this, &AboutPane::act);
    connect(m_check, &QPushButton::clicked, this, &AboutPane::act);

    auto* links = new NulvaCard(8);
    links->setObjectName(QStringLiteral("about.links"));
    links->contentLayout()->setSpacing(0);
    bool first = true;
    for (AboutLink& link : aboutLinks()) {
        // A divider goes before every row but the first, so three links get two dividers.
        if (!first)
            links->contentLayout()->addWidget(new NulvaDivider);
        first = false;
        // The link is empty or unspecified after the move; anything needed from it later has to
        // come from row->link().
        auto* row = new AboutLinkRow(std::move(link));
        links->contentLayout()->addWidget(row);
        // Plain pointers for linkRows(), in display order; the widget tree owns the rows.
        m_links.push_back(row);
    }
    addContent(headed("about.links.title", links));

    auto* copyright = label(Theme::captionFont(), ThemeColor::tertiaryText, localized("settings.about.copyright"));
    copyright->setObjectName(QStringLiteral("settings.about.copyright"));
    copyright->setContentsMargins(16, 0, 0, 0);
    copyright->setWordWrap(true);
    addContent(copyright);

    // Has to come last: follow() reports the current value at once, and refresh() may then show
    // the spinner or a button. A widget shown before it has a parent would open as a window of its
    // own.
    follow(this, m_checker.state(), [this](const ravozozerir::UpdateChecker::State&) { refresh(); });
}

AboutPane::~AboutPane() = default;

// Takes the state from the checker itself, so it can be run at any time and does not depend on
// what was shown before.
void AboutPane::refresh()
{
    const UpdateRow row = updateRow(m_checker.state().value(), m_checker.isAvailable());
    m_status->setText(QString::fromStdString(row.statusText()));
    m_spinner->setVisible(row.showsProgress);
    const bool primary = row.style == ButtonStyle::primary;
    // The cast gives both branches of the conditional the common base type, which two different
    // button classes would not have by themselves.
    NulvaTextButton* shown = primary ? static_cast<NulvaTextButton*>(m_install) : m_check;
    // An empty key hides both buttons; otherwise the style picks exactly one.
    m_install->setVisible(primary && !row.buttonKey.empty());
    m_check->setVisible(!primary && !row.buttonKey.empty());
    if (row.buttonKey.empty())
        return;
    // One button serves several states, so its caption, object name and accessible name change
    // together. Looking a button up by object name therefore works just for the state on show.
    shown->setText(localized(row.buttonKey));
    shown->setObjectName(QString::fromStdString(row.identifier));
    shown->setAccessibleName(shown->text());
}

void AboutPane::act()
{
    // Evaluated at the moment of the click with the same two inputs as refresh(). A new input to
    // updateRow() has to be added in both places, or the caption and the action could disagree.
    switch (updateRow(m_checker.state().value(), m_checker.isAvailable()).action) {
    case UpdateRow::Action::none: break;
    case UpdateRow::Action::check: m_checker.check(); break;
    case UpdateRow::Action::install: m_checker.checkForUpdatesNow(); break;
    }
}

void AboutPane::hideEvent(QHideEvent* event)
{
    PaneScaffold::hideEvent(event);
    // A spontaneous hide comes from the window system, for example on minimizing, and leaves a
    // check running.
    if (!event->spontaneous())
        m_checker.cancel();
}

} // namespace nulva
