/*
 * Formats numbers and UUIDs, measures strings and writes to a descriptor using just stack buffers,
 * system calls and one lock-free counter. The formatters share a scheme: digits are produced
 * lowest first into a local array, checked against the capacity and copied out reversed, so
 * nothing but a possible minus sign is written when the text doesn't fit. Random bytes come from
 * getrandom, then /dev/urandom, and last from a mix of clock, pid and counter.
 */
#include "platform/crash/SignalSafe.h"

#include <atomic>
#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace platform::SignalSafe {

namespace {

bool fillRandom(unsigned char* bytes, std::size_t count)
{
    std::size_t got = 0;
    while (got < count) {
        // GRND_NONBLOCK makes the call fail instead of waiting when the kernel's pool isn't ready
        // yet, which would hang a crashing process. Bytes already received are kept and the device
        // read below continues after them.
        const ssize_t n = ::getrandom(bytes + got, count - got, GRND_NONBLOCK);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        got += std::size_t(n);
    }
    if (got == count)
        return true;
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    while (got < count) {
        const ssize_t n = ::read(fd, bytes + got, count - got);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file counts as failure as well; without this test a read of 0 bytes would loop
        // forever.
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    return got == count;
}

} // namespace

void randomUUID(char out[37], bool upperCase)
{
    unsigned char bytes[16] = {};
    if (!fillRandom(bytes, sizeof bytes)) {
        // No entropy source at all: still unique within the process and across restarts.
        static std::atomic<std::uint64_t> counter{0};
        timespec ts{};
        ::clock_gettime(CLOCK_REALTIME, &ts);
        // The counter makes calls that see the same clock reading start from different values.
        std::uint64_t mix = std::uint64_t(ts.tv_sec) * 1000000007ull ^ std::uint64_t(ts.tv_nsec)
            ^ (std::uint64_t(::getpid()) << 32) ^ counter.fetch_add(1);
        // Xorshift steps spread the seed over all 16 bytes, taking the low byte after each round.
        for (int i = 0; i < 16; ++i) {
            mix ^= mix << 13;
            mix ^= mix >> 7;
            mix ^= mix << 17;
            bytes[i] = static_cast<unsigned char>(mix);
        }
    }
    // Sets the version and variant bits: 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8 becomes
    // 0xBF. This must follow both ways of filling the bytes.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    int at = 0;
    for (int i = 0; i < 16; ++i) {
        // Dashes before these bytes give the 8-4-4-4-12 grouping: 32 digits and 4 dashes fill
        // out[0] to out[35].
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[at++] = '-';
        out[at++] = digits[bytes[i] >> 4];
        out[at++] = digits[bytes[i] & 15];
    }
    out[36] = '\0';
}

std::size_t formatUnsigned(char* out, std::size_t capacity, std::uint64_t value)
{
    char reversed[24];
    std::size_t count = 0;
    // Testing after the first digit makes 0 come out as "0" and not as empty text. The largest
    // value has 20 digits, within the 24 of the array.
    do {
        reversed[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (count > capacity)
        return 0;
    for (std::size_t i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    return count;
}

std::size_t formatSigned(char* out, std::size_t capacity, std::int64_t value)
{
    if (value >= 0)
        return formatUnsigned(out, capacity, std::uint64_t(value));
    // Leaves room for the sign and at least one digit, so a return of 0 always means that the text
    // didn't fit.
    if (capacity < 2)
        return 0;
    out[0] = '-';
    // Two's complement magnitude, also right for INT64_MIN.
    const std::size_t digits = formatUnsigned(out + 1, capacity - 1, ~std::uint64_t(value) + 1);
    return digits == 0 ? 0 : digits + 1;
}

std::size_t formatHex(char* out, std::size_t capacity, std::uint64_t value, int minDigits, bool upperCase)
{
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[16];
    int count = 0;
    do {
        reversed[count++] = digits[value & 15];
        value >>= 4;
    } while (value != 0);
    // Padding stops at 16, the size of the array, whatever minDigits asks for. For 0x2f with
    // minDigits 4 the array holds f, 2, 0, 0 and the output is 002f.
    while (count < minDigits && count < 16)
        reversed[count++] = '0';
    if (std::size_t(count) > capacity)
        return 0;
    for (int i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    return std::size_t(count);
}

std::size_t length(const char* text)
{
    std::size_t n = 0;
    // Null counts as an empty string.
    while (text && text[n])
        ++n;
    return n;
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write may take only part of the data, so the loop goes on from the first unwritten
        // byte. After a false return some of the data may already be out.
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

} // namespace platform::SignalSafe
