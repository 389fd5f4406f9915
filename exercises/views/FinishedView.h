#pragma once

#include <functional>

#include <QWidget>

#include "exercises/PlayerState.h"

class QBoxLayout;

namespace nulva {

class DoneBadge;
class FinishedLoadCard;
class NulvaPrimaryButton;
class NulvaTertiaryButton;
class StageBlock;
class TextLines;

// The finished routine under the player's header: the coach nodding with a check springing
// in on the stage's edge, what was done and for how long, the neck load before and after when
// it fell, Done and Again, and the disclaimer.
class FinishedView final : public QWidget {
    Q_OBJECT

public:
    FinishedView(std::function<void()> onAgain, std::function<void()> onDone, QWidget* parent = nullptr);

    void present(const PlayerState& state);
    // The page came in: the check springs in again.
    void appear();

    StageBlock* stage() const { return m_stage; }
    DoneBadge* badge() const { return m_badge; }
    FinishedLoadCard* loadCard() const { return m_loadCard; }
    TextLines* summary() const { return m_summary; }
    NulvaPrimaryButton* doneButton() const { return m_done; }
    NulvaTertiaryButton* againButton() const { return m_again; }

private:
    StageBlock* m_stage;
    DoneBadge* m_badge;
    TextLines* m_summary;
    FinishedLoadCard* m_loadCard;
    QWidget* m_loadRoom;
    NulvaPrimaryButton* m_done;
    NulvaTertiaryButton* m_again;
};

} // namespace nulva
