#pragma once

#include <memory>

#include "platform/combine/Combine.h"
#include "posture/InstalledApplicationsIndex.h"

namespace nulva {

// The installed applications' index as someone keeps it who scans off the main thread: the
// quiet-time monitor reads the entries that its stored ids name from it. Main thread.
class InstalledApplicationsSource {
public:
    virtual ~InstalledApplicationsSource() = default;

    // The index in hand; never null, empty until a first scan is handed over.
    virtual const platform::Published<std::shared_ptr<const InstalledApplicationsIndex>>& index() const = 0;
    // Asks for the index of the folders as they are now; a changed one is published later.
    virtual void refresh() = 0;
};

} // namespace nulva
