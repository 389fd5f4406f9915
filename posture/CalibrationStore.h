#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/combine/Combine.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "posture/HeadAttitude.h"

namespace nulva {

// The upright baseline of the head, one per headphone device, persisted in the user
// defaults at once. Chooses and publishes the baseline in force for the current device.
// Main thread only.
class CalibrationStore {
public:
    // The device key used when no device name is known.
    static constexpr const char* unnamedDevice = "-";

    explicit CalibrationStore(platform::UserDefaults& defaults);

    CalibrationStore(const CalibrationStore&) = delete;
    CalibrationStore& operator=(const CalibrationStore&) = delete;

    // The output device in use (absent: no name).
    void selectDevice(const std::optional<std::string>& name);
    // Stores a manual calibration for the current device.
    void save(const HeadAttitude& attitude);
    // Stores a learned baseline for the current device.
    void learn(double pitch, double roll);
    // Drops every entry.
    void forget();

    // Pitch and roll of the chosen entry, yaw 0.
    const platform::Published<std::optional<HeadAttitude>>& baseline() const { return m_baseline; }
    const platform::Published<std::optional<platform::Date>>& calibratedAt() const { return m_calibratedAt; }
    // The baseline in force belongs to another device than the current one.
    const platform::Published<bool>& isBorrowed() const { return m_isBorrowed; }
    const platform::Published<bool>& isLearned() const { return m_isLearned; }
    // The last stored change was a learned update of an existing entry.
    bool lastChangeWasLearned() const { return m_lastChangeWasLearned; }
    const platform::PassthroughSubject<HeadAttitude>& manualCalibration() const { return m_manualCalibration; }
    const platform::PassthroughSubject<platform::Unit>& forgotten() const { return m_forgotten; }
    const std::optional<std::string>& device() const { return m_device; }

private:
    struct Entry {
        double pitch = 0;
        double roll = 0;
        platform::Date date;
        // Absent: carried over from the single-baseline store of earlier versions.
        std::optional<bool> learned;
    };

    void load();
    // Copies the stored table to a key of its own; false when it could not.
    bool setAsideTable(bool unreadable);
    void migrateLegacy();
    void republish();
    void persist();
    std::string currentKey() const;
    bool refuseImplausible(double pitch, double roll, const char* what) const;

    platform::Published<std::optional<HeadAttitude>> m_baseline;
    platform::Published<std::optional<platform::Date>> m_calibratedAt;
    platform::Published<bool> m_isBorrowed{false};
    platform::Published<bool> m_isLearned{false};
    bool m_lastChangeWasLearned = false;
    platform::PassthroughSubject<HeadAttitude> m_manualCalibration;
    platform::PassthroughSubject<platform::Unit> m_forgotten;
    platform::UserDefaults& m_defaults;
    std::map<std::string, Entry> m_entries;
    std::optional<std::string> m_lastDevice;
    std::optional<std::string> m_device;
    platform::Logger m_log;
};

} // namespace nulva
