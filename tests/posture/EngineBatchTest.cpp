#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "EngineRig.h"
#include "platform/motion/ReplayMotionManager.h"
#include "platform/motion/UdpMotionManager.h"

namespace nulva {
namespace {

// Five minutes of a 250 Hz tracker: upright, drifting, slouching past the hold, a 4 s dropout
// (silence), upright, an 8 s dropout (a disconnect), slouching again and upright. A little
// tremor keeps every sample distinct; the head turns slowly to and fro.
void writeTremor(const std::filesystem::path& file)
{
    std::ofstream out(file);
    out << "# nulva-motion 1\nt,pitch,roll,yaw\n";
    for (int k = 0; k < 300 * 250; ++k) {
        const double t = k / 250.0;
        if ((t >= 130 && t < 134) || (t >= 180 && t < 188))
            continue;
        double pitch = 0;
        if (t >= 60 && t < 90)
            pitch = -10;
        else if ((t >= 90 && t < 130) || (t >= 188 && t < 240))
            pitch = -25;
        pitch += 0.3 * std::sin(t * 7.0);
        char row[96];
        std::snprintf(row, sizeof row, "%.3f,%.4f,%.4f,%.4f\n", t, pitch, 0.2 * std::sin(t * 3.0), 2 * std::sin(t));
        out << row;
    }
}

// Five minutes of a 60 Hz tracker and a head that mostly holds still: upright, a quick drop
// held still through the hold and the slouch, a quick return, a 4 s dropout, a slow creep
// down past the threshold (a third of a degree a second) held still again, a return, and a
// head resting a fifth of a degree either side of the threshold, crossing it every 7 s: a
// drift that begins while the still head is read least often.
double stillSpellsPitch(double t)
{
    auto towards = [](double t, double from, double length, double a, double b) {
        return a + (b - a) * std::min(1.0, (t - from) / length);
    };
    if (t < 60)
        return 0;
    if (t < 120)
        return towards(t, 60, 2, 0, -25);
    if (t < 150)
        return towards(t, 120, 0.5, -25, 0);
    if (t < 160)
        return 0;
    if (t < 220)
        return towards(t, 160, 60, 0, -20);
    if (t < 250)
        return -20;
    if (t < 270)
        return towards(t, 250, 0.3, -20, 0);
    return -15 + (std::fmod(t - 270, 14) < 7 ? 0.2 : -0.2);
}

void writeStillSpells(const std::filesystem::path& file)
{
    std::ofstream out(file);
    out << "# nulva-motion 1\nt,pitch,roll,yaw\n";
    for (int k = 0; k < 300 * 60; ++k) {
        const double t = k / 60.0;
        if (t >= 150 && t < 154)
            continue;
        char row[96];
        std::snprintf(row, sizeof row, "%.4f,%.4f,0.5,-1\n", t, stillSpellsPitch(t));
        out << row;
    }
}

struct Played {
    std::vector<PostureState> states;
    // Minute key → changes of state in it.
    std::map<std::string, int> changes;
    std::optional<DayLog> day;
    // Every sample the engine took, as it took it.
    std::vector<MotionSample> samples;
    // Wakes of the reader at each whole second of the recording.
    std::vector<std::uint64_t> wakesAt;
};

Played play(const std::filesystem::path& file, double batchInterval)
{
    std::shared_ptr<platform::ReplayMotionManager> manager;
    EngineRig rig(EngineRig::defaultStart, [&] {
        manager = std::make_shared<platform::ReplayMotionManager>(file);
        manager->setBatchInterval(batchInterval);
        return manager;
    });
    Played run;
    auto states = rig.engine.state().publisher().removeDuplicates().sink([&](const PostureState& state) {
        run.states.push_back(state);
        run.changes[DayLog::minuteKey(rig.history.calendar(), rig.loop.now())] += 1;
    });
    auto samples = rig.hub.samples().sink([&](const MotionSample& sample) { run.samples.push_back(sample); });
    rig.calibration.save(HeadAttitude{0, 0, 0});
    rig.engine.start();
    // In the steps of a busy main loop, past the end and the disconnect after it.
    const double start = rig.loop.uptime();
    while (rig.loop.uptime() < start + 310) {
        rig.loop.advance(0.013);
        if (rig.loop.uptime() - start >= double(run.wakesAt.size()))
            run.wakesAt.push_back(manager->wakes());
    }
    rig.engine.stop();
    run.day = rig.dayFile(rig.todayKey());
    return run;
}

double wakesPerSecond(const Played& run, int from, int to)
{
    return double(run.wakesAt.at(std::size_t(to)) - run.wakesAt.at(std::size_t(from))) / (to - from);
}

// Batches change when the program wakes for the samples, not what it makes of them: the same
// samples with the same times, the same states in the same order, the same slouch episodes,
// and minutes that differ by at most one second for each change of state in them (a batch
// may land just after a tick). This holds at the usual pace and when a still head is read
// every quarter second.
// Each of the reference's minutes is in the day, its counts off by at most the changes of
// state within that minute (a change may fall either side of a sample's second).
void expectSameMinutes(const DayLog& day, const DayLog& reference, const std::map<std::string, int>& changes)
{
    for (const auto& [key, bucket] : reference.minutes) {
        SCOPED_TRACE("minute " + key);
        const auto found = day.minutes.find(key);
        ASSERT_NE(found, day.minutes.end());
        const int allowed = changes.count(key) ? changes.at(key) : 0;
        EXPECT_LE(std::abs(found->second.upright - bucket.upright), allowed);
        EXPECT_LE(std::abs(found->second.drifting - bucket.drifting), allowed);
        EXPECT_LE(std::abs(found->second.slouching - bucket.slouching), allowed);
    }
}

TEST(EngineBatchTest, ABatchedStreamIsJudgedLikeOneSampleAtATime)
{
    using PS = PostureState;
    // Seconds of the recording [from, to) and the reads a second in them.
    struct Pace {
        int from;
        int to;
        double perSecond;
    };
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> write;
        std::vector<PostureState> course;
        std::vector<Pace> paces;
    } cases[] = {
        {"tremor", writeTremor,
         {PS::notConnected, PS::upright, PS::drifting, PS::slouching, PS::notConnected, PS::upright,
          PS::notConnected, PS::drifting, PS::slouching, PS::upright, PS::notConnected},
         // The hold running.
         {{91, 104, 25}}},
        {"still spells", writeStillSpells,
         {PS::notConnected, PS::upright, PS::drifting, PS::slouching, PS::upright, PS::notConnected,
          PS::upright, PS::drifting, PS::slouching, PS::upright, PS::drifting, PS::upright,
          PS::drifting, PS::upright, PS::notConnected},
         // Upright; the hold running; slouched; upright again, and near the threshold.
         {{10, 50, 4}, {64, 75, 25}, {80, 118, 4}, {257, 269, 4}, {272, 276, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nulva::test::TempFolder folder;
        const auto file = folder.path() / "tracker.motion";
        c.write(file);

        const Played single = play(file, 0);
        const Played batched = play(file, platform::ReplayMotionManager::batchInterval);

        ASSERT_EQ(batched.samples.size(), single.samples.size());
        for (std::size_t i = 0; i < single.samples.size(); ++i) {
            const MotionSample& a = single.samples[i];
            const MotionSample& b = batched.samples[i];
            ASSERT_TRUE(a.uptime == b.uptime && a.attitude == b.attitude) << "sample " << i;
            // The wall clock of receipt, reckoned back from the wake's reading of both clocks,
            // which the virtual clock moves with its own rounding at each step.
            ASSERT_NEAR(a.date - b.date, 0.0, 0.01) << "sample " << i;
        }
        EXPECT_EQ(batched.states, single.states);
        // The script's own course, so that the comparison is not between two empty runs.
        EXPECT_EQ(single.states, c.course) << testing::PrintToString(single.states);
        ASSERT_TRUE(single.day);
        ASSERT_TRUE(batched.day);
        EXPECT_EQ(single.day->slouchEpisodes, 2);
        EXPECT_EQ(batched.day->slouchEpisodes, single.day->slouchEpisodes);

        ASSERT_EQ(batched.day->minutes.size(), single.day->minutes.size());
        expectSameMinutes(*batched.day, *single.day, single.changes);

        // A moving head is read every batch interval; a still one every quarter second, unless
        // the detector times a hold.
        for (const Pace& pace : c.paces)
            EXPECT_NEAR(wakesPerSecond(batched, pace.from, pace.to), pace.perSecond, 0.2) << pace.from << " s on";
    }
}

// A manager that keeps every update it hands over.
class Keeping final : public platform::HeadphoneMotionManager {
public:
    explicit Keeping(std::shared_ptr<platform::HeadphoneMotionManager> inner)
        : m_inner(std::move(inner))
    {
    }
    int authorizationStatus() const override { return m_inner->authorizationStatus(); }
    void setDelegate(platform::HeadphoneMotionManagerDelegate* delegate) override { m_inner->setDelegate(delegate); }
    void startConnectionStatusUpdates() override { m_inner->startConnectionStatusUpdates(); }
    void stopConnectionStatusUpdates() override { m_inner->stopConnectionStatusUpdates(); }
    bool isDeviceMotionAvailable() const override { return m_inner->isDeviceMotionAvailable(); }
    void startDeviceMotionUpdates(MotionHandler handler) override
    {
        m_inner->startDeviceMotionUpdates(
            [this, handler = std::move(handler)](const std::optional<platform::DeviceMotion>& motion,
                                                 const std::optional<std::string>& error) {
                if (motion)
                    kept.push_back(*motion);
                handler(motion, error);
            });
    }
    void stopDeviceMotionUpdates() override { m_inner->stopDeviceMotionUpdates(); }
    void setRelaxed(bool relaxed) override { m_inner->setRelaxed(relaxed); }

    std::vector<platform::DeviceMotion> kept;

private:
    std::shared_ptr<platform::HeadphoneMotionManager> m_inner;
};

// opentrack's datagram: six little-endian doubles x, y, z, yaw, pitch, roll.
std::vector<std::uint8_t> opentrackDatagram(double pitch)
{
    const double values[6] = {0, 0, 0, 0, pitch, 0};
    std::vector<std::uint8_t> bytes(48);
    for (int i = 0; i < 6; ++i) {
        std::uint64_t bits;
        std::memcpy(&bits, &values[i], 8);
        for (int b = 0; b < 8; ++b)
            bytes[std::size_t(i * 8 + b)] = std::uint8_t(bits >> (8 * b));
    }
    return bytes;
}

struct Judged {
    std::vector<PostureState> states;
    std::map<std::string, int> changes;
    std::optional<DayLog> day;
};

// Threshold 10 degrees, hold 3 s: the course of a few seconds.
void judgeQuickly(EngineRig& rig, Judged& run, std::vector<platform::AnyCancellable>& keep)
{
    rig.settings.setSensitivity(SensitivityPreset::custom);
    rig.settings.setCustomThreshold(10);
    rig.settings.setCustomHold(3);
    rig.calibration.save(HeadAttitude{0, 0, 0});
    keep.push_back(rig.engine.state().publisher().removeDuplicates().sink([&run, &rig](const PostureState& state) {
        run.states.push_back(state);
        run.changes[DayLog::minuteKey(rig.history.calendar(), rig.loop.now())] += 1;
    }));
}

// The UDP reader's batches, and its quarter-second reads of a still head, each datagram with
// the time the kernel received it, are judged like the same samples taken one at a time.
// The tracker sends in real time (9 s at 60 Hz): the loop's virtual time follows the real
// clock, so that the kernel's times and the loop's agree.
TEST(EngineBatchTest, TheUdpReaderIsJudgedLikeItsSamplesOneAtATime)
{
    // Upright; dropped 20 degrees for 4.5 s (3 s of hold, then slouched and still); upright.
    auto pitchAt = [](double t) {
        if (t < 2.5)
            return 0.0;
        if (t < 7.2)
            return -20 * std::min(1.0, (t - 2.5) / 0.2);
        return -20 * std::max(0.0, 1 - (t - 7.2) / 0.1);
    };
    constexpr double seconds = 9;
    constexpr double rate = 60;

    Judged udp;
    std::shared_ptr<platform::UdpMotionManager> reader;
    std::shared_ptr<Keeping> keeping;
    double endUptime = 0;
    bool relaxedWhileSlouched = false;
    {
        EngineRig rig(EngineRig::defaultStart, [&] {
            reader = std::make_shared<platform::UdpMotionManager>(0);
            keeping = std::make_shared<Keeping>(reader);
            return keeping;
        });
        std::vector<platform::AnyCancellable> keep;
        judgeQuickly(rig, udp, keep);
        rig.engine.start();
        rig.loop.drain();
        ASSERT_NE(reader->boundPort(), 0) << "the engine's hold starts the reader";

        const int out = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(reader->boundPort());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const auto begin = std::chrono::steady_clock::now();
        std::thread tracker([&] {
            for (int k = 0; k < int(seconds * rate); ++k) {
                std::this_thread::sleep_until(begin + std::chrono::duration<double>(k / rate));
                // opentrack's pitch is positive down.
                const auto bytes = opentrackDatagram(-pitchAt(k / rate));
                ::sendto(out, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            }
        });
        double followed = 0;
        while (followed < seconds + 0.1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            rig.loop.advance(real - followed);
            followed = real;
            if (followed > 6.8 && followed < 7.1 && rig.engine.state().value() == PostureState::slouching)
                relaxedWhileSlouched = relaxedWhileSlouched || rig.hub.isRelaxed();
        }
        tracker.join();
        ::close(out);
        // Past the disconnect.
        rig.loop.advance(6);
        endUptime = rig.loop.uptime();
        rig.engine.stop();
        udp.day = rig.dayFile(rig.todayKey());
    }

    Judged single;
    {
        EngineRig rig;
        std::vector<platform::AnyCancellable> keep;
        judgeQuickly(rig, single, keep);
        rig.engine.start();
        rig.loop.drain();
        for (const platform::DeviceMotion& motion : keeping->kept) {
            if (motion.timestamp > rig.loop.uptime())
                rig.loop.advance(motion.timestamp - rig.loop.uptime());
            rig.sensor->emitMotion(motion);
            rig.loop.drain();
        }
        rig.loop.advance(endUptime - rig.loop.uptime());
        rig.engine.stop();
        single.day = rig.dayFile(rig.todayKey());
    }

    using PS = PostureState;
    EXPECT_EQ(udp.states, single.states);
    EXPECT_EQ(single.states, (std::vector<PostureState>{PS::notConnected, PS::upright, PS::drifting, PS::slouching,
                                                        PS::upright, PS::notConnected}))
        << testing::PrintToString(single.states);
    EXPECT_TRUE(relaxedWhileSlouched) << "the still slouch was read at the quarter-second pace";
    EXPECT_GE(keeping->kept.size(), std::size_t(seconds * rate) - 2) << "every datagram reached the engine";
    ASSERT_TRUE(udp.day);
    ASSERT_TRUE(single.day);
    EXPECT_EQ(udp.day->slouchEpisodes, 1);
    EXPECT_EQ(single.day->slouchEpisodes, 1);
    expectSameMinutes(*udp.day, *single.day, single.changes);
}

} // namespace
} // namespace nulva
