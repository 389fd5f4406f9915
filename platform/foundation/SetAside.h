#pragma once

#include <cstddef>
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

// The oldest set-asides of base beyond the newest `kept`: those to remove.
std::vector<std::string> beyondKept(std::string_view base, const std::vector<std::string>& names);

} // namespace platform::setAside
