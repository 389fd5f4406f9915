#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

using Data = std::vector<std::uint8_t>;
using StringList = std::vector<std::string>;

// A typed key-value store like Foundation's user defaults. Each read is typed:
// absent and present-with-another-type both give nullopt, and object()/contains()
// tell them apart. A file-backed store persists every change atomically: at once, or once per
// burst when its writes are coalesced.
class UserDefaults {
public:
    using Value = std::variant<bool, std::int64_t, double, std::string, Date, Data, StringList>;

    // In memory only.
    UserDefaults();
    // Backed by a JSON file. A damaged file (not JSON, not an object, nested deeper than 64, not
    // a regular file or larger than maxFileBytes) is set aside as "<file>.<stamp>.corrupt" (three
    // are kept), logged, and the store starts empty. A value that cannot be decoded (a null, an
    // unknown object, a number out of range) is refused alone, logged: the file as stored is
    // copied aside under the same name and the other values are written back. A file that cannot
    // be set or copied aside is not written over.
    explicit UserDefaults(std::filesystem::path file);
    // Writes a change not yet written.
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;
    // Takes other's file and values; what either had not yet written is written first, and
    // the store writes each change at once until told to coalesce again.
    UserDefaults& operator=(UserDefaults&& other);

    // The file is never larger: a value that would make it so is not stored.
    static constexpr std::size_t maxFileBytes = 8 * 1024 * 1024;

    // The process-wide store: $XDG_CONFIG_HOME/studio.quorvale.Nulva/defaults.json,
    // unless a test installed another one with setStandard.
    static UserDefaults& standard();
    static UserDefaults* setStandard(UserDefaults* defaults);

    bool contains(const std::string& key) const;
    std::optional<Value> object(const std::string& key) const;

    std::optional<bool> boolValue(const std::string& key) const;
    // Integers only (a double is another type).
    std::optional<std::int64_t> integer(const std::string& key) const;
    // Doubles and integers (both are numbers).
    std::optional<double> doubleValue(const std::string& key) const;
    std::optional<std::string> string(const std::string& key) const;
    std::optional<Date> date(const std::string& key) const;
    std::optional<Data> data(const std::string& key) const;
    std::optional<StringList> stringList(const std::string& key) const;

    void set(const std::string& key, Value value);
    void set(const std::string& key, const char* value) { set(key, Value(std::string(value))); }
    // Numbers and flags keep their kind: set(k, 0.5) stores a double, set(k, true) a bool.
    template<typename Number>
        requires std::is_arithmetic_v<Number>
    void set(const std::string& key, Number value)
    {
        if constexpr (std::is_same_v<Number, bool>)
            set(key, Value(value));
        else if constexpr (std::is_integral_v<Number>)
            set(key, Value(static_cast<std::int64_t>(value)));
        else
            set(key, Value(static_cast<double>(value)));
    }
    void remove(const std::string& key);

    std::vector<std::string> keys() const;
    const std::filesystem::path& file() const { return m_file; }

    // Whether the last write to the file succeeded (in-memory stores: always true).
    bool lastWriteSucceeded() const { return m_lastWriteOk; }

    // From now on a change is in memory at once and the file follows once per burst: within
    // `within` seconds of the burst's first change, timed on loop. A kill loses at most the
    // changes of that last stretch. Main thread only; stopCoalescing before loop goes.
    void coalesceWrites(RunLoop& loop, double within = 1.0);
    // Writes the changes not yet written, then each change at once again.
    void stopCoalescing();
    // Writes the changes not yet written, now: before a quit, or an exit that skips the quit.
    void synchronize();

private:
    void load();
    void rewriteWithoutRefused(std::string stored, std::size_t refused);
    // Moves the file aside, or copies m_heldCopy there when it is set.
    FileResult setAside();
    // The file's text for values.
    static std::string encodeFile(const std::map<std::string, Value>& values);
    void persist();
    // Writes bytes now, or once the burst is over.
    void store(std::string bytes);
    void write(const std::string& bytes);
    void noteWrite(const FileResult& result);

    std::filesystem::path m_file;
    std::map<std::string, Value> m_values;
    bool m_lastWriteOk = true;
    // Writes failed in a row; the first, every tenfold and the recovery are logged.
    std::size_t m_failedWrites = 0;
    // Why the file that could not be set aside was refused, whole or some of its values; it
    // holds every write back.
    std::optional<std::string> m_heldReason;
    // The file as read when only some of its values were refused: it is copied aside, not moved.
    std::optional<std::string> m_heldCopy;
    // Keys whose value was refused for the file's bound, logged once each.
    std::set<std::string> m_oversizeKeys;
    // Coalescing: the loop that times the writes, the file's text not yet written, its write.
    RunLoop* m_coalescingLoop = nullptr;
    double m_coalescingDelay = 0;
    std::optional<std::string> m_unwritten;
    TimerToken m_pendingWrite;
};

} // namespace platform
