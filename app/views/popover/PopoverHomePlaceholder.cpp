/*
 * Stacks a status banner, a break card and a status line in one column and keeps the last two in
 * step with the environment's publishers. The card's visibility follows isDue directly. The
 * engine's state, drop and slouchingSince and the pause's end all lead to one method that reads
 * every value afresh, so it does not matter which of them fired.
 */
#include "app/views/popover/PopoverHomePlaceholder.h"

#include <QBoxLayout>

#include "app/NulvaEnvironment.h"
#include "app/views/popover/StatusBanner.h"
#include "nudges/BreakScheduling.h"
#include "nudges/views/BreakCard.h"
#include "platform/foundation/RunLoop.h"
#include "posture/PauseController.h"
#include "posture/PostureEngine.h"
#include "ui/style/StatusLine.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {

// m_breakLength is declared before m_breakCard, so it is already constructed when the card
// receives it.
PopoverHomePlaceholder::PopoverHomePlaceholder(NulvaEnvironment& environment, PopoverRouter& router,
                                               std::function<void()> openPermissionsSettings, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_banner(new StatusBanner(environment, std::move(openPermissionsSettings), this))
    , m_breakCard(new BreakCard(environment.breaks(), environment.engine().load(), router, m_breakLength, this))
    , m_statusLine(new ThemedLabel(Theme::labelFont(), ThemeColor::primaryText, this))
{
    setObjectName(QStringLiteral("popover.page.home"));
    m_statusLine->setObjectName(QStringLiteral("popover.statusLine"));
    m_statusLine->setWordWrap(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(m_banner);
    column->addWidget(m_breakCard);
    column->addWidget(m_statusLine);
    m_subscriptions.push_back(environment.breaks().isDue().sink([this](bool due) { m_breakCard->setVisible(due); }));

    // A sink may run its callback while it is being attached; the flag mutes those calls, so the
    // four subscriptions cost one update at the end instead of up to four.
    m_subscribing = true;
    auto changed = [this](const auto&) {
        if (!m_subscribing)
            updateStatusLine();
    };
    PostureEngine& engine = environment.engine();
    m_subscriptions.push_back(engine.state().sink(changed));
    m_subscriptions.push_back(engine.drop().sink(changed));
    m_subscriptions.push_back(engine.slouchingSince().sink(changed));
    m_subscriptions.push_back(environment.pause().pausedUntil().sink(changed));
    m_subscribing = false;
    updateStatusLine();
}

PopoverHomePlaceholder::~PopoverHomePlaceholder() = default;

void PopoverHomePlaceholder::updateStatusLine()
{
    PostureEngine& engine = m_environment.engine();
    // The nulva:: prefix is needed: inside the class, plain statusLine finds the accessor that
    // returns the label.
    const QString text = QString::fromStdString(nulva::statusLine(engine.state().value(), engine.drop().value(),
                                                           engine.slouchingSince().value(),
                                                           platform::RunLoop::main().now(),
                                                           m_environment.pause().pausedUntil().value()));
    // The inputs can change without altering the wording; skipping equal text spares the label a
    // needless update.
    if (text != m_statusLine->text())
        m_statusLine->setText(text);
}

} // namespace nulva
