// A replay file is whatever the user points Nulva at. Opening and playing it must never
// crash or hang; every sample it gives is an attitude a head can take, and every line is
// played or skipped at most once.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <variant>

#include <unistd.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/motion/ReplayMotionManager.h"

namespace {

// Removed when the run ends.
struct ScratchFile {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("nulva-replay-fuzz-" + std::to_string(::getpid()));
    ~ScratchFile() { std::filesystem::remove(path); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static platform::VirtualRunLoop loop;
    static platform::CapturingLogSink quiet;
    static ScratchFile file;
    quiet.clear();
    std::ofstream(file.path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                      std::streamsize(size));

    auto opened = platform::ReplayMotionManager::open(file.path);
    if (std::holds_alternative<std::string>(opened))
        return 0;
    auto manager = std::get<std::shared_ptr<platform::ReplayMotionManager>>(std::move(opened));
    std::uint64_t samples = 0;
    manager->startDeviceMotionUpdates([&samples](const std::optional<platform::DeviceMotion>& motion,
                                                 const std::optional<std::string>&) {
        if (!motion)
            return;
        ++samples;
        for (double angle : {motion->pitch, motion->roll, motion->yaw})
            if (!std::isfinite(angle) || std::fabs(angle) > std::numbers::pi + 1e-12)
                std::abort();
    });
    manager->startConnectionStatusUpdates();
    for (int i = 0; i < 16 && !manager->finished(); ++i)
        loop.advance(1e4);
    std::uint64_t lines = 1;
    for (std::size_t i = 0; i < size; ++i)
        lines += data[i] == '\n';
    if (samples != manager->rowsPlayed() || manager->rowsPlayed() + manager->rowsSkipped() > lines)
        std::abort();
    manager->stopDeviceMotionUpdates();
    manager->stopConnectionStatusUpdates();
    return 0;
}
