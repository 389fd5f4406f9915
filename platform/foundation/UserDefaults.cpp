/*
 * Keeps typed values in a map and mirrors the whole map to a JSON file. Reads answer from memory
 * alone; set and remove change the map, encode all of it and hand the text to store, which passes
 * it to write at once or when a timer fires. load runs at construction and sends a damaged file
 * through setAside. m_heldReason ties the two sides together: while it is set, the file on disk
 * has not been saved elsewhere, and write must get setAside to succeed before it may replace that
 * file. An empty m_file means a store in memory only.
 */
#include "platform/foundation/UserDefaults.h"

#include <cerrno>
#include <cmath>
#include <limits>
#include <memory>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/JsonDepth.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SetAside.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Xdg.h"

namespace platform {

namespace {

using nlohmann::json;

// Built at first use, so a store made during static initialisation finds its logger ready.
const Logger& defaultsLogger()
{
    static const Logger logger("studio.quorvale.Nulva", "app");
    return logger;
}

constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(const Data& data)
{
    std::string out;
    // Every started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        const std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += base64Alphabet[(n >> 18) & 63];
        out += base64Alphabet[(n >> 12) & 63];
        out += base64Alphabet[(n >> 6) & 63];
        out += base64Alphabet[n & 63];
    }
    const std::size_t rest = data.size() - i;
    // One byte left over fills two digits, the second padded with zero bits: 0x4D gives 19 and 16,
    // written "TQ==".
    if (rest == 1) {
        const std::uint32_t n = data[i] << 16;
        out += base64Alphabet[(n >> 18) & 63];
        out += base64Alphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8);
        out += base64Alphabet[(n >> 18) & 63];
        out += base64Alphabet[(n >> 12) & 63];
        out += base64Alphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

int base64Digit(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Strict: padded, no whitespace, nothing after the padding.
std::optional<Data> base64Decode(const std::string& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    Data out;
    out.reserve(text.size() / 4 * 3);
    // Empty text skips the loop and gives empty Data, not nullopt, so an empty blob survives a
    // round trip.
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int digits[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding may stand only in the last two places of the last group. It counts as digit
            // 0, and the count decides below how many bytes are real: "TQ==" gives n = 0x4D0000
            // with padding 2, so only 0x4D is kept.
            if (c == '=' && last && k >= 2) {
                digits[k] = 0;
                ++padding;
                continue;
            }
            // A digit after padding, as in "TQ=A", is refused.
            if (padding > 0)
                return std::nullopt;
            digits[k] = base64Digit(c);
            if (digits[k] < 0)
                return std::nullopt;
        }
        const std::uint32_t n = (digits[0] << 18) | (digits[1] << 12) | (digits[2] << 6) | digits[3];
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (padding < 2)
            out.push_back(static_cast<std::uint8_t>((n >> 8) & 0xff));
        if (padding < 1)
            out.push_back(static_cast<std::uint8_t>(n & 0xff));
    }
    return out;
}

// JSON has no type of its own for a date or for bytes, so each becomes an object with one tagged
// key, which decode looks for. The other alternatives map straight to JSON types.
json encode(const UserDefaults::Value& value)
{
    struct Encoder {
        json operator()(bool v) const { return v; }
        json operator()(std::int64_t v) const { return v; }
        // A double with a whole value is dumped as 1.0, not 1, so it comes back as a double and
        // not as an integer.
        json operator()(double v) const { return v; }
        json operator()(const std::string& v) const { return v; }
        json operator()(Date v) const { return json{{"$date", v.timeIntervalSince1970()}}; }
        json operator()(const Data& v) const { return json{{"$data", base64Encode(v)}}; }
        json operator()(const StringList& v) const { return v; }
    };
    return std::visit(Encoder{}, value);
}

std::optional<UserDefaults::Value> decode(const json& value)
{
    switch (value.type()) {
    case json::value_t::boolean:
        return UserDefaults::Value(value.get<bool>());
    case json::value_t::number_integer:
        return UserDefaults::Value(value.get<std::int64_t>());
    // The parser gives integers without a minus sign this type, so ordinary positive numbers
    // arrive here. They are stored signed: 9223372036854775807 still fits, one more is refused.
    case json::value_t::number_unsigned: {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return UserDefaults::Value(static_cast<std::int64_t>(n));
    }
    case json::value_t::number_float:
        return UserDefaults::Value(value.get<double>());
    case json::value_t::string:
        return UserDefaults::Value(value.get<std::string>());
    // Lists hold strings only, and one item of another type refuses the whole list rather than
    // dropping the item. An empty array is an empty list.
    case json::value_t::array: {
        StringList list;
        for (const auto& item : value) {
            if (!item.is_string())
                return std::nullopt;
            list.push_back(item.get<std::string>());
        }
        return UserDefaults::Value(std::move(list));
    }
    case json::value_t::object: {
        // A tagged value has exactly one key; with a second one beside "$date" or "$data" the
        // object is refused, as nothing here could keep the extra key.
        if (value.size() != 1)
            return std::nullopt;
        if (auto it = value.find("$date"); it != value.end()) {
            if (!it->is_number())
                return std::nullopt;
            const double seconds = it->get<double>();
            if (!std::isfinite(seconds))
                return std::nullopt;
            return UserDefaults::Value(Date(seconds));
        }
        if (auto it = value.find("$data"); it != value.end()) {
            if (!it->is_string())
                return std::nullopt;
            auto data = base64Decode(it->get<std::string>());
            if (!data)
                return std::nullopt;
            return UserDefaults::Value(std::move(*data));
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Why decode refused value, for a log line.
const char* refusal(const json& value)
{
    // An unsigned number is refused only beyond the largest signed one.
    if (isJsonOverflow(value) || value.is_number_unsigned())
        return "number out of range";
    return "value of unknown shape";
}

// A file of a million refused values must not make a million lines: the first are named, the
// rest counted.
constexpr std::size_t refusalsNamed = 10;

// The values of root that decode; each one refused is counted and logged.
std::map<std::string, UserDefaults::Value> decodable(const json& root, std::size_t& refused)
{
    std::map<std::string, UserDefaults::Value> values;
    for (const auto& [key, item] : root.items()) {
        if (auto value = decode(item)) {
            values.emplace(key, std::move(*value));
            continue;
        }
        // refused goes on counting after the naming stops: 25 refusals log ten keys and then "15
        // more". The caller also uses the count to see whether the file needs rewriting.
        if (++refused <= refusalsNamed)
            defaultsLogger().error("defaults value refused for " + quotedForLog(key, 80) + ": " + refusal(item));
    }
    if (refused > refusalsNamed)
        defaultsLogger().error(strprintf("defaults values refused: %zu more", refused - refusalsNamed));
    return values;
}

bool isFinite(const UserDefaults::Value& value)
{
    if (const auto* d = std::get_if<double>(&value))
        return std::isfinite(*d);
    if (const auto* date = std::get_if<Date>(&value))
        return std::isfinite(date->timeIntervalSince1970());
    return true;
}

// Returns a reference to the pointer itself, so that setStandard can swap it and standard can read
// it.
UserDefaults*& installedStandard()
{
    static UserDefaults* defaults = nullptr;
    return defaults;
}

} // namespace

UserDefaults::UserDefaults() = default;

UserDefaults::UserDefaults(std::filesystem::path file)
    : m_file(std::move(file))
{
    load();
}

UserDefaults::~UserDefaults()
{
    synchronize();
}

// Both stores write what they have pending while each still has its own m_file; after the exchange
// that text would go to the wrong path. The timer's callback captures this, so it cannot move
// along with the values. other is left as an empty store in memory only.
UserDefaults& UserDefaults::operator=(UserDefaults&& other)
{
    if (this == &other)
        return *this;
    // A pending write is bound to its store: none may outlive the move.
    stopCoalescing();
    other.stopCoalescing();
    m_file = std::exchange(other.m_file, {});
    m_values = std::exchange(other.m_values, {});
    m_lastWriteOk = std::exchange(other.m_lastWriteOk, true);
    m_failedWrites = std::exchange(other.m_failedWrites, 0);
    m_heldReason = std::exchange(other.m_heldReason, std::nullopt);
    m_heldCopy = std::exchange(other.m_heldCopy, std::nullopt);
    m_oversizeKeys = std::exchange(other.m_oversizeKeys, {});
    return *this;
}

UserDefaults& UserDefaults::standard()
{
    // The installed store is looked at first, so one set before the first call keeps the real file
    // from being opened at all.
    if (UserDefaults* installed = installedStandard())
        return *installed;
    static std::unique_ptr<UserDefaults> fileBacked;
    if (!fileBacked)
        fileBacked = std::make_unique<UserDefaults>(xdg::configHome() / "studio.quorvale.Nulva" / "defaults.json");
    return *fileBacked;
}

// Returns the store installed before, or null, so the caller can put it back. Null makes
// standard() use the file-backed store again. The pointer is not owned: the store must outlive its
// time as the standard one.
UserDefaults* UserDefaults::setStandard(UserDefaults* defaults)
{
    return std::exchange(installedStandard(), defaults);
}

bool UserDefaults::contains(const std::string& key) const
{
    return m_values.count(key) > 0;
}

std::optional<UserDefaults::Value> UserDefaults::object(const std::string& key) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

namespace {

// No conversion between types: a key that holds another type gives nullopt, just like an absent
// key.
template<typename T>
std::optional<T> typed(const std::map<std::string, UserDefaults::Value>& values, const std::string& key)
{
    const auto it = values.find(key);
    if (it == values.end())
        return std::nullopt;
    if (const T* value = std::get_if<T>(&it->second))
        return *value;
    return std::nullopt;
}

} // namespace

std::optional<bool> UserDefaults::boolValue(const std::string& key) const
{
    return typed<bool>(m_values, key);
}

std::optional<std::int64_t> UserDefaults::integer(const std::string& key) const
{
    return typed<std::int64_t>(m_values, key);
}

// A whole number in the file, such as 3, is decoded as an integer, so a reader that wants a double
// must accept it too. Beyond 2^53 the conversion may round.
std::optional<double> UserDefaults::doubleValue(const std::string& key) const
{
    if (auto value = typed<double>(m_values, key))
        return value;
    if (auto value = typed<std::int64_t>(m_values, key))
        return static_cast<double>(*value);
    return std::nullopt;
}

std::optional<std::string> UserDefaults::string(const std::string& key) const
{
    return typed<std::string>(m_values, key);
}

std::optional<Date> UserDefaults::date(const std::string& key) const
{
    return typed<Date>(m_values, key);
}

std::optional<Data> UserDefaults::data(const std::string& key) const
{
    return typed<Data>(m_values, key);
}

std::optional<StringList> UserDefaults::stringList(const std::string& key) const
{
    return typed<StringList>(m_values, key);
}

void UserDefaults::set(const std::string& key, Value value)
{
    // JSON has no NaN or infinity: writing one would damage the whole file.
    if (!isFinite(value)) {
        defaultsLogger().error("defaults value refused, not a finite number: " + key);
        return;
    }
    // With no file there is nothing to encode, and the size bound does not apply.
    if (m_file.empty()) {
        m_values[key] = std::move(value);
        return;
    }
    // The new value goes into the map before its size is known, because only the encoded whole
    // tells whether the file stays within the bound. The old value is moved out first, so that a
    // refusal can restore it and memory still matches what was last stored.
    const auto it = m_values.find(key);
    std::optional<Value> old = it == m_values.end() ? std::nullopt : std::optional<Value>(std::move(it->second));
    m_values[key] = std::move(value);
    const std::string bytes = encodeFile(m_values);
    if (bytes.size() > maxFileBytes) {
        if (old)
            m_values[key] = std::move(*old);
        else
            m_values.erase(key);
        // Stored, it would make the file one that the next start sets aside as damaged.
        if (m_oversizeKeys.insert(key).second)
            defaultsLogger().error(strprintf("defaults value refused for %s: the file would pass %zu bytes",
                                     quotedForLog(key, 80).c_str(), maxFileBytes));
        return;
    }
    store(bytes);
}

void UserDefaults::remove(const std::string& key)
{
    m_values.erase(key);
    persist();
}

// The keys come in the sorted order of the map, not in the order they were set.
std::vector<std::string> UserDefaults::keys() const
{
    std::vector<std::string> result;
    result.reserve(m_values.size());
    for (const auto& [key, value] : m_values)
        result.push_back(key);
    return result;
}

// Three outcomes: no file leaves the store empty and creates nothing; a file unusable as a whole
// is moved aside and the store starts empty; a file with some bad values keeps the good ones. If
// the move fails, m_heldReason stays set and write tries again later.
void UserDefaults::load()
{
    ReadResult read = readRegularFile(m_file, maxFileBytes);
    // Below a file where a folder should be there is no file either.
    if (read.notFound || read.errorNumber == ENOTDIR)
        return;

    std::string reason;
    const JsonParse parsed = read.ok ? parseJsonDocument(read.bytes, {maxFileBytes, maxJsonDepth}) : JsonParse{};
    if (!read.ok) {
        reason = read.error;
    } else if (!parsed) {
        reason = parsed.error;
    } else if (!parsed.value.is_object()) {
        reason = "top level is not an object";
    } else {
        // One value of an odd shape cost the whole file, and onboarding ran again: it costs
        // that value alone.
        std::size_t refused = 0;
        // The values are in place before the rewrite, which encodes m_values. A file with nothing
        // refused is not written at load.
        m_values = decodable(parsed.value, refused);
        if (refused > 0)
            rewriteWithoutRefused(std::move(read.bytes), refused);
        return;
    }
    // Set before the call, since setAside logs it and clears it when it succeeds.
    m_heldReason = reason;
    const FileResult asideResult = setAside();
    if (!asideResult)
        defaultsLogger().error("defaults file unreadable and not set aside, so not written over: " + reason + ": "
                       + asideResult.error);
}

// The file as stored is copied aside first: until the rest is written over it, it stays whole.
void UserDefaults::rewriteWithoutRefused(std::string stored, std::size_t refused)
{
    m_heldReason = strprintf("%zu %s refused", refused, refused == 1 ? "value" : "values");
    // Its presence makes setAside copy instead of move, so the original stays in place if the
    // later write fails.
    m_heldCopy = std::move(stored);
    if (const FileResult asideResult = setAside(); !asideResult) {
        defaultsLogger().error("defaults file not copied aside, so not written over: " + *m_heldReason + ": "
                               + asideResult.error);
        return;
    }
    // Laid out as this store writes it, a compact file may pass the bound, and the next start
    // would set it aside whole: it stays as stored.
    if (std::string bytes = encodeFile(m_values); bytes.size() <= maxFileBytes)
        store(std::move(bytes));
}

// Under a name of its own: a file damaged twice keeps both copies.
FileResult UserDefaults::setAside()
{
    // The folder's names are gathered once, for choosing the new name and for finding surplus
    // copies below. An error while listing ends the loop with the names found so far and does not
    // stop the setting aside.
    const std::filesystem::path folder = m_file.parent_path();
    const std::string base = m_file.filename().string();
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());

    // A store can be opened before there is a main loop; the system clock gives the time then.
    const Date now = RunLoop::hasMain() ? RunLoop::main().now() : SystemClock().now();
    const std::string aside = setAside::newName(base, setAside::stamp(Calendar::current(), now), names);
    if (m_heldCopy) {
        // The bytes that were read, not the path opened again: what stands there now may be no
        // regular file.
        if (const FileResult copied = writeFileAtomically(folder / aside, *m_heldCopy); !copied)
            return copied;
        defaultsLogger().notice("defaults file copied aside as " + aside
                                + ", its other values kept: " + m_heldReason.value_or(""));
    } else {
        error.clear();
        std::filesystem::rename(m_file, folder / aside, error);
        // Success, not failure: the hold is lifted, and a waiting write may create the file anew.
        if (error == std::errc::no_such_file_or_directory) {
            // Gone meanwhile: nothing left to keep.
            m_heldReason.reset();
            return FileResult{};
        }
        if (error)
            return FileResult{false, error.message()};
        defaultsLogger().error("defaults file unreadable, set aside as " + aside + ": " + m_heldReason.value_or(""));
    }
    // Reached only when the bytes are safely under the new name. The failures above return with
    // both members still set, which keeps the file protected and lets the next write try again.
    m_heldReason.reset();
    m_heldCopy.reset();
    // The listing was made before this copy existed, so it is added by hand to be counted with the
    // others.
    names.push_back(aside);
    const auto modified = [&folder](const std::string& name) -> std::optional<std::filesystem::file_time_type> {
        std::error_code timeError;
        const auto time = std::filesystem::last_write_time(folder / name, timeError);
        if (timeError)
            return std::nullopt;
        return time;
    };
    // Clearing out old copies is a courtesy: a removal that fails is passed over, and the result
    // is still success, so it never holds a write back.
    for (const std::string& old : setAside::beyondKept(base, names, aside, modified)) {
        std::error_code removeError;
        if (std::filesystem::remove(folder / old, removeError))
            defaultsLogger().notice("oldest set-aside defaults file removed: " + old);
    }
    return FileResult{};
}

std::string UserDefaults::encodeFile(const std::map<std::string, Value>& values)
{
    // Must start as an object: a default json is null, and an empty store would be written as
    // "null", which load refuses because its top level is not an object. This way it becomes "{}".
    json root = json::object();
    for (const auto& [key, value] : values)
        root[key] = encode(value);
    // Text that is not UTF-8 is written with replacement characters rather than not at all.
    return root.dump(4, ' ', false, json::error_handler_t::replace) + "\n";
}

// For remove; set encodes the map itself because it needs the size before it stores.
void UserDefaults::persist()
{
    if (m_file.empty())
        return;
    store(encodeFile(m_values));
}

// Keeps only a pointer to loop. A write that is already timed keeps its time; the new delay counts
// from the next one posted.
void UserDefaults::coalesceWrites(RunLoop& loop, double within)
{
    m_coalescingLoop = &loop;
    m_coalescingDelay = within;
}

void UserDefaults::stopCoalescing()
{
    // First, while the timer may still be running: it is cancelled and its text written before the
    // loop is let go.
    synchronize();
    m_coalescingLoop = nullptr;
}

// Serves as the timer's callback as well as a direct call, and does nothing more when no text
// waits. Text whose write fails is not kept for another try, but the values remain in memory, and
// the next change encodes them all again.
void UserDefaults::synchronize()
{
    m_pendingWrite.cancel();
    if (!m_unwritten)
        return;
    const std::string bytes = std::move(*m_unwritten);
    m_unwritten.reset();
    write(bytes);
}

// A storm of changes (a caller on the bus pausing and resuming as fast as it can) rewrote and
// synced the whole file at each: the last text of a burst is the one written.
void UserDefaults::store(std::string bytes)
{
    if (!m_coalescingLoop) {
        write(bytes);
        return;
    }
    m_unwritten = std::move(bytes);
    // A running timer is left alone, not restarted, so steady changes cannot put the write off for
    // ever. With a delay of 1.0, changes at 0, 0.4 and 0.9 seconds give one write at about 1.0,
    // with the text of the third.
    if (!m_pendingWrite.isActive())
        m_pendingWrite = m_coalescingLoop->postAfter(m_coalescingDelay, [this] { synchronize(); });
}

void UserDefaults::write(const std::string& bytes)
{
    // The file that load could not save elsewhere is tried again at each write. Until that works,
    // the new bytes are dropped and counted as a failed write, while the values in memory stay as
    // changed.
    if (m_heldReason) {
        const std::string what =
            m_heldCopy ? "the file cannot be copied aside: " : "the unreadable file cannot be set aside: ";
        if (const FileResult asideResult = setAside(); !asideResult) {
            noteWrite(FileResult{false, what + asideResult.error});
            return;
        }
    }
    noteWrite(writeFileAtomically(m_file, bytes));
}

// A folder that stays read-only or full fails every change, many a minute: the log tells the
// first failure, a count at each tenfold and the recovery.
void UserDefaults::noteWrite(const FileResult& result)
{
    m_lastWriteOk = result.ok;
    if (result.ok) {
        if (m_failedWrites > 0)
            defaultsLogger().notice(strprintf("defaults file written again after %zu failed writes", m_failedWrites));
        m_failedWrites = 0;
        return;
    }
    ++m_failedWrites;
    std::size_t count = m_failedWrites;
    // Strips trailing zeros, so count ends as 1 only for powers of ten: 100 goes to 10 and then 1
    // and is logged, 20 stops at 2 and 15 stays 15, and both are silent.
    while (count % 10 == 0)
        count /= 10;
    if (m_failedWrites == 1)
        defaultsLogger().error("defaults file not written: " + result.error);
    else if (count == 1)
        defaultsLogger().error(strprintf("defaults file still not written: %zu writes failed, the last: %s", m_failedWrites,
                                 result.error.c_str()));
}

} // namespace platform
