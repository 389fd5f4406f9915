// The calibration table comes from the defaults file, where anyone may have edited it. The
// reader must never crash, never puts a baseline beyond half a turn in force, and after any
// change the table it writes must read back: a table that cannot be read again would cost
// every device its baseline at the next start.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "posture/CalibrationStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The store asks the main loop for the date; its log lines are not wanted here.
    static platform::VirtualRunLoop loop;
    static platform::CapturingLogSink quiet;
    quiet.clear();

    platform::UserDefaults defaults;
    defaults.set("nulva.calibration.devices", platform::Data(data, data + size));

    {
        nulva::CalibrationStore store(defaults);
        store.selectDevice("Pods");
        // Whatever the table held, the baseline in force is a pose a head can take.
        if (const auto& before = store.baseline().value()) {
            if (!std::isfinite(before->pitch) || !std::isfinite(before->roll) || std::fabs(before->pitch) > 180
                || std::fabs(before->roll) > 180)
                std::abort();
        }
        store.learn(-4.25, 1.5);
    }
    nulva::CalibrationStore again(defaults);
    again.selectDevice("Pods");
    const std::optional<nulva::HeadAttitude>& after = again.baseline().value();
    if (!after || after->pitch != -4.25 || after->roll != 1.5)
        std::abort();
    return 0;
}
