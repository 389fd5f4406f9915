#pragma once

#include <functional>

#include "platform/combine/Combine.h"
#include "windows/PostureControls.h"
#include "windows/WindowServices.h"
#include "windows/views/PaneScaffold.h"

class QLabel;

namespace nulva {

class CalibrationFeedback;
class HeadStageView;
class NulvaCard;
class NulvaSecondaryButton;
class NulvaSwitch;
class NulvaTertiaryButton;
class SensitivityPicker;
class SettingRow;
class SettingsSlider;
class ThemedLabel;
class TiltGauge;

// A custom value on a slider: the title, the slider in whole steps over its range, and the
// value as text (truncated).
class SliderRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int titleWidth = 120;
    static constexpr int readoutWidth = 48;

    SliderRow(const SliderSpec& spec, const platform::Published<double>& value, std::function<void(double)> set,
              QWidget* parent = nullptr);

    SettingsSlider* slider() const { return m_slider; }
    ThemedLabel* readout() const { return m_readout; }

private:
    SettingsSlider* m_slider;
    ThemedLabel* m_readout;
};

// The live posture at the top of the posture pane: the head in the engine's state, the status
// line, the tilt gauge while tracking (else how to start), and the rule in force.
class PosturePreview final : public QWidget {
    Q_OBJECT

public:
    static constexpr int headWidth = 150;
    static constexpr int headHeight = 120;

    explicit PosturePreview(const WindowServices& services, QWidget* parent = nullptr);

    const PreviewLook& look() const { return m_look; }
    HeadStageView* head() const { return m_head; }
    ThemedLabel* statusLine() const { return m_status; }
    TiltGauge* gauge() const { return m_gauge; }
    ThemedLabel* hint() const { return m_hint; }
    ThemedLabel* ruleLine() const { return m_rule; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    const WindowServices m_services;
    PreviewLook m_look;
    HeadStageView* m_head;
    ThemedLabel* m_status;
    TiltGauge* m_gauge;
    ThemedLabel* m_hint;
    ThemedLabel* m_rule;
};

// The posture pane: the live preview, the sensitivity (a preset, or the custom angle and
// time), the upright baseline (its date, forgetting it, calibrating now), the pause while
// idle, and putting the posture settings back.
class PosturePane final : public PaneScaffold {
    Q_OBJECT

public:
    explicit PosturePane(const WindowServices& services, QWidget* parent = nullptr);

    PosturePreview* preview() const { return m_preview; }
    SensitivityPicker* picker() const { return m_picker; }
    NulvaCard* customValues() const { return m_custom; }
    SliderRow* thresholdRow() const { return m_threshold; }
    SliderRow* holdRow() const { return m_hold; }
    SettingRow* calibrationRow() const { return m_calibrationRow; }
    NulvaTertiaryButton* relearnButton() const { return m_relearn; }
    NulvaSecondaryButton* calibrateButton() const { return m_calibrate; }
    CalibrationFeedback* feedback() const { return m_feedback; }
    NulvaSwitch* pauseWhenIdleSwitch() const { return m_pauseWhenIdle; }
    NulvaTertiaryButton* restoreButton() const { return m_restore; }

private:
    void refreshCalibration();

    const WindowServices m_services;
    PosturePreview* m_preview;
    SensitivityPicker* m_picker;
    NulvaCard* m_custom;
    SliderRow* m_threshold;
    SliderRow* m_hold;
    SettingRow* m_calibrationRow;
    NulvaTertiaryButton* m_relearn;
    NulvaSecondaryButton* m_calibrate;
    QWidget* m_feedbackBox;
    CalibrationFeedback* m_feedback;
    NulvaSwitch* m_pauseWhenIdle;
    NulvaTertiaryButton* m_restore;
};

} // namespace nulva
