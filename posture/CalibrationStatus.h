#pragma once

#include <string_view>

namespace nulva {

// What the calibrator shows: capturing with its progress, failed with a reason, idle or
// succeeded. Two values are equal when the case and its payload are.
class CalibrationStatus {
public:
    enum class Case {
        capturing,
        failed,
        idle,
        succeeded,
    };

    enum class Failure {
        noAirPods,
        moving,
        lookingDown,
    };

    // idle
    CalibrationStatus() = default;

    static CalibrationStatus capturing(double progress);
    static CalibrationStatus failed(Failure failure);
    static CalibrationStatus idle();
    static CalibrationStatus succeeded();

    Case kind() const { return m_case; }
    bool isCapturing() const { return m_case == Case::capturing; }
    // Progress 0 ... 1 while capturing, 0 otherwise.
    double progress() const { return m_progress; }
    // The reason while failed.
    Failure failure() const { return m_failure; }

    bool operator==(const CalibrationStatus& other) const;

private:
    CalibrationStatus(Case kind, double progress, Failure failure);

    Case m_case = Case::idle;
    double m_progress = 0;
    Failure m_failure = Failure::noAirPods;
};

// The localisation key a view shows for a failure ("calibration.failed.moving").
std::string_view titleKey(CalibrationStatus::Failure failure);
std::string_view toString(CalibrationStatus::Case kind);
std::string_view toString(CalibrationStatus::Failure failure);

} // namespace nulva
