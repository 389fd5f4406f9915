/*
 * Lays out and paints the card that suggests a break, and passes its two buttons on to other
 * objects. The layout reserves an empty square for the badge, and paintEvent() draws the badge
 * wherever that square ends up. The body text is rebuilt for each load value the subscription
 * delivers. Start begins the exercise session and then opens the player, while Later goes straight
 * to the scheduler. The card does not hide itself in either case.
 */
#include "nudges/views/BreakCard.h"

#include <algorithm>

#include <QBoxLayout>
#include <QPainter>
#include <QSpacerItem>

#include "nudges/BreakLength.h"
#include "nudges/BreakScheduling.h"
#include "nudges/PopoverRouter.h"
#include "nudges/ShownLoad.h"
#include "platform/foundation/Bundle.h"
#include "ui/style/Formatting.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/NulvaPrimaryButton.h"
#include "ui/theme/NulvaTertiaryButton.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {

namespace {

QString localized(const char* key)
{
    return QString::fromStdString(platform::Bundle::main().localizedString(key));
}

} // namespace

BreakCard::BreakCard(BreakScheduling& breaks, const platform::Published<double>& load, PopoverRouter& router,
                     const BreakLength& length, QWidget* parent)
    : QWidget(parent)
    , m_breaks(breaks)
    , m_router(router)
    , m_length(length)
    , m_badgeSlot(new QSpacerItem(badgeSide, badgeSide, QSizePolicy::Fixed, QSizePolicy::Fixed))
    , m_title(new ThemedLabel(Theme::headlineFont(), ThemeColor::primaryText, this))
    , m_body(new ThemedLabel(Theme::captionFont(), ThemeColor::secondaryText, this))
    , m_start(new NulvaPrimaryButton(localized("suggestion.start"), this))
    , m_later(new NulvaTertiaryButton(localized("suggestion.later"), this))
{
    setObjectName(QStringLiteral("suggestion.card"));
    ThemeGround::set(this, ThemeColor::greenSoft);
    m_start->setObjectName(QStringLiteral("suggestion.start"));
    m_later->setObjectName(QStringLiteral("suggestion.later"));
    m_title->setText(localized("break.card.title"));
    m_title->setWordWrap(true);
    m_body->setWordWrap(true);
    // Needs the title's text to be set already, as it copies it for assistive technology.
    setAccessibleName(m_title->text());

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_body);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addWidget(m_start, 0, Qt::AlignVCenter);
    buttons->addWidget(m_later, 0, Qt::AlignVCenter);
    buttons->addStretch(1);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(texts);
    column->addLayout(buttons);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(spacing);
    row->setAlignment(Qt::AlignTop);
    auto* badge = new QVBoxLayout;
    badge->setContentsMargins(0, 0, 0, 0);
    // The layout takes ownership of the spacer here. The member pointer is only for reading its
    // geometry, so it is valid as long as the layout keeps the item.
    badge->addItem(m_badgeSlot);
    // Takes up the spare height, so the badge stays at the top when wrapped text makes the card
    // taller.
    badge->addStretch(1);
    row->addLayout(badge);
    // The stretch of 1 gives the text column the width left beside the badge.
    row->addLayout(column, 1);

    connect(m_start, &QPushButton::clicked, this, &BreakCard::start);
    connect(m_later, &QPushButton::clicked, this, [this] { m_breaks.snoozeBreak(); });
    // The minutes are read anew with each load value, so a changed break length appears with the
    // next load update and not before.
    m_loadSubscription = load.sink([this](double value) { m_body->setText(bodyText(value, m_length.estimatedMinutes())); });
}

// The subscription is a member and goes before the QWidget base deletes the child labels, so a
// load value cannot reach a deleted body label.
BreakCard::~BreakCard() = default;

QString BreakCard::bodyText(double load, std::int64_t minutes)
{
    // An estimate of 0 minutes reads as 1. The load goes through shownLoadFraction() before it is
    // formatted, so the text carries the fraction meant for display and not the raw load.
    return QString::fromStdString(platform::Bundle::main().localizedFormat(
        "break.card.body %@ %lld", {formatPercent(shownLoadFraction(load)), std::max<std::int64_t>(minutes, 1)}));
}

QRect BreakCard::badgeRect() const
{
    // In the card's own coordinates, and meaningful only once the layout has placed the spacer.
    return m_badgeSlot->geometry();
}

void BreakCard::start()
{
    // A session already running is kept; the scheduler ends the due break once it sees one.
    m_router.exercises().start();
    // Comes after the session start, so the player is opened with the exercises already told to
    // begin.
    m_router.go(PopoverRoute::player);
}

void BreakCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted first because the badge lies on top of it. The labels and buttons are child widgets,
    // which Qt paints after this handler.
    ContinuousCorners::paint(painter, QRectF(rect()), cornerRadius, Theme::color(ThemeColor::greenSoft, this),
                             Theme::color(ThemeColor::greenBorder, this));

    const QRectF badge(badgeRect());
    painter.setPen(Qt::NoPen);
    // The gradient is built from the badge's rectangle, so it spans the circle and not the whole
    // card.
    painter.setBrush(Theme::brandGradient(badge));
    painter.drawEllipse(badge);
    Symbols::paint(painter, badge, symbol, symbolSize, Theme::onBrandGradient());
}

} // namespace nulva
