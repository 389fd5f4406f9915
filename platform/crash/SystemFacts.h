#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Facts about the machine and the process for crash reports, read from the kernel's files.
// They allocate: read them ahead of a crash, or outside signal handlers.
namespace SystemFacts {

// os-release's PRETTY_NAME and the kernel release: "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64".
std::string osVersion();
// DMI product name and version ("ThinkPad X1 Carbon Gen 9 20XW00"), else the device-tree
// model; absent when neither gives text.
std::optional<std::string> deviceModel();
// The kernel's build string (uname's version).
std::optional<std::string> osBuild();
// The process's resident set (VmRSS) in bytes; absent when unreadable.
std::optional<std::uint64_t> residentBytes();
// The machine's free memory (MemFree) in bytes; absent when unreadable.
std::optional<std::uint64_t> freeBytes();
// The calling thread's name; absent when empty.
std::optional<std::string> currentThreadName();

// PRETTY_NAME of an os-release file's text, unquoted; absent when not there.
std::optional<std::string> prettyName(const std::string& osRelease);
// A "Key:   123 kB" line of a /proc status file, in bytes.
std::optional<std::uint64_t> kilobyteField(const std::string& text, const std::string& key);

} // namespace SystemFacts

} // namespace platform
