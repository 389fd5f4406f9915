#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"

namespace platform::setAside {

// A file that cannot be read is moved aside, not deleted: it may be the only copy of what the
// user had. Each set-aside gets a name of its own, "<base>.<stamp>.corrupt" (a day file's base
// is its day key, "2026-12-12.20261212T101500.corrupt"; the defaults file's is
// "defaults.json"), so a second one never replaces the first; at most `kept` stay per base.
inline constexpr std::size_t kept = 3;

// "20261212T101500": the local wall time of date in calendar.
std::string stamp(const Calendar& calendar, Date date);

// A name for a new set-aside of base that none of names has: "<base>.<stamp>.corrupt", with
// "-2", "-3", ... after the stamp when that is taken.
std::string newName(std::string_view base, std::string_view stamp, const std::vector<std::string>& names);

// The set-asides of base among names, oldest first: "<base>.corrupt" (the single name of
// earlier versions) first, then by stamp and number.
std::vector<std::string> existing(std::string_view base, const std::vector<std::string>& names);

// When a copy's content was last written; nullopt when that cannot be told.
using ModifiedTime = std::function<std::optional<std::filesystem::file_time_type>(const std::string& name)>;

// The set-asides of base among names to remove so that `kept` stay: never justMade, the copy
// set aside a moment ago (stamps follow the wall clock, which may step back, and a renamed file
// keeps the time of its last write), and of the others those modified longest ago first (an
// unknown time counts as oldest; equal times go by stamp).
std::vector<std::string> beyondKept(std::string_view base, const std::vector<std::string>& names,
                                    std::string_view justMade, const ModifiedTime& modified);

} // namespace platform::setAside
