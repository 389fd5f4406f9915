/*
 * Talks to a mocked notification daemon over sd-bus and checks that it answers, records calls and
 * emits signals on request. The fixture opens a session bus connection for each test; notify()
 * sends a notification as an application would, and recordedCalls() then asks the mock's own
 * interface, at the same object path, what arrived. The helpers and the test bodies share that
 * connection and one error object. The daemon's record outlives a single test, so a test that
 * counts calls has to clear it first.
 */
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

// Runs under backend_env.py notifications: python-dbusmock's notification daemon on the private
// session bus, beside everything of the dbusmock mode. Later tests drive it as these do: read what
// was sent with GetMethodCalls, answer with EmitSignal.

namespace {

constexpr const char* notificationsName = "org.freedesktop.Notifications";
constexpr const char* notificationsPath = "/org/freedesktop/Notifications";
constexpr const char* mockInterface = "org.freedesktop.DBus.Mock";

// One recorded call: its string and string-list arguments, in order; others empty.
using Arguments = std::vector<std::vector<std::string>>;

// Reads a string array at the message's current position. sd-bus allocates both the array and each
// string for the caller, so each is freed once copied. A failed read and an empty array both give
// an empty result, and the list may still be null after a successful read.
std::vector<std::string> readStrings(sd_bus_message* message)
{
    std::vector<std::string> strings;
    char** list = nullptr;
    if (sd_bus_message_read_strv(message, &list) < 0)
        return strings;
    for (char** item = list; item && *item; ++item) {
        strings.emplace_back(*item);
        std::free(*item);
    }
    std::free(list);
    return strings;
}

class NotificationsMockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the variable the test is skipped with bus still null. TearDown runs even then,
        // and its sd-bus calls accept a null bus and an unset error.
        const char* capabilities = std::getenv("NULVA_NOTIFY_CAPS");
        if (!capabilities)
            GTEST_SKIP() << "needs backend_env.py notifications";
        // Splits on whitespace and keeps the order, which matters because the list is later
        // compared element by element: "actions body" becomes {"actions", "body"}.
        std::istringstream words(capabilities);
        for (std::string word; words >> word;)
            asked.push_back(word);
        ASSERT_GE(sd_bus_open_user(&bus), 0);
    }
    void TearDown() override
    {
        sd_bus_error_free(&error);
        sd_bus_flush_close_unref(bus);
    }

    std::uint32_t notify(const char* summary, const char* actionKey, const char* actionLabel)
    {
        sd_bus_message* reply = nullptr;
        std::uint32_t id = 0;
        // The variadic arguments must match the signature exactly, since the compiler cannot check
        // them. An array takes its element count first: 2 comes before the action's key and label,
        // and 0 makes an empty hints dictionary. A replaces id of 0 asks for a new notification,
        // and a timeout of -1 leaves the expiry to the server.
        EXPECT_GE(sd_bus_call_method(bus, notificationsName, notificationsPath, notificationsName, "Notify", &error,
                      &reply, "susssasa{sv}i", "Nulva", 0u, "", summary, "Sit up", 2, actionKey, actionLabel, 0, -1),
            0)
            << (error.message ? error.message : "");
        // A failed call leaves reply null and the id 0, which the notification protocol never
        // hands out.
        if (reply)
            sd_bus_message_read(reply, "u", &id);
        sd_bus_message_unref(reply);
        return id;
    }

    std::vector<Arguments> recordedCalls(const char* method)
    {
        std::vector<Arguments> calls;
        sd_bus_message* reply = nullptr;
        if (sd_bus_call_method(bus, notificationsName, notificationsPath, mockInterface, "GetMethodCalls", &error,
                &reply, "s", method)
            < 0) {
            ADD_FAILURE() << (error.message ? error.message : "GetMethodCalls failed");
            return calls;
        }
        // The reply is an array of structs, each a time and an array of variants. Containers must
        // be entered and left in step, or later reads start at the wrong place.
        sd_bus_message_enter_container(reply, 'a', "(tav)");
        // Entering returns 0 at the end of the array, which ends the loop.
        while (sd_bus_message_enter_container(reply, 'r', "tav") > 0) {
            std::uint64_t time = 0;
            sd_bus_message_read(reply, "t", &time);
            Arguments arguments;
            sd_bus_message_enter_container(reply, 'a', "v");
            const char* contents = nullptr;
            // For a variant, contents receives the signature of the value inside, which decides
            // how it is read.
            while (sd_bus_message_peek_type(reply, nullptr, &contents) > 0) {
                const std::string type = contents;
                sd_bus_message_enter_container(reply, 'v', contents);
                std::vector<std::string> value;
                if (type == "s") {
                    const char* text = nullptr;
                    sd_bus_message_read(reply, "s", &text);
                    // The text belongs to the reply, so it is copied before the reply is released.
                    value.emplace_back(text);
                } else if (type == "as") {
                    value = readStrings(reply);
                } else {
                    // A container can only be left once its contents are consumed, so other types
                    // are skipped. Their empty entry is still added, which keeps positions equal
                    // to argument numbers: the summary stays at 3 although the number at 1 is not
                    // kept.
                    sd_bus_message_skip(reply, contents);
                }
                sd_bus_message_exit_container(reply);
                arguments.push_back(value);
            }
            // Leaves the variant array first, then the struct around it.
            sd_bus_message_exit_container(reply);
            sd_bus_message_exit_container(reply);
            calls.push_back(arguments);
        }
        sd_bus_message_unref(reply);
        return calls;
    }

    std::vector<std::string> asked;
    sd_bus* bus = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
};

TEST_F(NotificationsMockTest, offersTheCapabilitiesAskedForBesideTheOtherMocks)
{
    sd_bus_message* reply = nullptr;
    ASSERT_GE(sd_bus_call_method(bus, notificationsName, notificationsPath, notificationsName, "GetCapabilities",
                  &error, &reply, ""),
        0);
    EXPECT_EQ(readStrings(reply), asked);
    // Unref returns null, so the pointer is clear before the next call fills it.
    reply = sd_bus_message_unref(reply);

    // All of the dbusmock mode is there too.
    sd_bus* system = nullptr;
    ASSERT_GE(sd_bus_open_system(&system), 0);
    // login1 is looked up on the system bus, the other two on the session bus, so each name
    // travels with its connection.
    for (auto [connection, name] : {std::pair{system, "org.freedesktop.login1"},
             std::pair{bus, "org.freedesktop.ScreenSaver"}, std::pair{bus, "org.gnome.Mutter.IdleMonitor"}}) {
        // sd-bus writes a D-Bus boolean through an int pointer; a C++ bool here would be overrun.
        int owned = 0;
        EXPECT_GE(sd_bus_call_method(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                      "org.freedesktop.DBus", "NameHasOwner", &error, &reply, "s", name),
            0);
        sd_bus_message_read(reply, "b", &owned);
        reply = sd_bus_message_unref(reply);
        EXPECT_TRUE(owned) << name;
    }
    sd_bus_flush_close_unref(system);
}

TEST_F(NotificationsMockTest, recordsEachNotifyCall)
{
    // Drops calls recorded by earlier tests, which would otherwise be counted among the two below.
    ASSERT_GE(sd_bus_call_method(bus, notificationsName, notificationsPath, mockInterface, "ClearCalls", &error,
                  nullptr, ""),
        0);
    const std::uint32_t first = notify("Time for a break", "take", "Take a break");
    const std::uint32_t second = notify("Weekly summary", "open", "Open");
    EXPECT_GT(first, 0u);
    EXPECT_NE(second, first);

    const std::vector<Arguments> calls = recordedCalls("Notify");
    ASSERT_EQ(calls.size(), 2u);
    // app name, replaces id, icon, summary, body, actions, hints, timeout
    ASSERT_EQ(calls[0].size(), 8u);
    EXPECT_EQ(calls[0][0], std::vector<std::string>{"Nulva"});
    EXPECT_EQ(calls[0][3], std::vector<std::string>{"Time for a break"});
    EXPECT_EQ(calls[0][5], (std::vector<std::string>{"take", "Take a break"}));
    EXPECT_EQ(calls[1][3], std::vector<std::string>{"Weekly summary"});
}

TEST_F(NotificationsMockTest, aSignalTheTestEmitsReachesTheClient)
{
    const std::uint32_t id = notify("Time for a break", "take", "Take a break");
    struct Invoked {
        std::uint32_t id = 0;
        std::string key;
    } invoked;
    sd_bus_slot* slot = nullptr;
    // The match is in place before the signal is requested, so the signal cannot pass unseen. If
    // it arrives ahead of the EmitSignal reply, sd-bus queues it until sd_bus_process dispatches
    // it to the callback.
    ASSERT_GE(sd_bus_match_signal(
                  bus, &slot, nullptr, notificationsPath, notificationsName, "ActionInvoked",
                  [](sd_bus_message* message, void* data, sd_bus_error*) {
                      auto* invoked = static_cast<Invoked*>(data);
                      const char* key = nullptr;
                      if (sd_bus_message_read(message, "us", &invoked->id, &key) >= 0)
                          invoked->key = key;
                      return 0;
                  },
                  &invoked),
        0);

    // The signal's arguments go as an array of 2 variants, each given as its own signature
    // followed by its value.
    ASSERT_GE(sd_bus_call_method(bus, notificationsName, notificationsPath, mockInterface, "EmitSignal", &error,
                  nullptr, "sssav", notificationsName, "ActionInvoked", "us", 2, "u", id, "s", "take"),
        0)
        << (error.message ? error.message : "");
    // Real time bounds the wait; the signal, not the time, is what is checked.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (invoked.key.empty() && std::chrono::steady_clock::now() < deadline) {
        // Zero means nothing was left to process, so the loop then sleeps for at most 100,000
        // microseconds, 0.1 s, before it looks at the deadline again.
        if (sd_bus_process(bus, nullptr) == 0)
            sd_bus_wait(bus, 100'000);
    }
    // Removes the callback while the struct it points to still exists.
    sd_bus_slot_unref(slot);
    EXPECT_EQ(invoked.id, id);
    EXPECT_EQ(invoked.key, "take");
}

} // namespace
