#pragma once

#include <QWidget>

#include "posture/CalibrationStatus.h"
#include "pages/CalibrationFeedbackModel.h"

namespace nulva {

// One line that follows a calibration: a progress bar and "hold still", the reason of a
// failure, or the confirmation; empty while idle, and 32 points high in every case. Read by
// accessibility as its text.
class CalibrationFeedback final : public QWidget {
    Q_OBJECT

public:
    explicit CalibrationFeedback(QWidget* parent = nullptr);

    void setStatus(const CalibrationStatus& status);
    const CalibrationFeedbackModel& model() const { return m_model; }
    QString text() const { return m_text; }
    // Where the progress bar and the symbol are drawn (empty when not shown).
    QRectF progressRect() const;
    QRectF symbolRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr qreal symbolSide = 14;
    static constexpr qreal progressHeight = 4;

    qreal leadingWidth() const;
    qreal contentWidth() const;

    CalibrationStatus m_status;
    CalibrationFeedbackModel m_model{CalibrationStatus::idle()};
    QString m_text;
};

} // namespace nulva
