#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <sys/stat.h>
#include <numbers>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "platform/motion/DemoMotionManager.h"
#include "platform/motion/MotionManagerChoice.h"
#include "platform/foundation/Text.h"
#include "platform/motion/ReplayMotionManager.h"
#include "platform/motion/UdpMotionManager.h"
#include "tests/support/OpentrackSender.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

using namespace platform;
using nulva::test::waitUntil;
using Sender = nulva::test::OpentrackSender;

namespace {

constexpr double degrees = 180.0 / std::numbers::pi;

struct Recorder : HeadphoneMotionManagerDelegate {
    std::vector<std::string> reports;
    std::vector<DeviceMotion> samples;
    std::vector<std::string> errors;

    void headphoneMotionManagerDidConnect() override { reports.push_back("connect"); }
    void headphoneMotionManagerDidDisconnect() override { reports.push_back("disconnect"); }

    void attach(HeadphoneMotionManager& manager)
    {
        manager.setDelegate(this);
        manager.startConnectionStatusUpdates();
        manager.startDeviceMotionUpdates([this](const std::optional<DeviceMotion>& motion, const std::optional<std::string>& error) {
            if (motion)
                samples.push_back(*motion);
            if (error)
                errors.push_back(*error);
        });
    }
};

using nulva::test::opentrackDatagram;

TEST(UdpMotionDecode, AcceptsExactlyFortyEightBytesOfFiniteAnglesWithinHalfATurnAndAHeadWithinTenMetres)
{
    const double nan = std::nan("");
    using R = UdpMotionManager::Refusal;
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool accepted;
        UdpMotionManager::Refusal reason;
    } cases[] = {
        {opentrackDatagram(10, -20, 5), true, {}},
        {opentrackDatagram(180, -180, 0), true, {}},
        {opentrackDatagram(0, 0, 0, 48, {1000, -1000, 0}), true, {}},
        {opentrackDatagram(10, -20, 5, 47), false, R::size},
        {opentrackDatagram(10, -20, 5, 49), false, R::size},
        {{}, false, R::size},
        {opentrackDatagram(nan, 0, 0), false, R::notFinite},
        {opentrackDatagram(0, INFINITY, 0), false, R::notFinite},
        {opentrackDatagram(0, 0, 180.5), false, R::outOfRange},
        {opentrackDatagram(-181, 0, 0), false, R::outOfRange},
        // Good angles, and a position no head has.
        {opentrackDatagram(0, 5, 0, 48, {nan, 0, 0}), false, R::notFinite},
        {opentrackDatagram(0, 5, 0, 48, {0, -INFINITY, 0}), false, R::notFinite},
        {opentrackDatagram(0, 5, 0, 48, {0, 0, 1000.5}), false, R::positionOutOfRange},
        {opentrackDatagram(0, 5, 0, 48, {-1e300, 0, 0}), false, R::positionOutOfRange},
    };
    for (const auto& c : cases) {
        UdpMotionManager::Refusal reason{};
        const auto decoded = UdpMotionManager::decode(c.bytes.data(), c.bytes.size(), &reason);
        EXPECT_EQ(decoded.has_value(), c.accepted) << testing::PrintToString(c.bytes);
        if (!c.accepted) {
            EXPECT_EQ(reason, c.reason) << testing::PrintToString(c.bytes);
        }
    }
    const auto bytes = opentrackDatagram(10, -20, 5);
    const auto d = UdpMotionManager::decode(bytes.data(), bytes.size());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->yaw, 10);
    EXPECT_EQ(d->pitch, -20);
    EXPECT_EQ(d->roll, 5);
}

TEST(UdpMotionDecode, OpentrackSignsBecomeNulvas)
{
    // opentrack: pitch positive down, yaw right, roll left. Nulva: pitch falls as the head drops,
    // yaw positive left, roll positive to the right shoulder.
    struct Case {
        double yaw, pitch, roll;
        double nPitch, nRoll, nYaw;
    } cases[] = {
        {0, 20, 0, -20, 0, 0},  // head down
        {0, -10, 0, 10, 0, 0},  // head up
        {30, 0, 0, 0, 0, -30},  // turned right
        {0, 0, 15, 0, -15, 0},  // tilted left
    };
    for (const auto& c : cases) {
        const Attitude a = fromOpentrack(c.yaw, c.pitch, c.roll);
        EXPECT_EQ(a.pitch, c.nPitch);
        EXPECT_EQ(a.roll, c.nRoll);
        EXPECT_EQ(a.yaw, c.nYaw);
    }
}

// A run holds a head's datagrams: close in time and within a plausible turn of each other,
// 10 degrees plus 500 a second; a heading that crosses half a turn is a small step.
TEST(UdpMotionDecode, ARunContinuesOnlyWithinASecondAndAPlausibleHeadTurn)
{
    struct Case {
        const char* name;
        UdpMotionManager::Decoded previous;
        UdpMotionManager::Decoded next;
        bool continues;
    } cases[] = {
        {"the same pose", {1, 2, 3, 10.0}, {1, 2, 3, 10.0}, true},
        {"a second later", {1, 2, 3, 10.0}, {1, 2, 3, 11.0}, true},
        {"more than a second later", {1, 2, 3, 10.0}, {1, 2, 3, 11.001}, false},
        {"earlier", {1, 2, 3, 10.0}, {1, 2, 3, 9.999}, false},
        {"10 degrees at once", {0, -10, 0, 10.0}, {0, 0, 0, 10.0}, true},
        {"11 degrees at once", {0, 0, 0, 10.0}, {0, 0, 11, 10.0}, false},
        {"a quick turn at 60 Hz", {0, 0, 0, 10.0}, {18, 0, 0, 10.0 + 1.0 / 60}, true},
        {"a jump at 200 Hz", {0, 0, 0, 10.0}, {0, 30, 0, 10.005}, false},
        {"the heading 6 degrees across half a turn", {178, 0, 0, 10.0}, {-176, 0, 0, 10.0}, true},
        {"the heading half a turn round", {90, 0, 0, 10.0}, {-90, 0, 0, 10.0}, false},
        {"pitch does not wrap", {0, 179, 0, 10.0}, {0, -179, 0, 10.0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UdpMotionManager::continuesRun(c.previous, c.next), c.continues) << c.name;
}

// A tracker's run: the five datagrams that take the input (or the five after a break).
void sendRun(const Sender& sender, double yaw, double pitch, double roll, std::size_t count = UdpMotionManager::runLength)
{
    for (std::size_t i = 0; i < count; ++i)
        sender.send(opentrackDatagram(yaw, pitch, roll));
}

// A manager on an ephemeral port with a recorder attached, on a virtual loop.
struct UdpRig {
    VirtualRunLoop loop;
    CapturingLogSink logs;
    UdpMotionManager manager{0};
    Recorder recorder;
    UdpRig() { recorder.attach(manager); }
};

TEST(UdpMotionManager, ReceivesDatagramsOnLoopbackAndJudgesConnectionFromThem)
{
    VirtualRunLoop loop;
    CapturingLogSink logs;
    UdpMotionManager manager(0);
    Recorder recorder;
    recorder.attach(manager);
    ASSERT_NE(manager.boundPort(), 0);

    Sender sender(manager.boundPort());
    sender.send(opentrackDatagram(0, 0, 0, 47));      // refused: size
    sender.send(opentrackDatagram(0, std::nan(""), 0)); // refused: not finite
    // Four make no run yet: nothing is delivered and nothing connects.
    sendRun(sender, 30, 20, 15, UdpMotionManager::runLength - 1);
    ASSERT_TRUE(waitUntil(loop, [&] { return manager.counters().received == 6; }));
    EXPECT_TRUE(recorder.samples.empty());
    EXPECT_TRUE(recorder.reports.empty());
    // The fifth does, and brings the four before it, each with its own time.
    sender.send(opentrackDatagram(30, 20, 15));
    loop.advance(UdpMotionManager::batchInterval);
    ASSERT_EQ(recorder.samples.size(), UdpMotionManager::runLength);
    EXPECT_NEAR(recorder.samples[0].pitch * degrees, -20, 1e-9);
    EXPECT_NEAR(recorder.samples[0].roll * degrees, -15, 1e-9);
    EXPECT_NEAR(recorder.samples[0].yaw * degrees, -30, 1e-9);
    EXPECT_LT(recorder.samples[0].timestamp, recorder.samples[4].timestamp);
    EXPECT_EQ(recorder.reports, std::vector<std::string>{"connect"});

    const auto counters = manager.counters();
    EXPECT_EQ(counters.received, 7u);
    EXPECT_EQ(counters.accepted, 5u);
    EXPECT_EQ(counters.refusedSize, 1u);
    EXPECT_EQ(counters.refusedNotFinite, 1u);

    loop.advance(4.9);
    EXPECT_EQ(recorder.reports.size(), 1u);
    loop.advance(0.2);
    EXPECT_EQ(recorder.reports, (std::vector<std::string>{"connect", "disconnect"}));

    // Stopping the stream only gates delivery; the input and its judgement go on.
    manager.stopDeviceMotionUpdates();
    sendRun(sender, 0, 0, 0);
    ASSERT_TRUE(waitUntil(loop, [&] { return recorder.reports.size() == 3; }));
    EXPECT_EQ(recorder.samples.size(), 5u);

    manager.stopConnectionStatusUpdates();
    EXPECT_EQ(manager.boundPort(), 0);
    loop.advance(11);
    EXPECT_EQ(logs.count("udp motion: received=12 accepted=10 refused size=1 not-finite=1 range=0 position=0 out-of-run=0 "
                         "dropped=0 other-sender=0"),
              1u)
        << "summary missing";
}

TEST(UdpMotionManager, ATakenPortIsReportedThroughTheHandlerAndRetried)
{
    VirtualRunLoop loop;
    CapturingLogSink logs;
    const int blocker = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(blocker, reinterpret_cast<sockaddr*>(&address), &length);
    const std::uint16_t port = ntohs(address.sin_port);

    UdpMotionManager manager(port);
    Recorder recorder;
    recorder.attach(manager);
    loop.drain();
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_NE(recorder.errors[0].find("cannot listen on 127.0.0.1"), std::string::npos);
    EXPECT_EQ(manager.boundPort(), 0);

    ::close(blocker);
    loop.advance(5.0);
    EXPECT_EQ(manager.boundPort(), port);
    manager.stopConnectionStatusUpdates();
}

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = m_folder.path();
    }
    std::filesystem::path write(const std::string& text)
    {
        auto path = m_dir / "motion.csv";
        std::ofstream(path) << text;
        return path;
    }
    nulva::test::TempFolder m_folder;
    std::filesystem::path m_dir;
};

TEST_F(ReplayTest, PlaysRowsAtTheirOffsetsOnceAndSkipsBadRows)
{
    VirtualRunLoop loop;
    CapturingLogSink logs;
    ReplayMotionManager manager(write("# nulva-motion 1\n"
                                      "t,pitch,roll,yaw\n"
                                      "\n"
                                      "0.0,-1,0,0\n"
                                      "# a comment\n"
                                      "0.5,-2,0,0\n"
                                      "0.4,-3,0,0\n"       // time goes back
                                      "0.6,-4,0\n"         // too few fields
                                      "0.7,abc,0,0\n"      // not a number
                                      "0.8,-200,0,0\n"     // beyond half a turn
                                      "1.0,-5,0,0\n"));
    Recorder recorder;
    const double t0 = loop.uptime();
    recorder.attach(manager);
    loop.drain();
    ASSERT_EQ(recorder.samples.size(), 1u);
    loop.advance(0.49);
    EXPECT_EQ(recorder.samples.size(), 1u);
    loop.advance(0.01);
    ASSERT_EQ(recorder.samples.size(), 2u);
    EXPECT_NEAR(recorder.samples[1].timestamp - t0, 0.5, 1e-9);
    loop.advance(1.0);
    ASSERT_EQ(recorder.samples.size(), 3u);
    EXPECT_NEAR(recorder.samples[2].pitch * degrees, -5, 1e-9);
    EXPECT_EQ(manager.rowsSkipped(), 4u);
    EXPECT_TRUE(manager.finished());
    EXPECT_EQ(logs.count("motion replay " + platform::quotedForLog((m_dir / "motion.csv").string()) + ": skipping bad rows"),
              1u);
    loop.advance(10.0);
    EXPECT_EQ(recorder.reports, (std::vector<std::string>{"connect", "disconnect"}));
}

// A newline in the file's name forged a log line of its own, and a long path made a line of
// thousands of characters: the path is quoted and cut short like every outside text.
TEST_F(ReplayTest, ThePathIsQuotedInTheLog)
{
    VirtualRunLoop loop;
    CapturingLogSink logs;
    std::filesystem::path folder = m_dir;
    for (int i = 0; i < 15; ++i)
        folder /= std::string(200, 'd');
    std::filesystem::create_directories(folder);
    const auto file = folder / "motion\nnulva: engine started.csv";
    std::ofstream(file) << "# nulva-motion 1\nbad row\n0,1,2,3\n";
    ReplayMotionManager manager(file);
    Recorder recorder;
    recorder.attach(manager);
    loop.advance(1.0);
    ASSERT_EQ(manager.rowsSkipped(), 1u);
    bool told = false;
    for (const std::string& line : logs.messages()) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_LT(line.size(), 300u);
        told = told || line.find("skipping bad rows") != std::string::npos;
    }
    EXPECT_TRUE(told);
}

TEST_F(ReplayTest, AFileWithoutTheHeaderOrMissingIsAnError)
{
    VirtualRunLoop loop;
    CapturingLogSink logs;
    for (const auto& path : {write("t,pitch,roll,yaw\n0,1,2,3\n"), m_dir / "missing.csv"}) {
        ReplayMotionManager manager(path);
        Recorder recorder;
        recorder.attach(manager);
        loop.advance(1.0);
        EXPECT_TRUE(recorder.samples.empty());
        ASSERT_EQ(recorder.errors.size(), 1u);
    }
}

// A pipe nobody writes blocked the start in open(); /dev/zero was one endless first line read on
// the main thread. Only a regular file that starts with the header is played, and telling
// takes no waiting.
TEST_F(ReplayTest, OnlyARegularFileWithTheHeaderIsPlayed)
{
    VirtualRunLoop loop;
    const auto fifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto plain = m_dir / "plain.txt";
    std::ofstream(plain) << "not a recording\n";
    const auto longHeader = m_dir / "long.csv";
    std::ofstream(longHeader) << std::string(1 << 20, '#');
    const struct {
        std::filesystem::path file;
        const char* why;
    } refused[] = {
        {fifo, "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {m_dir, "is not a regular file"},
        {m_dir / "missing.csv", "cannot be read: No such file or directory"},
        {plain / "below", "cannot be read: Not a directory"},
        {plain, "is not a head-motion recording"},
        {longHeader, "is not a head-motion recording"},
    };
    for (const auto& [file, why] : refused) {
        const auto opened = ReplayMotionManager::open(file);
        ASSERT_TRUE(std::holds_alternative<std::string>(opened)) << file;
        EXPECT_NE(std::get<std::string>(opened).find(why), std::string::npos) << std::get<std::string>(opened);
    }
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<ReplayMotionManager>>(
        ReplayMotionManager::open(write("# nulva-motion 1\n0,1,2,3\n"))));
}

// A line of any length costs one bad row, not memory; a long run of lines to skip is read over
// many turns of the loop, so a quit request is never held up by the file.
TEST_F(ReplayTest, ALongLineIsABadRowAndLongRunsAreReadOverManyTurns)
{
    VirtualRunLoop loop;
    std::string text = "# nulva-motion 1\n";
    text += std::string(ReplayMotionManager::maxLineBytes + 1, '1') + "\n";
    text += "0.5," + std::string(3 << 20, '0') + "\n";
    for (int i = 0; i < 20000; ++i)
        text += "bad row\n";
    text += "1.0,-5,0,0\n";
    auto opened = ReplayMotionManager::open(write(text));
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<ReplayMotionManager>>(opened));
    ReplayMotionManager& manager = *std::get<std::shared_ptr<ReplayMotionManager>>(opened);
    Recorder recorder;
    recorder.attach(manager);
    EXPECT_GT(loop.drain(), 100u) << "read in many turns";
    loop.advance(1.0);
    ASSERT_EQ(recorder.samples.size(), 1u);
    EXPECT_NEAR(recorder.samples[0].pitch * degrees, -5, 1e-9);
    EXPECT_EQ(manager.rowsSkipped(), 20002u);
    EXPECT_TRUE(manager.finished());
}

TEST(ReplayRow, ParsesFourFiniteFields)
{
    EXPECT_TRUE(ReplayMotionManager::parseRow("0.25, -3.5 ,1,2"));
    EXPECT_FALSE(ReplayMotionManager::parseRow("0.25,-3.5,1,2,9"));
    EXPECT_FALSE(ReplayMotionManager::parseRow("-1,0,0,0"));
    EXPECT_FALSE(ReplayMotionManager::parseRow("1,nan,0,0"));
    EXPECT_FALSE(ReplayMotionManager::parseRow("1,inf,0,0"));
    EXPECT_FALSE(ReplayMotionManager::parseRow("1,0x10,0,0"));
    EXPECT_FALSE(ReplayMotionManager::parseRow("1," + std::string(300, '1') + ",0,0"));
}

TEST(DemoMotionManager, SamplesArePureFunctionsOfTheirIndexWhateverTheLoopsPace)
{
    std::vector<double> fine;
    std::vector<double> coarse;
    for (auto* out : {&fine, &coarse}) {
        VirtualRunLoop loop;
        DemoMotionManager manager;
        Recorder recorder;
        recorder.attach(manager);
        const double step = out == &fine ? 0.04 : 0.2;
        for (double t = 0; t < 10.0; t += step)
            loop.advance(step);
        for (const auto& s : recorder.samples)
            out->push_back(s.pitch);
    }
    ASSERT_GE(fine.size(), 240u);
    ASSERT_GE(coarse.size(), 240u);
    for (std::size_t i = 0; i < 240; ++i)
        EXPECT_EQ(fine[i], coarse[i]);
}

TEST(DemoMotionManager, FollowsItsScript)
{
    auto pitchAt = [](double seconds) { return DemoMotionManager::poseAt(std::int64_t(seconds / 0.04))->pitch; };
    const double upright = pitchAt(10);
    EXPECT_NEAR(pitchAt(100), upright, 3.0);
    const double cycle = DemoMotionManager::warmUp;
    EXPECT_NEAR(pitchAt(cycle + 110), upright - 8, 3.0);  // drifting
    EXPECT_NEAR(pitchAt(cycle + 160), upright - 28, 3.0); // slouching
    EXPECT_NEAR(pitchAt(cycle + 240), upright, 3.0);
    EXPECT_FALSE(DemoMotionManager::poseAt(std::int64_t((cycle + 330) / 0.04)));
    EXPECT_TRUE(DemoMotionManager::poseAt(std::int64_t((cycle + DemoMotionManager::cycleLength + 1) / 0.04)));
    // Looking up stays rare and small: a learned 85th percentile stays near the upright pitch.
    std::vector<double> warmUp;
    for (std::int64_t k = 0; k < std::int64_t(150 / 0.04); ++k)
        warmUp.push_back(DemoMotionManager::poseAt(k)->pitch);
    std::sort(warmUp.begin(), warmUp.end());
    const double median = warmUp[warmUp.size() / 2];
    const double p85 = warmUp[warmUp.size() * 85 / 100];
    EXPECT_LT(p85 - median, 1.5);
    EXPECT_LT(warmUp.back() - median, 3.0);
}

TEST(DemoMotionManager, ALongStallSendsOnlyTheLastSecond)
{
    VirtualRunLoop loop;
    DemoMotionManager manager;
    Recorder recorder;
    recorder.attach(manager);
    loop.stall(60.0);
    EXPECT_EQ(recorder.samples.size(), 25u);
}

} // namespace

namespace {

TEST(UdpMotionManager, RefusesEveryMalformedDatagramWithoutASampleOrAConnect)
{
    UdpRig rig;
    auto& [loop, logs, manager, recorder] = rig;
    Sender sender(manager.boundPort());
    const double nan = std::nan("");
    const std::vector<std::vector<std::uint8_t>> refused = {
        {},
        opentrackDatagram(0, 0, 0, 47),
        opentrackDatagram(0, 0, 0, 49),
        std::vector<std::uint8_t>(4096, 0x41),
        opentrackDatagram(nan, 0, 0),
        opentrackDatagram(0, nan, 0),
        opentrackDatagram(0, 0, nan),
        opentrackDatagram(INFINITY, 0, 0),
        opentrackDatagram(0, -INFINITY, 0),
        opentrackDatagram(0, 0, INFINITY),
        opentrackDatagram(180.0001, 0, 0),
        opentrackDatagram(0, -180.0001, 0),
        opentrackDatagram(0, 0, 1e308),
        opentrackDatagram(0, 0, 0, 48, {std::nan(""), 0, 0}),
        opentrackDatagram(0, 0, 0, 48, {0, 0, 2000}),
    };
    for (const auto& bytes : refused)
        sender.send(bytes);
    ASSERT_TRUE(waitUntil(loop, [&] { return manager.counters().received == refused.size(); }));
    loop.advance(6.0);
    const auto c = manager.counters();
    EXPECT_EQ(c.accepted, 0u);
    EXPECT_EQ(c.refusedSize + c.refusedNotFinite + c.refusedRange + c.refusedPosition, refused.size());
    EXPECT_EQ(c.refusedPosition, 1u);
    EXPECT_TRUE(recorder.samples.empty());
    EXPECT_TRUE(recorder.reports.empty());
    manager.stopConnectionStatusUpdates();
}

TEST(UdpMotionManager, AFloodKeepsItsQueueBoundedAndCountsEveryDatagram)
{
    UdpRig rig;
    auto& [loop, logs, manager, recorder] = rig;
    Sender sender(manager.boundPort());
    const auto valid = opentrackDatagram(1, 2, 3);
    // The main loop is not drained while the flood arrives: the reader must not queue it all.
    for (int i = 0; i < 100000; ++i)
        sender.send(i % 10 == 0 ? opentrackDatagram(0, 0, 0, 12) : valid);
    std::uint64_t last = ~0ull;
    for (int i = 0; i < 200; ++i) { // until the reader has taken what the kernel kept
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto now = manager.counters().received;
        if (now == last)
            break;
        last = now;
    }
    loop.drain();
    const auto c = manager.counters();
    EXPECT_GT(c.received, 0u);
    EXPECT_LE(c.received, UdpMotionManager::maxReadPerTurn) << "one turn read it";
    EXPECT_EQ(c.batches, 1u);
    EXPECT_EQ(c.accepted + c.refusedSize + c.refusedNotFinite + c.refusedRange + c.refusedPosition + c.otherSender, c.received);
    // A refused datagram in every ten breaks the run: the four valid ones after it wait for the fifth.
    EXPECT_LE(recorder.samples.size() + c.outOfRun, c.accepted);
    EXPECT_GE(recorder.samples.size() + c.outOfRun + UdpMotionManager::runLength - 1, c.accepted);
    EXPECT_GT(c.dropped, 0u) << "the kernel's losses are counted";
    manager.stopConnectionStatusUpdates();
}

// The loop wakes once for the first datagram after a quiet spell, then reads what has arrived
// once per batch interval until a read finds nothing; every sample keeps its time of receipt.
TEST(UdpMotionManager, ReadsInBatchesOnePerIntervalKeepingOrderAndTimesOfReceipt)
{
    UdpRig rig;
    auto& [loop, logs, manager, recorder] = rig;
    Sender sender(manager.boundPort());

    for (int i = 0; i < 5; ++i)
        sender.send(opentrackDatagram(0, i, 0));
    ASSERT_TRUE(waitUntil(loop, [&] { return manager.counters().received == 5; }));
    EXPECT_EQ(manager.counters().batches, 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int i = 5; i < 10; ++i)
        sender.send(opentrackDatagram(0, i, 0));
    // Arrivals between batches wake nothing: they wait for the next interval.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    loop.drain();
    EXPECT_EQ(manager.counters().received, 5u);
    loop.advance(UdpMotionManager::batchInterval);
    EXPECT_EQ(manager.counters().received, 10u);
    EXPECT_EQ(manager.counters().batches, 2u);

    ASSERT_EQ(recorder.samples.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_NEAR(recorder.samples[i].pitch * degrees, -double(i), 1e-9) << "in the order sent";
        if (i > 0) {
            EXPECT_GE(recorder.samples[i].timestamp, recorder.samples[i - 1].timestamp);
        }
        EXPECT_LE(recorder.samples[i].timestamp, loop.uptime());
    }
    EXPECT_LT(recorder.samples[9].timestamp, loop.uptime()) << "stamped on receipt, not on reading";

    // A read that finds nothing ends the batches; the next datagram wakes the loop again.
    loop.advance(UdpMotionManager::batchInterval);
    EXPECT_EQ(manager.counters().batches, 2u);
    loop.advance(0.5);
    sender.send(opentrackDatagram(0, 1, 0));
    ASSERT_TRUE(waitUntil(loop, [&] { return recorder.samples.size() == 11; }));
    EXPECT_EQ(manager.counters().batches, 3u);
    EXPECT_EQ(recorder.reports, std::vector<std::string>{"connect"});
    manager.stopConnectionStatusUpdates();
}

// Lets the reader take what the kernel holds: the loop's batches run on virtual time, the
// datagrams arrive on real time.
bool pumpUntil(VirtualRunLoop& loop, const std::function<bool()>& done)
{
    return waitUntil(done, [&loop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        loop.advance(UdpMotionManager::batchInterval);
    });
}

bool allPitchesNear(const std::vector<DeviceMotion>& samples, std::size_t from, double pitch)
{
    return std::all_of(samples.begin() + std::ptrdiff_t(from), samples.end(),
                       [pitch](const DeviceMotion& m) { return std::abs(m.pitch * degrees - pitch) < 1e-9; });
}

// An upright tracker runs; a second sender slouches 40° at the same pace. Only the first
// sender with a run of five is heard until its datagrams have made no run for the disconnect
// time; then the next one (a tracker restarted on a new port) takes the input.
TEST(UdpMotionManager, OneTrackerAtATimeUntilItFallsSilent)
{
    UdpRig rig;
    auto& [loop, logs, manager, recorder] = rig;
    Sender tracker(manager.boundPort());
    Sender second(manager.boundPort());
    const auto upright = opentrackDatagram(0, 0, 0);
    const auto slouched = opentrackDatagram(0, 40, 0);

    // All queued before the first read, in turns: the first run of five decides, and the
    // other's datagrams count for nothing.
    second.send(opentrackDatagram(0, 40, 0, 12));
    for (std::size_t i = 0; i < UdpMotionManager::runLength; ++i) {
        tracker.send(upright);
        second.send(slouched);
    }
    ASSERT_TRUE(pumpUntil(loop, [&] { return manager.counters().received == 11; }));
    EXPECT_EQ(recorder.samples.size(), UdpMotionManager::runLength);
    EXPECT_EQ(manager.counters().outOfRun, UdpMotionManager::runLength - 1) << "the second's run, never finished";
    EXPECT_EQ(manager.counters().otherSender, 1u) << "the slouch queued after the tracker took the input";

    // A second of both at 60 Hz: every upright sample, and none of the slouch even reaches the
    // reader: the kernel drops it.
    for (int i = 0; i < 60; ++i) {
        tracker.send(upright);
        second.send(slouched);
        loop.advance(1.0 / 60);
    }
    ASSERT_TRUE(pumpUntil(loop, [&] { return recorder.samples.size() == 65; })) << recorder.samples.size();
    EXPECT_TRUE(allPitchesNear(recorder.samples, 0, 0.0));
    EXPECT_EQ(manager.counters().received, 11u + 60u);
    EXPECT_EQ(recorder.reports, std::vector<std::string>{"connect"});

    // The tracker stops. Within the disconnect time the input still waits for it...
    loop.advance(4.9);
    sendRun(second, 0, 40, 0);
    loop.advance(0.05);
    EXPECT_EQ(recorder.samples.size(), 65u);
    // ...after it, the next sender with a run owns it, and the old port is out.
    loop.advance(0.1);
    EXPECT_EQ(recorder.reports, (std::vector<std::string>{"connect", "disconnect"}));
    sendRun(second, 0, 40, 0);
    ASSERT_TRUE(pumpUntil(loop, [&] { return recorder.samples.size() == 70; }));
    EXPECT_TRUE(allPitchesNear(recorder.samples, 65, -40.0));
    tracker.send(upright);
    second.send(slouched);
    ASSERT_TRUE(pumpUntil(loop, [&] { return recorder.samples.size() == 71; }));
    EXPECT_TRUE(allPitchesNear(recorder.samples, 65, -40.0));
    EXPECT_EQ(recorder.reports, (std::vector<std::string>{"connect", "disconnect", "connect"}));
    EXPECT_EQ(logs.count("udp motion input free again after 5 s without a run of 5"), 1u);
    manager.stopConnectionStatusUpdates();
}

// The owner's datagrams turn to junk (its port taken over, or a tracker gone wrong): for the
// disconnect time nothing of it is delivered, then the input is free as after silence, and a
// tracker with a run takes it. Junk that only now and then breaks the rule keeps nothing alive.
TEST(UdpMotionManager, AnOwnerWhoseDatagramsBreakEveryRunLosesTheInputAsIfSilent)
{
    UdpRig rig;
    auto& [loop, logs, manager, recorder] = rig;
    Sender owner(manager.boundPort());
    sendRun(owner, 0, 0, 0);
    ASSERT_TRUE(pumpUntil(loop, [&] { return recorder.samples.size() == UdpMotionManager::runLength; }));
    // Five seconds at 60 Hz: good poses, but every fourth datagram's position is not a number.
    for (int i = 0; i < 5 * 60; ++i) {
        owner.send(opentrackDatagram(0, 20, 0, 48, {i % 4 == 0 ? std::nan("") : 0.0, 0, 0}));
        loop.advance(1.0 / 60);
    }
    loop.advance(0.2);
    EXPECT_EQ(recorder.samples.size(), UdpMotionManager::runLength) << "nothing of the junk was delivered";
    EXPECT_EQ(recorder.reports, (std::vector<std::string>{"connect", "disconnect"}));
    EXPECT_GT(manager.counters().outOfRun, 200u);

    Sender tracker(manager.boundPort());
    sendRun(tracker, 0, 10, 0);
    ASSERT_TRUE(pumpUntil(loop, [&] { return recorder.samples.size() == 2 * UdpMotionManager::runLength; }));
    EXPECT_TRUE(allPitchesNear(recorder.samples, UdpMotionManager::runLength, -10.0));
    EXPECT_EQ(recorder.reports, (std::vector<std::string>{"connect", "disconnect", "connect"}));
    manager.stopConnectionStatusUpdates();
}

// A flood of the largest datagrams from another port while a tracker runs: with nothing read
// in between, every tracker datagram still gets through.
TEST(UdpMotionManager, AFloodFromAnotherPortCannotCrowdOutTheTracker)
{
    UdpRig rig;
    auto& [loop, logs, manager, recorder] = rig;
    Sender tracker(manager.boundPort());
    Sender flood(manager.boundPort());
    sendRun(tracker, 0, 5, 0);
    ASSERT_TRUE(pumpUntil(loop, [&] { return recorder.samples.size() == UdpMotionManager::runLength; }));

    const std::vector<std::uint8_t> junk(65507, 0x5A);
    constexpr int trackerDatagrams = 40;
    for (int i = 0; i < trackerDatagrams; ++i) {
        tracker.send(opentrackDatagram(0, 5, 0));
        for (int j = 0; j < 4; ++j)
            flood.send(junk);
    }
    constexpr std::size_t all = UdpMotionManager::runLength + trackerDatagrams;
    ASSERT_TRUE(pumpUntil(loop, [&] { return recorder.samples.size() == all; })) << recorder.samples.size() << " of " << all;
    EXPECT_EQ(manager.counters().refusedSize, 0u) << "the junk never reached the reader";
    manager.stopConnectionStatusUpdates();
}

// While relaxed, a head that has held still for a second is read every quarter second; the
// read that finds it moved brings back the batch interval, so a movement is seen at most a
// quarter second after it came. Taking the relaxation back cuts a long wait short.
TEST(UdpMotionManager, AStillHeadIsReadEveryQuarterSecondWhileRelaxed)
{
    UdpRig rig;
    auto& [loop, logs, manager, recorder] = rig;
    Sender sender(manager.boundPort());
    manager.setRelaxed(0.5);
    sendRun(sender, 0, 0, 0);
    ASSERT_TRUE(waitUntil(loop, [&] { return recorder.samples.size() == UdpMotionManager::runLength; }));
    // A tracker at 60 Hz, each datagram in the socket before the loop's time passes it.
    auto track = [&](double seconds, const std::function<double(int)>& pitch) {
        for (int i = 0; i < int(std::lround(seconds * 60)); ++i) {
            sender.send(opentrackDatagram(0, pitch(i), 0));
            loop.advance(1.0 / 60);
        }
    };
    auto still = [](int) { return 0.0; };
    auto batchesOver = [&](double seconds, const std::function<double(int)>& pitch) {
        const auto before = manager.counters().batches;
        track(seconds, pitch);
        return manager.counters().batches - before;
    };

    track(1.5, still);
    EXPECT_NEAR(double(batchesOver(2, still)), 8, 1) << "every quarter second";

    // Moved by a degree: seen at the next read, and read every batch interval again.
    const std::size_t before = recorder.samples.size();
    const double movedAt = loop.uptime();
    double seenAt = 0;
    for (int i = 0; i < 60 && seenAt == 0; ++i) {
        sender.send(opentrackDatagram(0, 1, 0));
        loop.advance(1.0 / 60);
        if (recorder.samples.size() > before && std::abs(recorder.samples.back().pitch * degrees + 1) < 1e-9)
            seenAt = loop.uptime();
    }
    ASSERT_GT(seenAt, 0);
    EXPECT_LE(seenAt - movedAt, LocalMotionManager::stillReadInterval + 1.0 / 60);
    // The rest is broken once the short mean has passed half a degree, a few samples in: at the
    // latest the read after brings back the batch interval.
    track(LocalMotionManager::stillReadInterval, [](int) { return 1.0; });
    // Turning at 6 degrees a second.
    auto moving = [](int i) { return 1 + i * 0.1; };
    EXPECT_NEAR(double(batchesOver(1, moving)), 25, 1);

    // Still again, then not relaxed: the next read comes within a batch interval.
    track(1.5, still);
    ASSERT_NEAR(double(batchesOver(1, still)), 4, 1);
    manager.setRelaxed(std::nullopt);
    const auto batches = manager.counters().batches;
    sender.send(opentrackDatagram(0, 0, 0));
    loop.advance(UdpMotionManager::batchInterval);
    EXPECT_EQ(manager.counters().batches, batches + 1);
    EXPECT_NEAR(double(batchesOver(1, still)), 25, 1);
    manager.stopConnectionStatusUpdates();
}

// The rest rule alone: samples delivered as a batch reader delivers them, its pace read after
// each.
class RestProbe final : public LocalMotionManager {
public:
    using LocalMotionManager::deliverSample;
    using LocalMotionManager::readInterval;

protected:
    void startInput() override {}
    void stopInput() override {}
};

// A still head as a real tracker reports it, never twice the same angles, noise of a few tenths
// of a degree on each: once still for a second the reader keeps the slow pace for the rest of the
// minute. A turn of a degree on any axis (a yaw about the half turn too) brings the batch pace
// back within half a slow read of sample time.
TEST(LocalMotionManager, ANoisyStillHeadKeepsTheSlowPaceAndATurnBreaksItAtOnce)
{
    struct Case {
        double rate;
        double noise; // degrees, one standard deviation on each angle
        int axis;     // turned by a degree: 0 pitch, 1 roll, 2 yaw
        double yaw;   // where the head rests
    } cases[] = {
        {60, 0.2, 0, 0},    {60, 0.25, 1, 0},    {250, 0.3, 2, 0},
        {250, 0.2, 0, 0},   {25, 0.2, 1, 0},     {60, 0.2, 2, 179.8},
    };
    constexpr double batch = UdpMotionManager::batchInterval;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, noise " << c.noise << ", axis " << c.axis);
        VirtualRunLoop loop;
        RestProbe probe;
        probe.startConnectionStatusUpdates();
        probe.setRelaxed(0.5);
        std::mt19937 seeded(41);
        std::normal_distribution<double> noise(0.0, c.noise);
        const auto wrapped = [](double yaw) { return std::remainder(yaw, 360.0); };
        double turned = 0;
        const auto sample = [&] {
            double angles[3] = {-4.4 + noise(seeded), noise(seeded), c.yaw + noise(seeded)};
            angles[c.axis] += turned;
            loop.advance(1.0 / c.rate);
            probe.deliverSample(angles[0], angles[1], wrapped(angles[2]), loop.uptime(), loop.now());
            return probe.readInterval(batch);
        };
        for (int i = 0; i < int(1.5 * c.rate); ++i)
            sample();
        int slow = 0;
        const int minute = int(60 * c.rate);
        for (int i = 0; i < minute; ++i)
            slow += sample() == LocalMotionManager::stillReadInterval ? 1 : 0;
        EXPECT_EQ(slow, minute) << "the noise broke the rest";

        turned = 1;
        double broken = -1;
        const double turnedAt = loop.uptime();
        for (int i = 0; i < int(c.rate) && broken < 0; ++i) {
            if (sample() == batch)
                broken = loop.uptime() - turnedAt;
        }
        EXPECT_GE(broken, 0) << "the turn never broke the rest";
        EXPECT_LT(broken, LocalMotionManager::stillReadInterval / 2);
        probe.stopConnectionStatusUpdates();
    }
}

// The handler may replace the stream while it runs: the running one lives until it returns,
// and the next sample goes to the new one.
TEST(LocalMotionManager, AHandlerMayReplaceTheStreamWhileItRuns)
{
    VirtualRunLoop loop;
    DemoMotionManager manager;
    std::vector<std::string> calls;
    manager.startConnectionStatusUpdates();
    manager.startDeviceMotionUpdates([&manager, &calls, name = std::string(64, 'a')](
                                         const std::optional<DeviceMotion>&, const std::optional<std::string>&) {
        manager.startDeviceMotionUpdates([&calls, name = std::string(64, 'b')](const std::optional<DeviceMotion>&,
                                                                              const std::optional<std::string>&) {
            calls.push_back(name);
        });
        manager.stopDeviceMotionUpdates();
        manager.startDeviceMotionUpdates([&calls, name = std::string(64, 'c')](const std::optional<DeviceMotion>&,
                                                                              const std::optional<std::string>&) {
            calls.push_back(name);
        });
        // Still its own captures: they must not have gone with the replaced handler.
        calls.push_back(name);
    });
    loop.advance(DemoMotionManager::sampleInterval * 2.5);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::string(64, 'a'));
    for (std::size_t i = 1; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], std::string(64, 'c'));
    manager.stopConnectionStatusUpdates();
}

TEST(UdpMotionManager, NothingArrivesAfterStop)
{
    VirtualRunLoop loop;
    CapturingLogSink logs;
    UdpMotionManager manager(0);
    Recorder recorder;
    recorder.attach(manager);
    const std::uint16_t port = manager.boundPort();
    manager.stopDeviceMotionUpdates();
    manager.stopConnectionStatusUpdates();
    manager.setDelegate(nullptr);
    Sender sender(port);
    sender.send(opentrackDatagram(1, 2, 3));
    loop.advance(1.0);
    EXPECT_TRUE(recorder.samples.empty());
    EXPECT_TRUE(recorder.reports.empty());
}

TEST(MotionManagerChoice, NamesEachBackendAndRefusesOthers)
{
    VirtualRunLoop loop;
    for (const char* good : {"demo", "udp", "udp:5000"})
        EXPECT_TRUE(std::holds_alternative<std::shared_ptr<HeadphoneMotionManager>>(makeMotionManager(good))) << good;
    nulva::test::TempFolder folder;
    std::ofstream(folder / "x.csv") << "# nulva-motion 1\n";
    const auto replay = makeMotionManager("replay:" + (folder / "x.csv").string());
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<HeadphoneMotionManager>>(replay));
    EXPECT_TRUE(dynamic_cast<ReplayMotionManager*>(std::get<0>(replay).get()));
    for (const char* bad : {"", "udp:", "udp:0", "udp:70000", "udp:12ab", "replay:", "replay:/nonexistent",
                            "replay:/dev/zero", "airpods", "UDP"})
        EXPECT_TRUE(std::holds_alternative<std::string>(makeMotionManager(bad))) << bad;
}

} // namespace
