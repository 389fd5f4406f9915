/*
 * Builds and compares calibration states and names them as strings. A state's unused values are
 * filled with fixed ones: progress counts while capturing, the failure after failing. The strings
 * are views of literals, so they outlive the status they were made from.
 */
#include "posture/CalibrationStatus.h"

namespace nulva {

CalibrationStatus::CalibrationStatus(Case kind, double progress, Failure failure)
    : m_case(kind)
    , m_progress(progress)
    , m_failure(failure)
{
}

CalibrationStatus CalibrationStatus::capturing(double progress)
{
    // The failure is a filler here, and comparison ignores it in this case. The progress is stored
    // as given, without clamping.
    return CalibrationStatus(Case::capturing, progress, Failure::noAirPods);
}

CalibrationStatus CalibrationStatus::failed(Failure failure)
{
    return CalibrationStatus(Case::failed, 0, failure);
}

CalibrationStatus CalibrationStatus::idle()
{
    return CalibrationStatus(Case::idle, 0, Failure::noAirPods);
}

CalibrationStatus CalibrationStatus::succeeded()
{
    return CalibrationStatus(Case::succeeded, 0, Failure::noAirPods);
}

bool CalibrationStatus::operator==(const CalibrationStatus& other) const
{
    if (m_case != other.m_case)
        return false;
    switch (m_case) {
    case Case::capturing:
        // Compared exactly, so 0.50 and 0.51 are different states.
        return m_progress == other.m_progress;
    case Case::failed:
        return m_failure == other.m_failure;
    case Case::idle:
    case Case::succeeded:
        return true;
    }
    // Reached just for a value outside the enum, as the cases above all return.
    return true;
}

std::string_view titleKey(CalibrationStatus::Failure failure)
{
    switch (failure) {
    case CalibrationStatus::Failure::noAirPods:
        return "calibration.failed.noAirPods";
    case CalibrationStatus::Failure::moving:
        return "calibration.failed.moving";
    case CalibrationStatus::Failure::lookingDown:
        return "calibration.failed.lookingDown";
    }
    // A value outside the enum gets the noAirPods key, so the caller has a usable key rather than
    // an empty view.
    return "calibration.failed.noAirPods";
}

std::string_view toString(CalibrationStatus::Case kind)
{
    switch (kind) {
    case CalibrationStatus::Case::capturing:
        return "capturing";
    case CalibrationStatus::Case::failed:
        return "failed";
    case CalibrationStatus::Case::idle:
        return "idle";
    case CalibrationStatus::Case::succeeded:
        return "succeeded";
    }
    // The fallback matches idle(), the state with neither progress nor failure to report.
    return "idle";
}

std::string_view toString(CalibrationStatus::Failure failure)
{
    switch (failure) {
    case CalibrationStatus::Failure::noAirPods:
        return "noAirPods";
    case CalibrationStatus::Failure::moving:
        return "moving";
    case CalibrationStatus::Failure::lookingDown:
        return "lookingDown";
    }
    // The same fallback as in titleKey(), so the two agree.
    return "noAirPods";
}

} // namespace nulva
