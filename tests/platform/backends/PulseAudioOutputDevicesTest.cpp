/*
 * Changes a real PulseAudio server through pactl and checks that the default output's identity,
 * name and transport type follow. Each change is made from outside the process, so the test waits
 * on the loop until the devices object shows it. The steps form one sequence: later ones rely on
 * sinks loaded earlier, and the last one ends the server.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/audio/PulseAudioOutputDevices.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitUntil.h"

// Runs under backend_env.py pulseaudio: a private server without sinks.

namespace platform {
namespace {

using nulva::test::waitUntil;

// The arguments pass through the shell, so quoting in them is the shell's to resolve. Only
// standard output is discarded; pactl's errors still show. The result is 0 on success.
int pactl(const std::string& arguments)
{
    return std::system(("pactl " + arguments + " >/dev/null").c_str());
}

class PulseAudioOutputDevicesTest : public testing::Test {
protected:
    VirtualRunLoop loop;
    CapturingLogSink log;
    PulseAudioOutputDevices devices;

    bool defaultIs(const std::string& name)
    {
        // Tells apart three answers: no value when the server cannot be read, 0 when there is no
        // sink, and otherwise a device. Only the last is asked for its name.
        const std::optional<AudioDeviceID> device = devices.defaultOutputDevice();
        return device && *device != 0 && devices.deviceName(*device) == name;
    }
};

TEST_F(PulseAudioOutputDevicesTest, TheDefaultOutputFollowsTheServer)
{
    int changes = 0;
    ObserverToken listener = devices.addDefaultOutputListener([&] { ++changes; });

    ASSERT_TRUE(waitUntil(loop, [&] { return devices.defaultOutputDevice().has_value(); }));
    EXPECT_EQ(devices.defaultOutputDevice(), AudioDeviceID{0}) << "no sink yet";

    // A sink that says it is Bluetooth, made the default.
    ASSERT_EQ(pactl(R"(load-module module-null-sink sink_name=phones "sink_properties='device.bus=bluetooth device.description=\"Test Phones\"'")"), 0);
    ASSERT_EQ(pactl("set-default-sink phones"), 0);
    ASSERT_TRUE(waitUntil(loop, [&] { return defaultIs("Test Phones"); }));
    const AudioDeviceID phones = *devices.defaultOutputDevice();
    EXPECT_EQ(devices.transportType(phones), AudioTransportType::bluetooth);

    // A plain sink: the route follows, and it is not Bluetooth.
    const int changesBefore = changes;
    ASSERT_EQ(pactl("load-module module-null-sink sink_name=speakers sink_properties=device.description=Speakers"), 0);
    ASSERT_EQ(pactl("set-default-sink speakers"), 0);
    ASSERT_TRUE(waitUntil(loop, [&] { return defaultIs("Speakers"); }));
    const AudioDeviceID speakers = *devices.defaultOutputDevice();
    EXPECT_NE(speakers, phones);
    EXPECT_EQ(devices.transportType(speakers), AudioTransportType::virtualDevice);
    EXPECT_GT(changes, changesBefore);

    ASSERT_EQ(pactl("set-default-sink phones"), 0);
    ASSERT_TRUE(waitUntil(loop, [&] { return defaultIs("Test Phones"); }));
    EXPECT_EQ(devices.transportType(*devices.defaultOutputDevice()), AudioTransportType::bluetooth);

    // No sink left: no device.
    ASSERT_EQ(pactl("unload-module module-null-sink"), 0);
    ASSERT_TRUE(waitUntil(loop, [&] { return devices.defaultOutputDevice() == AudioDeviceID{0}; }));

    // The server goes away: the reads fail, and that is logged once.
    listener = ObserverToken();
    ASSERT_EQ(pactl("exit"), 0);
    ASSERT_TRUE(waitUntil(loop, [&] { return !devices.defaultOutputDevice().has_value(); }));
    // Lets 30 s of virtual time pass, so that a message repeated on a timer would show up in the
    // count below.
    loop.advance(30);
    auto failures = [&] { return nulva::test::countStartingWith(log, "no pulseaudio server"); };
    ASSERT_TRUE(waitUntil(loop, [&] { return failures() > 0; }));
    EXPECT_EQ(failures(), 1u);
}

} // namespace
} // namespace platform
