#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QWidget>

#include "platform/combine/Combine.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"
#include "posture/CalibrationStatus.h"
#include "posture/PostureState.h"
#include "pages/StageCardModel.h"
#include "ui/theme/AnimatedValue.h"

namespace nulva {

class Calibrator;
class CalibrationFeedback;
class HeadMirror;
class HeadStageView;
class PauseController;
class PostureEngine;
class PostureSettings;
class RevealBox;
class ThemedLabel;

// The services the stage card reads; each outlives the card.
struct StageCardServices {
    PostureEngine& engine;
    Calibrator& calibrator;
    PostureSettings& settings;
    HeadMirror& mirror;
    PauseController& pause;
};

// The popover's central card: the live head with the state's chip and, while tracking, the
// drop against the limit; under it the status line (written again on every change and every
// 30 seconds while shown), the away note and the calibration feedback. A change of state or
// of the calibration eases the chip and the status line to their new look over 0.25 s.
class StageCard final : public QWidget {
    Q_OBJECT

public:
    explicit StageCard(StageCardServices services, QWidget* parent = nullptr);
    ~StageCard() override;

    StageCardModel model() const;
    // What the head shows now.
    const StageCardModel::Stage& stage() const { return m_stage; }
    HeadStageView* stageView() const { return m_stageView; }
    QWidget* chip() const;
    QString chipText() const;
    QWidget* readout() const;
    // How far the chip and the status line have come from their last look to the new one
    // (0 ... 1).
    double chipChange() const;
    double statusLineChange() const;
    QString readoutText() const;
    QString limitText() const;
    ThemedLabel* statusLine() const { return m_statusLine; }
    ThemedLabel* awayNote() const { return m_awayNote; }
    CalibrationFeedback* feedback() const { return m_feedback; }
    RevealBox* feedbackBox() const { return m_feedbackBox; }
    // Whether the 30-second refresh runs.
    bool refreshesStatusLine() const { return m_refresh.isActive(); }
    // How often the card worked out its texts and looks: a publication that changes nothing
    // the card shows costs a comparison, not a new look.
    std::uint64_t lookCount() const { return m_looks; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Chip;
    class KeptPicture;
    class Readout;
    class StatusFade;

    // Everything the card's texts and looks are worked out from, with the clock only as far as
    // the status line reads it (whole minutes of a slouch).
    struct Inputs {
        PostureState state = PostureState::notConnected;
        std::optional<double> degrees;
        std::optional<platform::Date> since;
        double slouchMinutes = 0;
        CalibrationStatus calibration;
        double threshold = 0;
        std::optional<platform::Date> pausedUntil;
        bool operator==(const Inputs&) const = default;
    };

    // The drop as the card writes it: whole degrees, none when it is not a number.
    static std::optional<double> shownDegrees(const std::optional<double>& drop);
    Inputs inputs() const;
    // While shown, the card shows the live head: the mirror keeps the reads prompt.
    void setLive(bool live);
    void refresh();
    void refreshStage();
    QString statusLineText() const;
    void refreshStatusLine();
    void placeOverlays();

    StageCardServices m_services;
    StageCardModel::Stage m_stage;
    std::optional<double> m_shownDrop;
    HeadStageView* m_stageView;
    Chip* m_chip;
    Readout* m_readout;
    ThemedLabel* m_statusLine;
    ThemedLabel* m_awayNote;
    CalibrationFeedback* m_feedback;
    RevealBox* m_feedbackBox;
    StatusFade* m_statusFade;
    // What the chip and the status line last showed, to tell a change of state.
    std::optional<PostureState> m_shownState;
    CalibrationStatus::Case m_shownCalibration = CalibrationStatus::Case::idle;
    std::optional<Inputs> m_worked;
    std::uint64_t m_looks = 0;
    bool m_live = false;
    platform::TimerToken m_refresh;
    std::vector<platform::AnyCancellable> m_subscriptions;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
