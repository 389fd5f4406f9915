/*
 * Checks how the route follows the default output device and publishes its name and whether it is
 * Bluetooth. Starting reads the device at once; a later switch reaches a listener, which queues a
 * refresh on the loop, so results appear only after a drain. Tests therefore set the device before
 * start, or switch it and drain, and compare the lists of published values.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/FakeAudioOutputDevices.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "posture/HeadphoneRoute.h"

namespace nulva {
namespace {

using platform::AudioDeviceID;
using platform::AudioTransportType;
using Device = platform::FakeAudioOutputDevices::Device;
using Name = std::optional<std::string>;

constexpr AudioDeviceID speakers = 1;
constexpr AudioDeviceID phones = 2;
constexpr AudioDeviceID buds = 3;          // a second Bluetooth device (LE)
constexpr AudioDeviceID nameless = 4;      // its name cannot be read
constexpr AudioDeviceID emptyName = 5;     // Bluetooth with an empty name
constexpr AudioDeviceID noTransport = 6;   // its transport cannot be read
// No device is registered under this id; it stands for having no default output.
constexpr AudioDeviceID none = 0;

class HeadphoneRouteTest : public testing::Test {
protected:
    HeadphoneRouteTest()
    {
        devices->addDevice(speakers, Device{"Built-in Speakers", AudioTransportType::builtIn});
        devices->addDevice(phones, Device{"Mara's Headphones", AudioTransportType::bluetooth});
        devices->addDevice(buds, Device{"Desk Buds", AudioTransportType::bluetoothLE});
        devices->addDevice(nameless, Device{std::nullopt, AudioTransportType::usb});
        devices->addDevice(emptyName, Device{"", AudioTransportType::bluetooth});
        devices->addDevice(noTransport, Device{"USB DAC", std::nullopt});
    }

    // Records every publish from now on (the current values delivered on subscribe are dropped).
    void record()
    {
        // Ends earlier subscriptions first, so that a second call does not record each value
        // twice.
        m_subscriptions.clear();
        m_subscriptions.push_back(route.outputName.sink([this](const Name& name) { names.push_back(name); }));
        m_subscriptions.push_back(route.isBluetooth.sink([this](bool value) { flags.push_back(value); }));
        names.clear();
        flags.clear();
    }

    platform::VirtualRunLoop loop;
    std::shared_ptr<platform::FakeAudioOutputDevices> devices = std::make_shared<platform::FakeAudioOutputDevices>();
    HeadphoneRoute route{devices};
    std::vector<Name> names;
    std::vector<bool> flags;

private:
    // Declared last so that it is destroyed first: the sinks write into names and flags and must
    // end before those do.
    std::vector<platform::AnyCancellable> m_subscriptions;
};

TEST_F(HeadphoneRouteTest, StartReadsTheCurrentOutputAtOnce)
{
    devices->setDefaultDevice(phones);
    record();
    // No drain follows: the values have to be there when start returns.
    route.start();
    EXPECT_EQ(names, (std::vector<Name>{"Mara's Headphones"}));
    EXPECT_EQ(flags, (std::vector<bool>{true}));
    EXPECT_EQ(devices->listenersAdded(), 1);
}

struct SwitchCase {
    std::string name;
    std::optional<AudioDeviceID> from; // nullopt: the read fails
    std::optional<AudioDeviceID> to;
    std::vector<Name> names;           // published on the switch
    std::vector<bool> flags;
};

// Name and flag are compared separately: going from one Bluetooth device to another publishes a
// new name but no flag, and an unreadable name leaves the speakers' false flag unrepeated. Having
// no device is the exception, as both values are then published even if nothing changed. A failed
// read takes the same path.
TEST_F(HeadphoneRouteTest, ASwitchPublishesOnlyWhatChangedExceptNoDevice)
{
    const std::vector<SwitchCase> cases = {
        {"speakers to headphones", speakers, phones, {"Mara's Headphones"}, {true}},
        {"headphones back to speakers", phones, speakers, {"Built-in Speakers"}, {false}},
        {"between two Bluetooth devices", phones, buds, {"Desk Buds"}, {}},
        {"the same device again", phones, phones, {}, {}},
        {"headphones to no device", phones, none, {std::nullopt}, {false}},
        {"no device stays no device, written again", none, none, {std::nullopt}, {false}},
        {"a failed read counts as no device", phones, std::nullopt, {std::nullopt}, {false}},
        {"an unreadable name", speakers, nameless, {std::nullopt}, {}},
        {"an empty name is no name, the transport still counts", speakers, emptyName, {std::nullopt}, {true}},
        {"an unreadable transport is not Bluetooth", phones, noTransport, {"USB DAC"}, {false}},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeadphoneRoute subject(devices);
        // Set before start, so the starting device is already the current value and only the
        // switch below is recorded.
        devices->setDefaultDevice(c.from);
        subject.start();
        std::vector<Name> published;
        std::vector<bool> publishedFlags;
        // A new subscriber gets the current value at once; dropping it leaves what the switch
        // publishes.
        auto a = subject.outputName.publisher().dropFirst().sink([&](const Name& n) { published.push_back(n); });
        auto b = subject.isBluetooth.publisher().dropFirst().sink([&](bool v) { publishedFlags.push_back(v); });

        devices->switchTo(c.to);
        EXPECT_TRUE(published.empty() && publishedFlags.empty()) << "the refresh runs one turn later";
        loop.drain();
        EXPECT_EQ(published, c.names);
        EXPECT_EQ(publishedFlags, c.flags);
    }
}

// A repeated start or stop changes nothing, so one stop is enough however often start was called.
// A switch made while stopped is not published, but the next start reads the device afresh and
// catches up: the name goes to the headphones without another switch. Subscribers stay attached
// throughout.
TEST_F(HeadphoneRouteTest, ListenerIsRegisteredOncePerStartAndGoneAfterStop)
{
    devices->setDefaultDevice(speakers);
    route.start();
    route.start();
    EXPECT_EQ(devices->listenersAdded(), 1);
    EXPECT_EQ(devices->activeListeners(), 1u);

    route.stop();
    route.stop();
    EXPECT_EQ(devices->listenersRemoved(), 1);
    EXPECT_FALSE(route.isWatching());

    record();
    devices->switchTo(phones);
    loop.drain();
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(flags.empty());

    route.start();
    EXPECT_EQ(devices->listenersAdded(), 2);
    EXPECT_EQ(names, (std::vector<Name>{"Mara's Headphones"}));
    devices->switchTo(speakers);
    loop.drain();
    EXPECT_EQ(names, (std::vector<Name>{"Mara's Headphones", "Built-in Speakers"}));
}

// The refresh is still queued when the route is destroyed, and its task outlives the route.
// Destruction removes the listener, and the task, when it runs, must not touch the route that is
// gone.
TEST_F(HeadphoneRouteTest, AQueuedRefreshOfADestroyedRouteDoesNothing)
{
    auto subject = std::make_unique<HeadphoneRoute>(devices);
    subject->start();
    devices->switchTo(phones);
    EXPECT_EQ(loop.pendingTasks(), 1u);
    subject.reset();
    EXPECT_EQ(devices->activeListeners(), 0u);
    // Taken after the destruction, so any further read can only come from the queued task.
    const int reads = devices->defaultReads();
    loop.drain();
    EXPECT_EQ(devices->defaultReads(), reads);
}

} // namespace
} // namespace nulva
