#include "posture/CalibrationStore.h"

#include <cmath>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/JsonDepth.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SetAside.h"
#include "platform/foundation/StringFormat.h"

namespace nulva {

namespace {

constexpr const char* devicesKey = "nulva.calibration.devices";
constexpr const char* lastDeviceKey = "nulva.calibration.lastDevice";
constexpr const char* legacyPitchKey = "nulva.calibration.pitch";
constexpr const char* legacyRollKey = "nulva.calibration.roll";
constexpr const char* legacyDateKey = "nulva.calibration.date";

using Json = nlohmann::json;

// A number; false for anything else, a number the stored text held that a double cannot too.
bool readNumber(const Json& object, const char* name, double& out)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number())
        return false;
    out = it->get<double>();
    return true;
}

// A pose a head can take: the range the motion sources accept. The detector has no bound of
// its own, so a baseline beyond it would judge every sample.
bool isPlausible(double pitch, double roll)
{
    constexpr double halfTurn = 180.0;
    return std::isfinite(pitch) && std::isfinite(roll) && std::fabs(pitch) <= halfTurn && std::fabs(roll) <= halfTurn;
}

} // namespace

CalibrationStore::CalibrationStore(platform::UserDefaults& defaults)
    : m_defaults(defaults)
    , m_log("studio.quorvale.Nulva", "posture")
{
    load();
    migrateLegacy();
    republish();
}

// An entry that is not what the store writes (a member of the wrong type, a number the stored
// text cannot hold) or holds no pose a head can take is refused alone: believed, it would judge
// the wearer by a made-up upright; dropping the whole table would cost every other device its
// own. The table as stored is kept once under a key of its own and the rest written back, so a
// later save loses nothing. A table that does not read at all (not JSON, not an object) is moved
// aside whole, never written over.
void CalibrationStore::load()
{
    m_lastDevice = m_defaults.string(lastDeviceKey);
    if (!m_defaults.contains(devicesKey))
        return;
    const auto data = m_defaults.data(devicesKey);
    const Json root = data ? platform::parseJson(
                                 std::string_view(reinterpret_cast<const char*>(data->data()), data->size()))
                           : Json(Json::value_t::discarded);
    if (!root.is_object()) {
        setAsideTable(true);
        return;
    }
    std::size_t mistyped = 0;
    std::size_t implausible = 0;
    // False for an entry not as the store writes it.
    const auto read = [](const Json& value, Entry& entry, double& date) {
        if (!value.is_object() || !readNumber(value, "pitch", entry.pitch) || !readNumber(value, "roll", entry.roll)
            || !readNumber(value, "date", date))
            return false;
        const auto learned = value.find("learned");
        if (learned == value.end() || learned->is_null())
            return true;
        if (!learned->is_boolean())
            return false;
        entry.learned = learned->get<bool>();
        return true;
    };
    for (const auto& [name, value] : root.items()) {
        Entry entry;
        double date = 0;
        if (!read(value, entry, date)) {
            ++mistyped;
            continue;
        }
        if (!isPlausible(entry.pitch, entry.roll) || !std::isfinite(date)) {
            ++implausible;
            continue;
        }
        entry.date = platform::Date::fromReferenceInterval(date);
        m_entries[name] = entry;
    }
    // Pose values stay out of the log text.
    if (mistyped > 0)
        m_log.error(platform::strprintf("calibration table: %zu of %zu entries refused, wrongly typed", mistyped,
                                        root.size()));
    if (implausible > 0)
        m_log.error(platform::strprintf("calibration table: %zu of %zu entries refused, implausible", implausible,
                                        root.size()));
    if (mistyped + implausible > 0 && setAsideTable(false))
        persist();
}

// The table as stored may be all the user had: a copy goes to a key of its own, where later
// calibrations, stored under the usual key, cannot write over it. An unreadable table leaves
// the usual key.
bool CalibrationStore::setAsideTable(bool unreadable)
{
    const auto keys = m_defaults.keys();
    const std::string aside = platform::setAside::newName(
        devicesKey, platform::setAside::stamp(platform::Calendar::current(), platform::RunLoop::main().now()), keys);
    if (const auto value = m_defaults.object(devicesKey))
        m_defaults.set(aside, *value);
    if (!m_defaults.contains(aside)) {
        m_log.error("calibration table not read whole, and no room to keep it apart");
        return false;
    }
    if (unreadable) {
        m_defaults.remove(devicesKey);
        m_log.error("calibration table unreadable, kept as " + aside);
    } else {
        m_log.error("calibration table as stored kept as " + aside);
    }
    return true;
}

void CalibrationStore::migrateLegacy()
{
    if (!m_defaults.contains(legacyPitchKey))
        return;
    if (m_entries.empty()) {
        const double pitch = m_defaults.doubleValue(legacyPitchKey).value_or(0);
        const double roll = m_defaults.doubleValue(legacyRollKey).value_or(0);
        if (!refuseImplausible(pitch, roll, "legacy calibration")) {
            Entry entry;
            entry.pitch = pitch;
            entry.roll = roll;
            entry.date = m_defaults.date(legacyDateKey).value_or(platform::RunLoop::main().now());
            m_entries[unnamedDevice] = entry;
            m_lastDevice.emplace(unnamedDevice);
            persist();
        }
    }
    m_defaults.remove(legacyPitchKey);
    m_defaults.remove(legacyRollKey);
    m_defaults.remove(legacyDateKey);
}

void CalibrationStore::republish()
{
    const Entry* own = nullptr;
    if (m_device) {
        const auto it = m_entries.find(*m_device);
        if (it != m_entries.end())
            own = &it->second;
    }

    const Entry* fallback = nullptr;
    if (m_lastDevice) {
        const auto it = m_entries.find(*m_lastDevice);
        if (it != m_entries.end())
            fallback = &it->second;
    }
    if (!fallback) {
        for (const auto& [name, entry] : m_entries) {
            if (!fallback || entry.date > fallback->date)
                fallback = &entry;
        }
    }

    const Entry* chosen = own ? own : fallback;

    std::optional<HeadAttitude> baseline;
    if (chosen)
        baseline = HeadAttitude{chosen->pitch, chosen->roll, 0};
    if (baseline != m_baseline.value())
        m_baseline = baseline;

    std::optional<platform::Date> calibratedAt;
    if (chosen)
        calibratedAt = chosen->date;
    if (calibratedAt != m_calibratedAt.value())
        m_calibratedAt = calibratedAt;

    const bool learned = chosen && chosen->learned.value_or(false);
    if (learned != m_isLearned.value())
        m_isLearned = learned;

    const bool borrowed = !own && fallback && m_device && *m_device != unnamedDevice;
    if (borrowed != m_isBorrowed.value())
        m_isBorrowed = borrowed;
}

void CalibrationStore::persist()
{
    Json root = Json::object();
    bool encodable = true;
    for (const auto& [name, entry] : m_entries) {
        const double date = entry.date.timeIntervalSinceReferenceDate();
        if (!std::isfinite(entry.pitch) || !std::isfinite(entry.roll) || !std::isfinite(date)) {
            encodable = false;
            break;
        }
        Json value = {{"pitch", entry.pitch}, {"roll", entry.roll}, {"date", date}};
        if (entry.learned)
            value["learned"] = *entry.learned;
        root[name] = std::move(value);
    }
    // A device name that is not valid UTF-8 must not cost the whole table.
    const auto text = encodable ? platform::writeJson(root, platform::JsonLayout::compact, platform::InvalidUtf8::replace)
                                : std::nullopt;
    if (text)
        m_defaults.set(devicesKey, platform::Data(text->begin(), text->end()));

    if (m_lastDevice)
        m_defaults.set(lastDeviceKey, *m_lastDevice);
    else
        m_defaults.remove(lastDeviceKey);
}

std::string CalibrationStore::currentKey() const
{
    if (m_device)
        return *m_device;
    if (m_lastDevice)
        return *m_lastDevice;
    return unnamedDevice;
}

// JSON has no NaN or infinity: one such value would make the stored table unreadable and
// lose every device's baseline; and a pose beyond half a turn is no head's. Refused before
// either reaches the table.
bool CalibrationStore::refuseImplausible(double pitch, double roll, const char* what) const
{
    if (isPlausible(pitch, roll))
        return false;
    const bool finite = std::isfinite(pitch) && std::isfinite(roll);
    m_log.error(std::string(what) + (finite ? " refused: beyond half a turn" : " refused: not finite"));
    return true;
}

void CalibrationStore::selectDevice(const std::optional<std::string>& name)
{
    const std::string key = name.value_or(unnamedDevice);
    if (m_device == key)
        return;
    m_device = key;
    if (m_entries.contains(key) && m_lastDevice != key) {
        m_lastDevice = key;
        m_defaults.set(lastDeviceKey, key);
    }
    republish();
}

void CalibrationStore::save(const HeadAttitude& attitude)
{
    if (refuseImplausible(attitude.pitch, attitude.roll, "calibration"))
        return;
    const std::string key = currentKey();
    m_entries[key] = Entry{attitude.pitch, attitude.roll, platform::RunLoop::main().now(), false};
    m_lastDevice = key;
    persist();
    m_lastChangeWasLearned = false;
    republish();
    m_manualCalibration.send(attitude);
    // Pose values stay out of the log text.
    m_log.info("calibrated pitch=<private>");
}

void CalibrationStore::learn(double pitch, double roll)
{
    if (refuseImplausible(pitch, roll, "learned baseline"))
        return;
    const std::string key = currentKey();
    const auto old = m_entries.find(key);
    const bool hadEntry = old != m_entries.end();
    // A learned update of a manual or carried-over entry stays marked as not learned.
    const bool learned = !hadEntry || old->second.learned.value_or(false);
    m_entries[key] = Entry{pitch, roll, platform::RunLoop::main().now(), learned};
    m_lastDevice = key;
    persist();
    m_lastChangeWasLearned = hadEntry;
    republish();
}

void CalibrationStore::forget()
{
    m_entries.clear();
    m_lastDevice.reset();
    persist();
    m_lastChangeWasLearned = false;
    republish();
    m_forgotten.send(platform::Unit{});
}

} // namespace nulva
