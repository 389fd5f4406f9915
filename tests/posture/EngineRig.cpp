/*
 * Builds the engine with its services on one virtual loop and gives tests short ways to move time,
 * feed head samples and read back the day files. Work that the services queue runs only when the
 * loop is drained or advanced, so the helpers here drain after each step whose effect the next one
 * needs.
 */
#include "EngineRig.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/foundation/Calendar.h"
#include "posture/AirPodsMotionSource.h"
#include "posture/DayFile.h"

namespace nulva {

namespace {

// Multiplies first, so degrees beyond about 5.7e307 would overflow; the 5e307 used by a test still
// fits.
double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

std::shared_ptr<platform::HeadphoneMotionManager> makeOrFake(const EngineRig::ManagerFactory& make)
{
    if (make)
        return make();
    return std::make_shared<platform::FakeHeadphoneMotionManager>(3);
}

} // namespace

// The engine is the last member, so it is destroyed first, while the services it was given still
// exist. The cast leaves sensor null for a manager of another type, and emit then returns false.
EngineRig::EngineRig(platform::Date start, const ManagerFactory& makeManager)
    : loop(start)
    , manager(makeOrFake(makeManager))
    , sensor(std::dynamic_pointer_cast<platform::FakeHeadphoneMotionManager>(this->manager))
    , outputs(std::make_shared<platform::FakeAudioOutputDevices>())
    , session(std::make_shared<platform::FakeSessionMonitor>())
    , settings(defaults)
    , hub(std::make_shared<AirPodsMotionSource>(this->manager), stillTolerance)
    , calibration(defaults)
    , presence(session)
    , pause(defaults)
    , history(dir.path() / "History", platform::Calendar::withTimeZone("UTC"))
    , route(outputs)
    , engine(hub, settings, calibration, presence, pause, history, route)
{
    outputs->addDevice(speakers, {std::string("Speakers"), platform::AudioTransportType::builtIn});
    outputs->addDevice(pods, {std::string(podsName), platform::AudioTransportType::bluetooth});
}

bool EngineRig::emit(double pitch, double roll, double yaw)
{
    if (!sensor)
        return false;
    return sensor->emitMotion(platform::DeviceMotion{radians(pitch), radians(roll), radians(yaw), loop.uptime()});
}

void EngineRig::stream(double seconds, double pitch)
{
    // Time moves before the sample is sent, so a tick on a whole second sees the sample from a
    // quarter second earlier. A length between quarters is rounded up: 0.3 s sends two samples.
    for (double t = 0; t < seconds; t += 0.25) {
        loop.advance(0.25);
        emit(pitch);
    }
}

void EngineRig::startTracking()
{
    engine.start();
    loop.drain();
    emit(0);
    loop.drain();
    calibration.save(HeadAttitude{0, 0, 0});
    loop.drain();
}

void EngineRig::useOutput(platform::AudioDeviceID device)
{
    outputs->switchTo(device);
    loop.drain();
}

std::optional<DayLog> EngineRig::dayFile(const std::string& key) const
{
    std::ifstream in(dir.path() / "History" / (key + ".json"), std::ios::binary);
    if (!in)
        return std::nullopt;
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DayFile::decode(bytes);
}

std::string EngineRig::todayKey() const
{
    return history.calendar().dayKey(loop.now());
}

// Minutes found only in day are not looked at. A minute not listed in changes must match exactly;
// with one change, 41 upright against 40 passes.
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

} // namespace nulva
