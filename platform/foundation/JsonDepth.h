#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

// Every JSON document is read through parseJsonDocument and written through writeJson: one set
// of bounds, one answer to a number too large for a double, one rule on what is never written.

// No document of ours nests deeper. A parser that follows a deeper one builds a few dozen bytes
// a level (a 3 MB file of brackets left 154 MB behind) and may recurse as deep.
inline constexpr std::size_t maxJsonDepth = 64;
// Larger than any document of ours; a reader with a tighter bound passes its own.
inline constexpr std::size_t maxJsonBytes = 16 * 1024 * 1024;

struct JsonBounds {
    std::size_t maxBytes = maxJsonBytes;
    std::size_t maxDepth = maxJsonDepth;
};

// Whether the arrays and objects of text nest at most limit deep, told from the brackets outside
// strings without building anything. Text that is not JSON may pass; the parse after it refuses it.
bool jsonNestsWithin(std::string_view text, std::size_t limit = maxJsonDepth);

struct JsonParse {
    enum class Refusal {
        none,
        tooLarge,
        tooDeep,
        notJson,
    };
    // Discarded when the text is refused.
    nlohmann::json value;
    Refusal refusal = Refusal::none;
    // Why, for a log line: "larger than N bytes", "nested deeper than N", "not valid JSON".
    std::string error;

    explicit operator bool() const { return refusal == Refusal::none; }
};

// Gets the keys of an object member, outermost first (an array item's key is its index), and
// says whether to skip it: a skipped member is parsed but never built.
using JsonSkip = std::function<bool(const std::vector<std::string>& keys)>;

// The one JSON parser. A document past the bounds is refused before any of it is built. A number
// too large for a double (1e999) does not cost the document: it is read as a value that is no
// number (see isJsonOverflow), so the reader that wanted a number refuses that value, by its own
// rule on what that costs.
JsonParse parseJsonDocument(std::string_view text, const JsonBounds& bounds = {}, const JsonSkip& skip = {});
// The value alone: discarded when refused.
nlohmann::json parseJson(std::string_view text, const JsonBounds& bounds = {});

// Whether value stands for a number the document held that a double cannot.
bool isJsonOverflow(const nlohmann::json& value);

enum class JsonLayout {
    // One line, no spaces.
    compact,
    // Four spaces a level and a final newline: for files people may read.
    indented,
};
enum class InvalidUtf8 {
    refuse,
    // U+FFFD in place of each bad sequence: for names from elsewhere that must not cost the rest.
    replace,
};

// The one JSON writer. Objects come out in the order of their type (nlohmann::json sorts the
// keys). Refuses (nullopt, with the reason in error) a number that is not finite, which JSON
// cannot hold and the library would write as null, a value that stands for no JSON (an overflow
// read back, binary), and, unless replaced, text that is not UTF-8.
std::optional<std::string> writeJson(const nlohmann::json& value, JsonLayout layout = JsonLayout::compact,
                                     InvalidUtf8 invalid = InvalidUtf8::refuse, std::string* error = nullptr);
std::optional<std::string> writeJson(const nlohmann::ordered_json& value, JsonLayout layout = JsonLayout::compact,
                                     InvalidUtf8 invalid = InvalidUtf8::refuse, std::string* error = nullptr);

} // namespace platform
