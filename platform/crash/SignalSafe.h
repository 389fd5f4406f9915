#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Helpers that a signal handler may call: no allocation, no locks, no stdio.
namespace SignalSafe {

// 36 characters of a random (version 4) UUID plus a NUL, from getrandom.
void randomUUID(char out[37], bool upperCase);

// Decimal or hexadecimal text of a number into out (no NUL); returns the length, 0 when it
// does not fit. Hex is zero-padded to minDigits.
std::size_t formatUnsigned(char* out, std::size_t capacity, std::uint64_t value);
std::size_t formatSigned(char* out, std::size_t capacity, std::int64_t value);
std::size_t formatHex(char* out, std::size_t capacity, std::uint64_t value, int minDigits, bool upperCase);

std::size_t length(const char* text);
// Writes everything, retrying after EINTR.
bool writeAll(int fd, const char* data, std::size_t size);

} // namespace SignalSafe

} // namespace platform
