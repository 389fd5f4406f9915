#pragma once

#include <string>

#include "posture/CalibrationStatus.h"
#include "pages/PageText.h"
#include "ui/style/ThemeColor.h"

namespace nulva {

// The line that follows a calibration: a progress bar with "hold still" while capturing,
// the reason of a failure, the confirmation of a success, nothing while idle. It keeps its
// 32 points of height even when empty.
class CalibrationFeedbackModel {
public:
    static constexpr int minimumHeight = 32;
    static constexpr int progressWidth = 72;
    static constexpr int spacing = 8;

    enum class Kind {
        empty,
        progress,
        symbol,
    };

    explicit CalibrationFeedbackModel(const CalibrationStatus& status);

    Kind kind() const { return m_kind; }
    // 0 ... 1 while capturing (a progress that is not a number is 0).
    double progress() const { return m_progress; }
    // The symbol and its colour beside a failure or a success.
    const std::string& symbol() const { return m_symbol; }
    ThemeColor symbolRole() const { return m_symbolRole; }
    // Empty while idle.
    const PageText& text() const { return m_text; }
    // The success text is never truncated.
    bool keepsIdealSize() const { return m_keepsIdealSize; }

private:
    Kind m_kind = Kind::empty;
    double m_progress = 0;
    std::string m_symbol;
    ThemeColor m_symbolRole = ThemeColor::accent;
    PageText m_text;
    bool m_keepsIdealSize = false;
};

// Head motion needs no permission on Linux, so there is no privacy page to open: nothing.
void openMotionPrivacySettings();

} // namespace nulva
