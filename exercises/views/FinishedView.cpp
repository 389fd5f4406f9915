/*
 * Builds the page of a finished routine as one column: stage, title, summary, load card, buttons
 * and disclaimer. The constructor sets the texts that stay the same, present() fills in what
 * depends on the state, and appear() restarts the badge. The buttons do nothing themselves but
 * call the functions given by the owner.
 */
#include "exercises/views/FinishedView.h"

#include <QBoxLayout>

#include "exercises/FinishedValues.h"
#include "exercises/views/DoneBadge.h"
#include "exercises/views/FinishedLoadCard.h"
#include "exercises/views/StageBlock.h"
#include "platform/foundation/Bundle.h"
#include "ui/theme/NulvaPrimaryButton.h"
#include "ui/theme/NulvaTertiaryButton.h"
#include "exercises/views/TextLines.h"
#include "ui/theme/Theme.h"

namespace nulva {

namespace {

QString text(const char* key)
{
    return QString::fromStdString(platform::Bundle::main().localizedString(key));
}

} // namespace

FinishedView::FinishedView(std::function<void()> onAgain, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent)
    , m_stage(new StageBlock(FinishedValues::celebrationStage(), this))
    , m_badge(new DoneBadge)
    , m_summary(new TextLines(Theme::captionFont(), ThemeColor::secondaryText, 2, this))
    , m_loadCard(new FinishedLoadCard)
    , m_loadRoom(new QWidget(this))
    , m_done(new NulvaPrimaryButton(text("player.finished.done"), this))
    , m_again(new NulvaTertiaryButton(text("player.again"), this))
{
    setObjectName(QStringLiteral("player.finished"));
    m_stage->setBadge(m_badge);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 12);
    column->setSpacing(0);
    column->addWidget(m_stage);

    auto* title = new TextLines(Theme::titleFont(), ThemeColor::primaryText, 1, this);
    title->setObjectName(QStringLiteral("player.finished.title"));
    title->setText(text("player.finished.title"));
    column->addWidget(title);
    column->addSpacing(2);
    m_summary->setObjectName(QStringLiteral("player.finished.moves"));
    column->addWidget(m_summary);

    // The card with its 12 points above it, or nothing at all.
    auto* loadRoom = new QVBoxLayout(m_loadRoom);
    loadRoom->setContentsMargins(0, 12, 0, 0);
    // The card was made without a parent; adding it to this layout makes it a child of m_loadRoom,
    // which then owns it.
    loadRoom->addWidget(m_loadCard);
    column->addWidget(m_loadRoom);

    // Takes all spare height, so the buttons and the disclaimer stay at the bottom whether or not
    // the card shows. The fixed 8 points after it remain when there is no height to spare.
    column->addStretch(1);
    column->addSpacing(8);

    m_done->setObjectName(QStringLiteral("player.finished.done"));
    m_done->setFullWidth(true);
    // The function moves into the connection, which keeps it as long as the button and this view
    // live. An empty function is allowed and makes the click do nothing.
    connect(m_done, &QAbstractButton::clicked, this, [onDone = std::move(onDone)] {
        if (onDone)
            onDone();
    });
    m_again->setObjectName(QStringLiteral("player.finished.again"));
    connect(m_again, &QAbstractButton::clicked, this, [onAgain = std::move(onAgain)] {
        if (onAgain)
            onAgain();
    });
    column->addWidget(m_done);
    column->addSpacing(4);
    column->addWidget(m_again, 0, Qt::AlignHCenter);

    column->addSpacing(8);
    auto* disclaimer = new TextLines(Theme::captionFont(), ThemeColor::tertiaryText, 2, this);
    disclaimer->setObjectName(QStringLiteral("player.finished.disclaimer"));
    disclaimer->setText(text("player.disclaimer"));
    column->addWidget(disclaimer);
}

void FinishedView::present(const PlayerState& state)
{
    m_summary->setText(QString::fromStdString(FinishedValues::summary(state)));
    const auto card = FinishedValues::loadCard(state.loadBefore, state.loadAfter);
    if (card)
        m_loadCard->present(*card);
    // Hides the room and not just the card, since the room's top margin would still take 12
    // points. Without a new card the old one keeps its values, unseen.
    m_loadRoom->setVisible(card.has_value());
}

void FinishedView::appear()
{
    // Kept apart from present(), which the player page calls at every rebuild: the check would
    // otherwise spring in again at each change.
    m_badge->appear();
}

} // namespace nulva
