#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

// parec recording a sink's monitor (float32le, 44.1 kHz stereo) into a file while it lives.
class MonitorRecording {
public:
    static constexpr double rate = 44100.0;

    MonitorRecording(const std::string& source, std::filesystem::path file)
        : m_file(std::move(file))
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string device = "--device=" + source;
        std::vector<std::string> arguments = {"parec", device, "--format=float32le", "--rate=44100", "--channels=2",
                                              "--latency-msec=10", "--raw"};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, "parec", &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~MonitorRecording() { stop(); }
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;

    bool isRunning() const { return m_pid > 0; }
    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    // Interleaved samples recorded so far from a frame on (whole frames only). One read: the
    // file grows by 350 kB a second, and a test that reads it after every cue would otherwise
    // spend seconds a read on a busy machine.
    std::vector<float> samples(std::size_t fromFrame = 0) const
    {
        constexpr std::streamoff frameBytes = 2 * sizeof(float);
        std::ifstream in(m_file, std::ios::binary | std::ios::ate);
        const std::streamoff end = std::max<std::streamoff>(0, in.tellg()) / frameBytes * frameBytes;
        const std::streamoff start = std::min(end, std::streamoff(fromFrame) * frameBytes);
        std::vector<float> values(std::size_t(end - start) / sizeof(float));
        in.seekg(start);
        in.read(reinterpret_cast<char*>(values.data()), std::streamsize(values.size() * sizeof(float)));
        values.resize(std::size_t(std::max<std::streamsize>(0, in.gcount()) / frameBytes * 2));
        return values;
    }
    std::size_t frames() const
    {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(m_file, error);
        return error ? 0 : bytes / (2 * sizeof(float));
    }

private:
    std::filesystem::path m_file;
    pid_t m_pid = -1;
};

// What a recording holds: where the sound is (first and last frame above the threshold in
// either channel), its energy and peak per channel, and how far the channels differ.
struct Burst {
    static Burst of(const std::vector<float>& interleaved, float threshold = 0.005f)
    {
        Burst burst;
        const std::size_t frames = interleaved.size() / 2;
        for (std::size_t i = 0; i < frames; ++i) {
            const float left = interleaved[2 * i];
            const float right = interleaved[2 * i + 1];
            burst.energy[0] += static_cast<double>(left) * left;
            burst.energy[1] += static_cast<double>(right) * right;
            burst.peak[0] = std::max(burst.peak[0], std::fabs(left));
            burst.peak[1] = std::max(burst.peak[1], std::fabs(right));
            burst.channelDifference = std::max(burst.channelDifference, std::fabs(left - right));
            if (std::fabs(left) > threshold || std::fabs(right) > threshold) {
                if (burst.first < 0)
                    burst.first = static_cast<long>(i);
                burst.last = static_cast<long>(i);
            }
        }
        burst.frames = frames;
        return burst;
    }

    bool heard() const { return first >= 0; }
    double length() const { return heard() ? (last - first + 1) / MonitorRecording::rate : 0.0; }

    long first = -1;
    long last = -1;
    std::size_t frames = 0;
    double energy[2] = {0, 0};
    float peak[2] = {0, 0};
    float channelDifference = 0;
};

} // namespace platform
