#include "platform/foundation/JsonDepth.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include <locale.h>

#include "platform/foundation/StringFormat.h"

namespace platform {

namespace {

using Json = nlohmann::json;

// What stands for an overflowing number: a binary value, which no JSON text can give.
constexpr std::uint8_t overflowSubtype = 0x4f;

bool isNumberStart(char c)
{
    return c == '-' || (c >= '0' && c <= '9');
}

bool isNumberPart(char c)
{
    return isNumberStart(c) || c == '.' || c == 'e' || c == 'E' || c == '+';
}

// Whether a number token, read whole, is too large for a double. Only a token with an exponent
// or more digits than a double's range can be; the rest are never converted here.
bool overflows(std::string_view token)
{
    constexpr std::size_t digitsOfLargestDouble = 309;
    if (token.find_first_of("eE") == std::string_view::npos && token.size() < digitsOfLargestDouble)
        return false;
    // JSON's decimal point, whatever the process's locale.
    static const locale_t cLocale = ::newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    if (!cLocale)
        return false;
    const std::string text(token);
    char* stop = nullptr;
    const double value = ::strtod_l(text.c_str(), &stop, cLocale);
    return stop == text.c_str() + text.size() && std::isinf(value);
}

// One pass over the text outside strings: the deepest nesting, and the numbers a double cannot
// hold, each told by how many null literals come before it once it is written as null.
struct Scan {
    bool tooDeep = false;
    std::vector<std::pair<std::size_t, std::size_t>> overflows;
    std::vector<std::size_t> overflowNulls;
};

Scan scan(std::string_view text, std::size_t limit)
{
    Scan result;
    std::size_t depth = 0;
    std::size_t nulls = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            ++i;
            continue;
        }
        if (isNumberStart(c)) {
            std::size_t end = i + 1;
            while (end < text.size() && isNumberPart(text[end]))
                ++end;
            if (overflows(text.substr(i, end - i))) {
                result.overflows.emplace_back(i, end);
                result.overflowNulls.push_back(nulls++);
            }
            i = end;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == 'n') {
            // Outside strings only a null literal starts so; text where another does is refused.
            ++nulls;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                result.tooDeep = true;
                return result;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
        ++i;
    }
    return result;
}

// Builds the document as nlohmann's own parser would, but skips the members the reader does not
// want as it reads them, and puts the overflow marker where the scan found an overflow.
class Builder {
public:
    Builder(const JsonSkip& skip, const std::vector<std::size_t>& overflowNulls, std::size_t maxDepth)
        : m_skip(skip)
        , m_overflowNulls(overflowNulls)
        , m_maxDepth(maxDepth)
    {
    }

    Json root;
    bool tooDeep = false;

    bool null()
    {
        const std::size_t ordinal = m_nulls++;
        if (m_nextOverflow < m_overflowNulls.size() && m_overflowNulls[m_nextOverflow] == ordinal) {
            ++m_nextOverflow;
            return value(Json::binary({}, overflowSubtype));
        }
        return value(nullptr);
    }
    bool boolean(bool v) { return value(v); }
    bool number_integer(Json::number_integer_t v) { return value(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(v); }
    bool number_float(Json::number_float_t v, const std::string&) { return value(v); }
    bool string(std::string& v) { return value(std::move(v)); }
    bool binary(Json::binary_t& v) { return value(std::move(v)); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& name)
    {
        if (m_skipDepth > 0)
            return true;
        m_keys.back() = std::move(name);
        if (m_skip && m_skip(m_keys))
            m_skipNext = true;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    template<typename Value>
    bool value(Value&& v)
    {
        if (m_skipDepth > 0)
            return true;
        if (m_skipNext) {
            m_skipNext = false;
            return true;
        }
        place(Json(std::forward<Value>(v)));
        return true;
    }

    bool open(Json container)
    {
        // Skipped parts count too: the scan has refused deeper text, this keeps the promise
        // for text the scan and the parser see differently.
        if (m_open.size() + m_skipDepth >= m_maxDepth) {
            tooDeep = true;
            return false;
        }
        if (m_skipDepth > 0 || m_skipNext) {
            m_skipNext = false;
            ++m_skipDepth;
            return true;
        }
        m_open.push_back(place(std::move(container)));
        m_keys.emplace_back();
        m_items.push_back(0);
        return true;
    }

    bool close()
    {
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        m_open.pop_back();
        m_keys.pop_back();
        m_items.pop_back();
        return true;
    }

    // The containers being filled stay put: a parent takes no other child until this one closes.
    Json* place(Json v)
    {
        if (m_open.empty()) {
            root = std::move(v);
            return &root;
        }
        Json& parent = *m_open.back();
        if (parent.is_array()) {
            // An item's key is its index, for a skip below it.
            if (m_skip)
                m_keys.back() = std::to_string(m_items.back());
            ++m_items.back();
            parent.push_back(std::move(v));
            return &parent.back();
        }
        return &(parent[m_keys.back()] = std::move(v));
    }

    const JsonSkip& m_skip;
    const std::vector<std::size_t>& m_overflowNulls;
    std::size_t m_maxDepth;
    std::size_t m_nulls = 0;
    std::size_t m_nextOverflow = 0;
    std::vector<Json*> m_open;
    // Per open container: the key of the member being read (an array's: the item's index).
    std::vector<std::string> m_keys;
    // Per open container: the items placed so far.
    std::vector<std::size_t> m_items;
    std::size_t m_skipDepth = 0;
    bool m_skipNext = false;
};

template<typename Document>
bool isWritable(const Document& value, std::string& why)
{
    switch (value.type()) {
    case nlohmann::detail::value_t::number_float:
        if (!std::isfinite(value.template get<double>())) {
            why = "number not finite";
            return false;
        }
        return true;
    case nlohmann::detail::value_t::binary:
    case nlohmann::detail::value_t::discarded:
        why = value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == overflowSubtype
            ? "number out of range"
            : "value not JSON";
        return false;
    case nlohmann::detail::value_t::array:
    case nlohmann::detail::value_t::object:
        for (const auto& item : value) {
            if (!isWritable(item, why))
                return false;
        }
        return true;
    default:
        return true;
    }
}

template<typename Document>
std::optional<std::string> write(const Document& value, JsonLayout layout, InvalidUtf8 invalid, std::string* error)
{
    std::string why;
    if (isWritable(value, why)) {
        try {
            const auto handler = invalid == InvalidUtf8::replace ? Document::error_handler_t::replace
                                                                  : Document::error_handler_t::strict;
            if (layout == JsonLayout::indented)
                return value.dump(4, ' ', false, handler) + "\n";
            return value.dump(-1, ' ', false, handler);
        } catch (const nlohmann::json::exception&) {
            why = "text not UTF-8";
        }
    }
    if (error)
        *error = std::move(why);
    return std::nullopt;
}

} // namespace

bool jsonNestsWithin(std::string_view text, std::size_t limit)
{
    return !scan(text, limit).tooDeep;
}

JsonParse parseJsonDocument(std::string_view text, const JsonBounds& bounds, const JsonSkip& skip)
{
    JsonParse result{Json(Json::value_t::discarded), JsonParse::Refusal::none, {}};
    if (text.size() > bounds.maxBytes) {
        result.refusal = JsonParse::Refusal::tooLarge;
        result.error = strprintf("larger than %zu bytes", bounds.maxBytes);
        return result;
    }
    const Scan found = scan(text, bounds.maxDepth);
    if (found.tooDeep) {
        result.refusal = JsonParse::Refusal::tooDeep;
        result.error = strprintf("nested deeper than %zu", bounds.maxDepth);
        return result;
    }
    // The library refuses the whole document at a number too large for a double: such a number
    // is parsed as null and the builder puts the marker in its place.
    std::string rewritten;
    if (!found.overflows.empty()) {
        std::size_t from = 0;
        for (const auto& [begin, end] : found.overflows) {
            rewritten.append(text.substr(from, begin - from));
            rewritten += "null";
            from = end;
        }
        rewritten.append(text.substr(from));
        text = rewritten;
    }
    Builder builder(skip, found.overflowNulls, bounds.maxDepth);
    if (!Json::sax_parse(text, &builder)) {
        result.refusal = builder.tooDeep ? JsonParse::Refusal::tooDeep : JsonParse::Refusal::notJson;
        result.error = builder.tooDeep ? strprintf("nested deeper than %zu", bounds.maxDepth) : "not valid JSON";
        return result;
    }
    result.value = std::move(builder.root);
    return result;
}

nlohmann::json parseJson(std::string_view text, const JsonBounds& bounds)
{
    return parseJsonDocument(text, bounds).value;
}

bool isJsonOverflow(const nlohmann::json& value)
{
    return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == overflowSubtype;
}

std::optional<std::string> writeJson(const nlohmann::json& value, JsonLayout layout, InvalidUtf8 invalid,
                                     std::string* error)
{
    return write(value, layout, invalid, error);
}

std::optional<std::string> writeJson(const nlohmann::ordered_json& value, JsonLayout layout, InvalidUtf8 invalid,
                                     std::string* error)
{
    return write(value, layout, invalid, error);
}

} // namespace platform
