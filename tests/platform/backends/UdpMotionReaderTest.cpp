#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/motion/UdpMotionManager.h"
#include "tests/posture/EngineRig.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OpentrackSender.h"
#include "tests/support/RealTimeFollower.h"

// The UDP reader compares the kernel's stamps with the wall clock, so these run in real time:
// the virtual loop follows the real clock (RealTimeFollower), and trackers send from a thread
// on their own schedule. The cases of one test run side by side, each on a reader of its own.

namespace nulva {
namespace {

using platform::UdpMotionManager;
using test::opentrackDatagram;
using test::OpentrackSender;
using test::RealTimeFollower;

constexpr double degrees = 180.0 / 3.14159265358979323846;

// Datagrams to send at real times (seconds from the follower's start), in time order, from a
// thread. Each send's real time is kept.
class Schedule {
public:
    struct Send {
        double at;
        const OpentrackSender* from;
        std::vector<std::uint8_t> bytes;
        // Where to note the real time just before it was sent, and just after: a busy machine may
        // hold the sender between the two.
        std::vector<double>* sentAt = nullptr;
        std::vector<double>* sentBy = nullptr;
    };

    void add(double at, const OpentrackSender& from, std::vector<std::uint8_t> bytes, std::vector<double>* sentAt = nullptr,
             std::vector<double>* sentBy = nullptr)
    {
        m_sends.push_back(Send{at, &from, std::move(bytes), sentAt, sentBy});
    }

    void start(const RealTimeFollower& clock)
    {
        std::stable_sort(m_sends.begin(), m_sends.end(), [](const Send& a, const Send& b) { return a.at < b.at; });
        m_thread = std::thread([this, &clock] {
            const auto begin = std::chrono::steady_clock::now() - std::chrono::duration<double>(clock.elapsed());
            for (Send& send : m_sends) {
                std::this_thread::sleep_until(begin + std::chrono::duration<double>(send.at));
                if (send.sentAt)
                    send.sentAt->push_back(clock.elapsed());
                send.from->send(send.bytes);
                if (send.sentBy)
                    send.sentBy->push_back(clock.elapsed());
            }
        });
    }

    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    ~Schedule() { join(); }

private:
    std::vector<Send> m_sends;
    std::thread m_thread;
};

// One reader on an ephemeral port, with what it delivered.
struct Reader : platform::HeadphoneMotionManagerDelegate {
    UdpMotionManager manager{0};
    std::vector<platform::DeviceMotion> samples;
    // The reader's batch count when each sample came.
    std::vector<std::uint64_t> batchOf;
    std::vector<std::string> reports;
    double connectedAt = -1; // real seconds
    const RealTimeFollower& clock;

    explicit Reader(const RealTimeFollower& clock)
        : clock(clock)
    {
        manager.setDelegate(this);
        manager.startConnectionStatusUpdates();
        manager.startDeviceMotionUpdates([this](const std::optional<platform::DeviceMotion>& motion, const std::optional<std::string>&) {
            if (!motion)
                return;
            samples.push_back(*motion);
            batchOf.push_back(manager.counters().batches);
        });
    }
    ~Reader() override
    {
        manager.stopConnectionStatusUpdates();
        manager.setDelegate(nullptr);
    }
    void headphoneMotionManagerDidConnect() override
    {
        reports.push_back("connect");
        connectedAt = clock.elapsed();
    }
    void headphoneMotionManagerDidDisconnect() override { reports.push_back("disconnect"); }
};

// A sender of junk, started 0.3 s before a 60 Hz tracker and going on at 200 a second beside
// it. The tracker takes the input within a second, and every sample and report comes from it.
// Each kind of junk fails in one of two ways: the reader refuses its datagrams, or its valid
// datagrams never make a run of five.
TEST(UdpMotionReader, AJunkFloodStartedFirstNeverTakesTheTrackersPlace)
{
    enum class Fault {
        refused,
        noRun,
    };
    const double nan = std::nan("");
    // A slouch, where junk that decodes shows one.
    auto slouched = [](std::array<double, 3> position = {0, 0, 0}) { return opentrackDatagram(0, 40, 0, 48, position); };
    struct Kind {
        const char* name;
        Fault fault;
        std::function<std::vector<std::uint8_t>(int, std::mt19937&)> junk;
    } kinds[] = {
        {"random bytes", Fault::refused,
         [](int, std::mt19937& random) {
             std::vector<std::uint8_t> bytes(48);
             for (auto& b : bytes)
                 b = std::uint8_t(random());
             return bytes;
         }},
        {"x not a number", Fault::refused, [&](int, std::mt19937&) { return slouched({nan, 0, 0}); }},
        {"z infinite", Fault::refused, [&](int, std::mt19937&) { return slouched({0, 0, INFINITY}); }},
        {"a head 20 m away", Fault::refused, [&](int, std::mt19937&) { return slouched({0, 2000, 0}); }},
        {"47 bytes", Fault::refused, [](int, std::mt19937&) { return opentrackDatagram(0, 40, 0, 47); }},
        {"pitch beyond half a turn", Fault::refused, [](int, std::mt19937&) { return opentrackDatagram(0, 200, 0); }},
        {"angles at random", Fault::noRun,
         [](int, std::mt19937& random) {
             std::uniform_real_distribution<double> angle(-180, 180);
             return opentrackDatagram(angle(random), angle(random), angle(random), 48, {0, 0, 0});
         }},
        {"the heading half a turn round each time", Fault::noRun,
         [](int i, std::mt19937&) { return opentrackDatagram(i % 2 ? 90 : -90, 40, 0, 48, {0, 0, 0}); }},
        {"a slouch between refused datagrams", Fault::noRun,
         [&](int i, std::mt19937&) { return i % 2 ? slouched({nan, 0, 0}) : slouched(); }},
        {"four slouches, then one refused", Fault::noRun,
         [&](int i, std::mt19937&) { return i % 5 == 4 ? opentrackDatagram(0, 40, 0, 12) : slouched(); }},
    };

    platform::VirtualRunLoop loop;
    platform::CapturingLogSink logs;
    RealTimeFollower clock(loop);
    constexpr double trackerStart = 0.3;
    constexpr double end = 1.3;
    auto trackerPitch = [](int i) { return 3 + 2 * std::sin(i / 10.0); };
    struct Running {
        std::unique_ptr<Reader> reader;
        std::unique_ptr<OpentrackSender> junk;
        std::unique_ptr<OpentrackSender> tracker;
        int trackerSent = 0;
    };
    std::vector<Running> running;
    Schedule schedule;
    std::mt19937 random(39);
    for (const Kind& kind : kinds) {
        Running r;
        r.reader = std::make_unique<Reader>(clock);
        r.junk = std::make_unique<OpentrackSender>(r.reader->manager.boundPort());
        r.tracker = std::make_unique<OpentrackSender>(r.reader->manager.boundPort());
        for (int i = 0; i < int((end - 0.0) * 200); ++i)
            schedule.add(i / 200.0, *r.junk, kind.junk(i, random));
        for (int i = 0; trackerStart + i / 60.0 < end; ++i, ++r.trackerSent)
            schedule.add(trackerStart + i / 60.0, *r.tracker, opentrackDatagram(0, trackerPitch(i), 0, 48, {0, 0, 0}));
        running.push_back(std::move(r));
    }
    schedule.start(clock);
    clock.followUntil(end + 0.1);
    schedule.join();
    clock.followUntil(end + 0.2);

    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        SCOPED_TRACE(kinds[k].name);
        const Reader& reader = *running[k].reader;
        const auto counters = reader.manager.counters();
        EXPECT_EQ(reader.reports, std::vector<std::string>{"connect"});
        EXPECT_GT(reader.connectedAt, trackerStart);
        EXPECT_LT(reader.connectedAt, trackerStart + 1.0);
        EXPECT_EQ(reader.samples.size(), std::size_t(running[k].trackerSent));
        std::size_t trackers = 0;
        while (trackers < reader.samples.size()
               && std::abs(reader.samples[trackers].pitch * degrees + trackerPitch(int(trackers))) < 1e-9)
            ++trackers;
        EXPECT_EQ(trackers, reader.samples.size()) << "every sample the tracker's, in order";
        if (kinds[k].fault == Fault::refused) {
            EXPECT_GT(counters.refusedSize + counters.refusedNotFinite + counters.refusedRange + counters.refusedPosition, 0u);
        } else {
            EXPECT_GT(counters.outOfRun, 0u);
        }
    }
}

// Trackers at up to 1 kHz, a head still (read every quarter second once it has held still for a
// second, the reader being relaxed) or moving (read every batch interval): every sample is
// delivered, in order, each at the time the kernel received it, give or take how far the
// loop's clocks lag the real one.
TEST(UdpMotionReader, TrackersUpToAKilohertzLoseNoSampleAndKeepEachTime)
{
    struct Case {
        double rate;
        bool still;
    } cases[] = {{250, true}, {500, true}, {1000, true}, {250, false}, {500, false}, {1000, false}};
    constexpr double seconds = 1.6;
    auto pitchAt = [](const Case& c, int i) { return c.still ? 4.0 : 5 * std::sin(i / c.rate * 2 * 3.14159265358979323846); };

    platform::VirtualRunLoop loop;
    platform::CapturingLogSink logs;
    RealTimeFollower clock(loop);
    const double uptimeAtStart = loop.uptime();
    struct Running {
        std::unique_ptr<Reader> reader;
        std::unique_ptr<OpentrackSender> tracker;
        std::vector<double> sentAt;
        std::vector<double> sentBy;
    };
    std::vector<Running> running(std::size(cases));
    Schedule schedule;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        Running& r = running[k];
        r.reader = std::make_unique<Reader>(clock);
        r.reader->manager.setRelaxed(0.5);
        r.tracker = std::make_unique<OpentrackSender>(r.reader->manager.boundPort());
        r.sentAt.reserve(std::size_t(c.rate * seconds) + 1);
        r.sentBy.reserve(std::size_t(c.rate * seconds) + 1);
        for (int i = 0; i < int(c.rate * seconds); ++i)
            schedule.add(0.05 + i / c.rate, *r.tracker, opentrackDatagram(1, pitchAt(c, i), 2, 48, {0, 0, 0}), &r.sentAt,
                         &r.sentBy);
    }
    schedule.start(clock);
    clock.followUntil(0.05 + seconds);
    schedule.join();
    // A quarter second's read at most, and the checks below tell a shortfall.
    clock.followUntil(
        [&] {
            return std::all_of(running.begin(), running.end(),
                               [](const Running& r) { return r.reader->samples.size() >= r.sentAt.size(); });
        },
        std::chrono::seconds(5));
    // Room for how late the loop read its clocks, and for the kernel's stamping.
    const double slack = clock.maxLag() + 0.002;

    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << (c.still ? "still" : "moving"));
        const Reader& reader = *running[k].reader;
        const std::vector<double>& sentAt = running[k].sentAt;
        const std::vector<double>& sentBy = running[k].sentBy;
        const auto counters = reader.manager.counters();
        EXPECT_EQ(counters.dropped, 0u);
        EXPECT_EQ(counters.outOfRun, 0u);
        EXPECT_EQ(reader.samples.size(), sentAt.size());
        if (reader.samples.size() != sentAt.size())
            continue;
        std::map<std::uint64_t, std::size_t> perBatch;
        for (std::size_t i = 0; i < sentAt.size(); ++i) {
            const platform::DeviceMotion& sample = reader.samples[i];
            ASSERT_NEAR(sample.pitch * degrees, -pitchAt(c, int(i)), 1e-9) << "sample " << i;
            const double sent = uptimeAtStart + sentAt[i];
            ASSERT_GE(sample.timestamp, sent - slack) << "sample " << i;
            ASSERT_LE(sample.timestamp, uptimeAtStart + sentBy[i] + 0.002) << "sample " << i;
            perBatch[reader.batchOf[i]] += 1;
        }
        if (c.still) {
            std::size_t largest = 0;
            for (const auto& [batch, count] : perBatch)
                largest = std::max(largest, count);
            EXPECT_GE(double(largest), c.rate * 0.2) << "read at the quarter-second pace";
        }
    }
    EXPECT_EQ(test::countStartingWith(logs, "udp motion input: the socket holds"), 0u);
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
    void setRelaxed(std::optional<double> stillTolerance) override { m_inner->setRelaxed(stillTolerance); }

    std::vector<platform::DeviceMotion> kept;

private:
    std::shared_ptr<platform::HeadphoneMotionManager> m_inner;
};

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
// The tracker sends for 9 s at 60 Hz.
TEST(UdpMotionReader, TheEngineJudgesItsBatchesLikeItsSamplesOneAtATime)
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

        const OpentrackSender tracker(reader->boundPort());
        RealTimeFollower clock(rig.loop);
        Schedule schedule;
        for (int k = 0; k < int(seconds * rate); ++k) {
            // opentrack's pitch is positive down.
            schedule.add(k / rate, tracker, opentrackDatagram(0, -pitchAt(k / rate), 0, 48, {0, 0, 0}));
        }
        schedule.start(clock);
        clock.followUntil(seconds + 0.1, [&] {
            if (clock.elapsed() > 6.8 && clock.elapsed() < 7.1 && rig.engine.state().value() == PostureState::slouching)
                relaxedWhileSlouched = relaxedWhileSlouched || rig.hub.isRelaxed();
        });
        schedule.join();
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
    EXPECT_EQ(keeping->kept.size(), std::size_t(seconds * rate)) << "every datagram reached the engine";
    ASSERT_TRUE(udp.day);
    ASSERT_TRUE(single.day);
    EXPECT_EQ(udp.day->slouchEpisodes, 1);
    EXPECT_EQ(single.day->slouchEpisodes, 1);
    expectSameMinutes(*udp.day, *single.day, single.changes);
}

} // namespace
} // namespace nulva
