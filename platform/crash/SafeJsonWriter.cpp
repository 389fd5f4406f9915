/*
 * Builds JSON text piece by piece in the caller's buffer, keeping a small stack of flags that
 * tells whether each open level already has an item. Every value and key passes through separate()
 * first, which decides on the comma, and then through put(), which checks the room. Failure is
 * sticky: later calls may still add bytes, so the text is usable only when ok() holds, which also
 * needs every object and array to be closed.
 */
#include "platform/crash/SafeJsonWriter.h"

#include "platform/crash/SignalSafe.h"
#include "platform/foundation/Text.h"

namespace platform {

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
    // m_size never passes m_capacity, so the subtraction can't wrap. A piece is written whole or
    // not at all.
    if (size > m_capacity - m_size) {
        m_failed = true;
        return;
    }
    for (std::size_t i = 0; i < size; ++i)
        m_buffer[m_size++] = text[i];
}

void SafeJsonWriter::separate()
{
    // A value right after its key takes no comma. In {"a":1,"b":2} the value 1 clears the flag and
    // the key "b" then finds the level's item flag set and writes the comma.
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
    // Must run before the push, because the comma belongs to the enclosing level. Sixteen nested
    // levels fit; a seventeenth marks the writer failed.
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
    // Guards the index into the flag stack against an unmatched end. The kind of bracket isn't
    // compared with the one that opened the level, so callers must pair them.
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
    // string() does the separation for the key; the flag is set only afterwards, or the key itself
    // would use it up.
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
            // A length of 0 marks a malformed sequence: one byte is replaced and decoding resumes
            // at the next, so a single bad byte grows to six characters.
            const std::size_t length = decodeUtf8(std::string_view(text, size), i).length;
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
    // A null pointer measures as length 0 and so writes an empty string.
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
