/*
 * Turns a calibration status into the parts of one feedback line, all in the constructor; the
 * accessors only hand back what it set, so a new status needs a new model.
 */
#include "pages/CalibrationFeedbackModel.h"

#include <algorithm>
#include <cmath>

namespace nulva {

CalibrationFeedbackModel::CalibrationFeedbackModel(const CalibrationStatus& status)
{
    switch (status.kind()) {
    case CalibrationStatus::Case::capturing:
        m_kind = Kind::progress;
        // Finiteness is tested first because std::clamp would let a NaN through; an infinite
        // progress also reads as 0, not as a full bar.
        m_progress = std::isfinite(status.progress()) ? std::clamp(status.progress(), 0.0, 1.0) : 0.0;
        m_text = PageText::localized("calibration.holdStill");
        break;
    case CalibrationStatus::Case::failed:
        m_kind = Kind::symbol;
        m_symbol = "exclamationmark.circle.fill";
        m_symbolRole = ThemeColor::warningText;
        m_text = PageText::localized(std::string(titleKey(status.failure())));
        break;
    case CalibrationStatus::Case::succeeded:
        m_kind = Kind::symbol;
        m_symbol = "checkmark.circle.fill";
        m_symbolRole = ThemeColor::accent;
        m_text = PageText::localized("popover.calibrated");
        m_keepsIdealSize = true;
        break;
    // The member defaults already describe the empty line.
    case CalibrationStatus::Case::idle:
        break;
    }
}

void openMotionPrivacySettings()
{
}

} // namespace nulva
