#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "posture/CalibrationStatus.h"
#include "posture/DayLog.h"
#include "posture/MotionAuthorization.h"
#include "posture/PostureState.h"
#include "pages/PageText.h"

namespace nulva {

// The rules of the home page: which cards show, what the quick actions allow, and the
// today strip's texts.
class HomeModel {
public:
    static constexpr int width = 360;
    static constexpr int headerHeight = 52;
    static constexpr int glyphHeight = 18;
    static constexpr int iconSide = 28;
    static constexpr int contentSpacing = 12;
    // The neck-load card shows from this load on while the head is not tracked.
    static constexpr double neckLoadThreshold = 0.05;

    HomeModel() = delete;

    // While tracking, or with a load of 0.05 or more.
    static bool showsNeckLoad(PostureState state, double load);
    // With head-motion permission and no capture running.
    static bool canCalibrate(MotionAuthorization authorization, const CalibrationStatus& status);
};

// The today strip: today's score, its quality line and its spoken summary.
class TodayStripModel {
public:
    static constexpr int ringSide = 26;
    static constexpr double ringLine = 4;
    static constexpr int timelineHeight = 14;
    static constexpr int padding = 12;
    static constexpr double cornerRadius = 16;

    explicit TodayStripModel(const DayLog& today);

    // None below 60 tracked seconds.
    std::optional<double> score() const { return m_score; }
    // "today.quality.great", "…good", "…low", or "today.empty" without a score.
    std::string_view qualityKey() const;
    // "80% · Great posture", or the "today.empty" text.
    std::string qualityLine() const;
    // "today.a11y %@" with the percentage, or the "today.empty" text.
    PageText accessibleLabel() const;

private:
    std::optional<double> m_score;
};

} // namespace nulva
