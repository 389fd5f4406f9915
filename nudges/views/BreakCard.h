#pragma once

#include <QWidget>

#include "platform/combine/Combine.h"

class QSpacerItem;

namespace nulva {

class BreakLength;
class BreakScheduling;
class NulvaPrimaryButton;
class NulvaTertiaryButton;
class PopoverRouter;
class ThemedLabel;

// The suggestion the home page shows while a break is due: how loaded the neck is, how long
// the guided break takes, and Start (the break, in the player) or Later (the scheduler's
// snooze). Keeps nothing of its own; the body follows the neck load.
class BreakCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 12;
    static constexpr int spacing = 12;
    static constexpr int badgeSide = 36;
    static constexpr qreal cornerRadius = 16;
    static constexpr qreal symbolSize = 20;
    static constexpr const char* symbol = "figure.cooldown";

    // load: the posture engine's published neck load. All four outlive the card.
    BreakCard(BreakScheduling& breaks, const platform::Published<double>& load, PopoverRouter& router,
              const BreakLength& length, QWidget* parent = nullptr);
    ~BreakCard() override;

    ThemedLabel* title() const { return m_title; }
    ThemedLabel* body() const { return m_body; }
    NulvaPrimaryButton* startButton() const { return m_start; }
    NulvaTertiaryButton* laterButton() const { return m_later; }
    // Where the badge is drawn.
    QRect badgeRect() const;

    // The body for a load and a routine of minutes (at least one).
    static QString bodyText(double load, std::int64_t minutes);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void start();

    BreakScheduling& m_breaks;
    PopoverRouter& m_router;
    const BreakLength& m_length;
    QSpacerItem* m_badgeSlot;
    ThemedLabel* m_title;
    ThemedLabel* m_body;
    NulvaPrimaryButton* m_start;
    NulvaTertiaryButton* m_later;
    platform::AnyCancellable m_loadSubscription;
};

} // namespace nulva
