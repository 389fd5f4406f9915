#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/update/UpdaterPort.h"

namespace platform {

// Reads an update feed (an RSS appcast with the update framework's version elements) with
// pugixml: no DTD, no entities beyond XML's own.
namespace AppcastReader {

inline constexpr std::size_t maxBytes = 1024 * 1024;

// The items of a feed, in document order; nullopt for text that is not a feed (malformed
// XML, a document type declaration, over maxBytes, no rss channel). Items without a version
// are left out; links that are not plain http or https URLs are dropped.
std::optional<std::vector<UpdateItem>> parse(std::string_view text);

// "a.b.c" into numbers; nullopt when it is not three decimal components.
std::optional<std::vector<unsigned long long>> versionNumbers(std::string_view normalized);

// The newest item newer than current, comparing normalize(display version, else version)
// numerically with current (already normalised); nullopt when none is.
std::optional<UpdateItem> newestNewerThan(const std::vector<UpdateItem>& items, const std::string& current,
                                          const std::function<std::string(std::string_view)>& normalize);

// A link the desktop may open: http or https, a host, no spaces or control characters,
// not starting with "-".
bool isSafeLink(std::string_view link);

} // namespace AppcastReader

} // namespace platform
