#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Writes JSON into a caller's fixed buffer: no allocation, no locks, so a signal handler
// may use it. Commas are placed by the writer. Bytes that are not UTF-8 are written as
// U+FFFD, so the output is always valid JSON. Running out of room marks the writer failed.
class SafeJsonWriter {
public:
    SafeJsonWriter(char* buffer, std::size_t capacity);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The key of the next member.
    void key(const char* text, std::size_t size);
    void key(const char* text);
    void string(const char* text, std::size_t size);
    void string(const char* text);
    void integer(std::int64_t value);
    void unsignedInteger(std::uint64_t value);

    bool ok() const { return !m_failed && m_depth == 0; }
    const char* data() const { return m_buffer; }
    std::size_t size() const { return m_size; }

private:
    static constexpr int maxDepth = 16;

    void separate();
    void put(char c);
    void put(const char* text, std::size_t size);
    void open(char c);
    void close(char c);

    char* m_buffer;
    std::size_t m_capacity;
    std::size_t m_size = 0;
    bool m_failed = false;
    int m_depth = 0;
    bool m_hasItem[maxDepth] = {};
    bool m_afterKey = false;
};

} // namespace platform
