#pragma once

#include <optional>

#include <QWidget>

#include "ui/theme/AnimatedValue.h"
#include "windows/OnboardingCountdown.h"
#include "windows/WindowServices.h"

class QHideEvent;
class QStackedWidget;

namespace nulva {

class ActivitySpinner;
class CalibrationFeedback;
class HeadStageView;
class NulvaPrimaryButton;
class SymbolView;
class ThemedLabel;

// The headphones as the calibration sees them: their name and whether they stream, a spinner
// while the stream is held and waiting for them.
class HeadphoneRow final : public QWidget {
    Q_OBJECT

public:
    explicit HeadphoneRow(const WindowServices& services, QWidget* parent = nullptr);

    ThemedLabel* name() const { return m_name; }
    ThemedLabel* detail() const { return m_detail; }
    ActivitySpinner* spinner() const { return m_spinner; }
    SymbolView* check() const { return m_check; }
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowServices m_services;
    SymbolView* m_symbol;
    ThemedLabel* m_name;
    ThemedLabel* m_detail;
    ActivitySpinner* m_spinner;
    SymbolView* m_check;
};

// The number of the countdown on a round badge over the head; each number springs in.
class CountdownBadge final : public QWidget {
    Q_OBJECT

public:
    explicit CountdownBadge(QWidget* parent = nullptr);
    void setNumber(std::optional<int> number);
    std::optional<int> number() const { return m_number; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<int> m_number;
    // The number drawn: the last one while it shrinks away.
    int m_drawn = 0;
    AnimatedValue m_scale;
};

// The first calibration: the headphone row, the live head, 3-2-1 and the capture, with the
// calibrator's feedback. Leaving the step (or the window closing) stops the countdown and a
// capture in progress.
class CalibrateStep final : public QWidget {
    Q_OBJECT

public:
    explicit CalibrateStep(const WindowServices& services, QWidget* parent = nullptr);
    ~CalibrateStep() override;

    HeadphoneRow* headphones() const { return m_row; }
    HeadStageView* head() const { return m_head; }
    CountdownBadge* badge() const { return m_badge; }
    NulvaPrimaryButton* button() const { return m_button; }
    // The status line's face: the feedback, done or later.
    QWidget* statusLine() const;
    CalibrationFeedback* feedback() const { return m_feedback; }
    const OnboardingCountdown& countdown() const { return m_countdown; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void refreshHead();

    WindowServices m_services;
    OnboardingCountdown m_countdown;
    HeadphoneRow* m_row;
    HeadStageView* m_head;
    CountdownBadge* m_badge;
    QStackedWidget* m_status;
    CalibrationFeedback* m_feedback;
    QWidget* m_done;
    QWidget* m_later;
    NulvaPrimaryButton* m_button;
};

} // namespace nulva
