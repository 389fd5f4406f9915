#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace nulva {

// The temporary files of saves that a killed Nulva never finished (a day file of megabytes,
// the defaults): nothing else ever removes them. Removed once at start by the primary, in
// every folder Nulva writes; only those of a pid that no longer runs. Main thread.
namespace UnfinishedWrites {

// The folders Nulva writes files to, each its own.
std::vector<std::filesystem::path> ownFolders();
// Removes them from ownFolders() and from the shared autostart folder (only Nulva's entry's);
// logs once what it removed. Returns how many.
std::size_t removeAll();

} // namespace UnfinishedWrites

} // namespace nulva
