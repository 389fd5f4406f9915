#pragma once

#include <string>
#include <vector>

#include "platform/foundation/UserDefaults.h"
#include "posture/QuietApp.h"

namespace nulva {

class InstalledApplicationsIndex;

// The quiet-apps list as the quiet section shows and edits it. Stored ids are desktop-file
// ids or window classes, in the user's order.
namespace QuietAppList {

// One row per stored id that resolves to an installed application, in the stored order, with
// that application's name and icon; the others stay stored but are not shown.
std::vector<QuietApp> shown(const platform::StringList& stored, const InstalledApplicationsIndex& index);
// Every entry equal to id removed, the order of the rest kept.
platform::StringList removing(platform::StringList stored, const std::string& id);
// The chosen ids not yet stored appended in the order chosen.
platform::StringList adding(platform::StringList stored, const std::vector<std::string>& chosen);

} // namespace QuietAppList

} // namespace nulva
