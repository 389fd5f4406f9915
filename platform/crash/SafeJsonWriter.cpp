#include "platform/crash/SafeJsonWriter.h"

#include "platform/crash/SignalSafe.h"

namespace platform {

namespace {

// Length of the well-formed UTF-8 sequence at text[0], or 0.
std::size_t sequenceLength(const unsigned char* text, std::size_t left)
{
    const unsigned char lead = text[0];
    std::size_t length = 0;
    std::uint32_t c = 0;
    std::uint32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (length > left)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (text[i] & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

SafeJsonWriter::SafeJsonWriter(char* buffer, std::size_t capacity)
    : m_buffer(buffer)
    , m_capacity(capacity)
{
}

void SafeJsonWriter::put(char c)
{
    if (m_size >= m_capacity) {
        m_failed = true;
        return;
    }
    m_buffer[m_size++] = c;
}

void SafeJsonWriter::put(const char* text, std::size_t size)
{
    if (size > m_capacity - m_size) {
        m_failed = true;
        return;
    }
    for (std::size_t i = 0; i < size; ++i)
        m_buffer[m_size++] = text[i];
}

void SafeJsonWriter::separate()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_depth > 0) {
        if (m_hasItem[m_depth - 1])
            put(',');
        m_hasItem[m_depth - 1] = true;
    }
}

void SafeJsonWriter::open(char c)
{
    separate();
    if (m_depth >= maxDepth) {
        m_failed = true;
        return;
    }
    put(c);
    m_hasItem[m_depth++] = false;
}

void SafeJsonWriter::close(char c)
{
    if (m_depth == 0) {
        m_failed = true;
        return;
    }
    --m_depth;
    put(c);
}

void SafeJsonWriter::beginObject()
{
    open('{');
}

void SafeJsonWriter::endObject()
{
    close('}');
}

void SafeJsonWriter::beginArray()
{
    open('[');
}

void SafeJsonWriter::endArray()
{
    close(']');
}

void SafeJsonWriter::key(const char* text, std::size_t size)
{
    string(text, size);
    put(':');
    m_afterKey = true;
}

void SafeJsonWriter::key(const char* text)
{
    key(text, SignalSafe::length(text));
}

void SafeJsonWriter::string(const char* text, std::size_t size)
{
    separate();
    static constexpr char hex[] = "0123456789abcdef";
    put('"');
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < size) {
        const unsigned char c = bytes[i];
        if (c >= 0x80) {
            const std::size_t length = sequenceLength(bytes + i, size - i);
            if (length == 0) {
                put("\\ufffd", 6);
                ++i;
            } else {
                put(text + i, length);
                i += length;
            }
            continue;
        }
        switch (c) {
        case '"':
            put("\\\"", 2);
            break;
        case '\\':
            put("\\\\", 2);
            break;
        case '\n':
            put("\\n", 2);
            break;
        case '\r':
            put("\\r", 2);
            break;
        case '\t':
            put("\\t", 2);
            break;
        default:
            if (c < 0x20) {
                const char escape[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                put(escape, 6);
            } else {
                put(char(c));
            }
        }
        ++i;
    }
    put('"');
}

void SafeJsonWriter::string(const char* text)
{
    string(text, SignalSafe::length(text));
}

void SafeJsonWriter::integer(std::int64_t value)
{
    separate();
    char digits[24];
    put(digits, SignalSafe::formatSigned(digits, sizeof digits, value));
}

void SafeJsonWriter::unsignedInteger(std::uint64_t value)
{
    separate();
    char digits[24];
    put(digits, SignalSafe::formatUnsigned(digits, sizeof digits, value));
}

} // namespace platform
