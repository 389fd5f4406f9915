#include "platform/session/DBusSessionWatcher.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>
#include <systemd/sd-login.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"

namespace platform {

namespace {

constexpr const char* login1 = "org.freedesktop.login1";
constexpr const char* login1Path = "/org/freedesktop/login1";
constexpr const char* managerInterface = "org.freedesktop.login1.Manager";
constexpr const char* sessionInterface = "org.freedesktop.login1.Session";
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";

// A service that does not answer must not hold the thread for long.
constexpr std::uint64_t callTimeoutMicroseconds = 2'000'000;

struct ScreenSaverService {
    const char* name;
    const char* path;
    const char* interface;
};

// The freedesktop interface (KDE, Xfce, ...), at both paths in use, then GNOME's own.
constexpr ScreenSaverService screenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
};

std::string errorText(const sd_bus_error& error, int code)
{
    if (error.message)
        return error.message;
    return std::strerror(-code);
}

struct BusDeleter {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct EventDeleter {
    void operator()(sd_event* event) const { sd_event_unref(event); }
};

} // namespace

struct DBusSessionWatcher::Handlers {
    static int onPrepareForSleep(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int onSessionLock(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int onSessionUnlock(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int onSessionProperties(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int onScreenSaverActive(sd_bus_message* message, void* userdata, sd_bus_error* error);
};

DBusSessionWatcher::DBusSessionWatcher(Report report)
    : m_report(std::move(report))
    , m_log("studio.quorvale.Nulva", "posture")
    , m_stopFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    m_thread = std::thread([this] { run(); });
}

DBusSessionWatcher::~DBusSessionWatcher()
{
    const std::uint64_t one = 1;
    if (m_stopFd >= 0 && write(m_stopFd, &one, sizeof one) < 0)
        m_log.error("d-bus watcher could not be told to stop");
    if (m_thread.joinable())
        m_thread.join();
    if (m_stopFd >= 0)
        close(m_stopFd);
}

void DBusSessionWatcher::report(SessionCondition condition, bool value)
{
    Report report = m_report;
    RunLoop::main().post([report, condition, value] { report(condition, value); });
}

void DBusSessionWatcher::run()
{
    // Named for whoever lists the threads (top -H, a crash report).
    ::pthread_setname_np(::pthread_self(), "session-watch");
    sd_event* rawEvent = nullptr;
    if (sd_event_new(&rawEvent) < 0) {
        m_log.error("d-bus watcher has no event loop: present, not idle");
        m_watching = true;
        return;
    }
    std::unique_ptr<sd_event, EventDeleter> event(rawEvent);
    sd_event_add_io(
        event.get(), nullptr, m_stopFd, EPOLLIN,
        [](sd_event_source* source, int, std::uint32_t, void*) { return sd_event_exit(sd_event_source_get_event(source), 0); },
        nullptr);

    std::unique_ptr<sd_bus, BusDeleter> system;
    sd_bus* rawBus = nullptr;
    if (int r = sd_bus_open_system(&rawBus); r < 0) {
        m_log.notice(std::string("no system bus, lock, sleep and session switches unknown: ") + std::strerror(-r));
    } else {
        system.reset(rawBus);
        sd_bus_set_method_call_timeout(system.get(), callTimeoutMicroseconds);
        sd_bus_attach_event(system.get(), event.get(), SD_EVENT_PRIORITY_NORMAL);
        watchLogind(system.get());
    }

    std::unique_ptr<sd_bus, BusDeleter> session;
    rawBus = nullptr;
    if (int r = sd_bus_open_user(&rawBus); r < 0) {
        m_log.notice(std::string("no session bus, screen saver unknown: ") + std::strerror(-r));
    } else {
        session.reset(rawBus);
        sd_bus_set_method_call_timeout(session.get(), callTimeoutMicroseconds);
        sd_bus_attach_event(session.get(), event.get(), SD_EVENT_PRIORITY_NORMAL);
        watchScreenSaver(session.get());
    }

    m_watching = true;
    if (!system && !session)
        return;
    sd_event_loop(event.get());
}

void DBusSessionWatcher::watchLogind(sd_bus* bus)
{
    int r = sd_bus_match_signal(bus, nullptr, login1, login1Path, managerInterface, "PrepareForSleep",
        &Handlers::onPrepareForSleep, this);
    if (r < 0) {
        m_log.notice(std::string("logind not followed: ") + std::strerror(-r));
        return;
    }

    const std::optional<std::string> path = sessionPath(bus);
    if (!path) {
        m_log.notice("no logind session, lock and session switches unknown");
        return;
    }
    m_sessionPath = *path;
    const char* sessionPath = m_sessionPath.c_str();
    sd_bus_match_signal(bus, nullptr, login1, sessionPath, sessionInterface, "Lock", &Handlers::onSessionLock, this);
    sd_bus_match_signal(bus, nullptr, login1, sessionPath, sessionInterface, "Unlock", &Handlers::onSessionUnlock, this);
    sd_bus_match_signal(bus, nullptr, login1, sessionPath, propertiesInterface, "PropertiesChanged",
        &Handlers::onSessionProperties, this);
    // After the matches, so that no change falls between reading and following.
    readSessionState(bus);
}

std::optional<std::string> DBusSessionWatcher::sessionPath(sd_bus* bus)
{
    std::string id;
    if (const char* fromEnvironment = std::getenv("XDG_SESSION_ID"); fromEnvironment && *fromEnvironment) {
        id = fromEnvironment;
    } else if (char* own = nullptr; sd_pid_get_session(0, &own) >= 0 && own) {
        id = own;
        std::free(own);
    } else {
        // logind resolves "auto" to the caller's session, or the user's graphical one.
        id = "auto";
    }

    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int r = sd_bus_call_method(bus, login1, login1Path, managerInterface, "GetSession", &error, &reply, "s", id.c_str());
    std::optional<std::string> path;
    if (r < 0) {
        // The id comes from the environment, the message from the bus.
        m_log.notice("logind session " + quotedForLog(id, 64) + " not found: " + quotedForLog(errorText(error, r)));
    } else {
        const char* text = nullptr;
        if (sd_bus_message_read(reply, "o", &text) >= 0 && text)
            path = std::string(text);
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return path;
}

void DBusSessionWatcher::readSessionState(sd_bus* bus)
{
    const char* path = m_sessionPath.c_str();
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int locked = 0;
    if (sd_bus_get_property_trivial(bus, login1, path, sessionInterface, "LockedHint", &error, 'b', &locked) >= 0)
        report(SessionCondition::locked, locked != 0);
    sd_bus_error_free(&error);

    error = SD_BUS_ERROR_NULL;
    int active = 1;
    if (sd_bus_get_property_trivial(bus, login1, path, sessionInterface, "Active", &error, 'b', &active) >= 0)
        report(SessionCondition::inactive, active == 0);
    sd_bus_error_free(&error);
}

void DBusSessionWatcher::watchScreenSaver(sd_bus* bus)
{
    // Any sender and path: the service behind the name differs from desktop to desktop.
    for (const char* interface : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"})
        sd_bus_match_signal(bus, nullptr, nullptr, nullptr, interface, "ActiveChanged", &Handlers::onScreenSaverActive, this);

    for (const ScreenSaverService& service : screenSavers) {
        sd_bus_message* call = nullptr;
        if (sd_bus_message_new_method_call(bus, &call, service.name, service.path, service.interface, "GetActive") < 0)
            continue;
        // Asking must not start a screen saver that is not running.
        sd_bus_message_set_auto_start(call, 0);
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        int active = 0;
        const bool answered = sd_bus_call(bus, call, callTimeoutMicroseconds, &error, &reply) >= 0
            && sd_bus_message_read(reply, "b", &active) >= 0;
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        sd_bus_message_unref(call);
        if (answered) {
            report(SessionCondition::screenSaverActive, active != 0);
            return;
        }
    }
}

int DBusSessionWatcher::Handlers::onPrepareForSleep(sd_bus_message* message, void* userdata, sd_bus_error*)
{
    int sleeping = 0;
    if (sd_bus_message_read(message, "b", &sleeping) >= 0)
        static_cast<DBusSessionWatcher*>(userdata)->report(SessionCondition::asleep, sleeping != 0);
    return 0;
}

int DBusSessionWatcher::Handlers::onSessionLock(sd_bus_message*, void* userdata, sd_bus_error*)
{
    static_cast<DBusSessionWatcher*>(userdata)->report(SessionCondition::locked, true);
    return 0;
}

int DBusSessionWatcher::Handlers::onSessionUnlock(sd_bus_message*, void* userdata, sd_bus_error*)
{
    static_cast<DBusSessionWatcher*>(userdata)->report(SessionCondition::locked, false);
    return 0;
}

int DBusSessionWatcher::Handlers::onSessionProperties(sd_bus_message* message, void* userdata, sd_bus_error*)
{
    auto* self = static_cast<DBusSessionWatcher*>(userdata);
    const char* interface = nullptr;
    if (sd_bus_message_read(message, "s", &interface) < 0 || !interface || std::strcmp(interface, sessionInterface) != 0)
        return 0;

    bool reread = false;
    if (sd_bus_message_enter_container(message, 'a', "{sv}") < 0)
        return 0;
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char* name = nullptr;
        if (sd_bus_message_read(message, "s", &name) < 0 || !name)
            return 0;
        const bool isLocked = std::strcmp(name, "LockedHint") == 0;
        const bool isActive = std::strcmp(name, "Active") == 0;
        int value = 0;
        if ((isLocked || isActive) && sd_bus_message_enter_container(message, 'v', "b") > 0) {
            if (sd_bus_message_read(message, "b", &value) < 0)
                return 0;
            sd_bus_message_exit_container(message);
            if (isLocked)
                self->report(SessionCondition::locked, value != 0);
            else
                self->report(SessionCondition::inactive, value == 0);
        } else if (sd_bus_message_skip(message, "v") < 0) {
            return 0;
        }
        sd_bus_message_exit_container(message);
    }
    sd_bus_message_exit_container(message);

    // Properties announced without their values are read again.
    char** invalidated = nullptr;
    if (sd_bus_message_read_strv(message, &invalidated) >= 0 && invalidated) {
        for (char** name = invalidated; *name; ++name) {
            if (std::strcmp(*name, "LockedHint") == 0 || std::strcmp(*name, "Active") == 0)
                reread = true;
            std::free(*name);
        }
        std::free(invalidated);
    }
    if (reread)
        self->readSessionState(sd_bus_message_get_bus(message));
    return 0;
}

int DBusSessionWatcher::Handlers::onScreenSaverActive(sd_bus_message* message, void* userdata, sd_bus_error*)
{
    int active = 0;
    if (sd_bus_message_read(message, "b", &active) >= 0)
        static_cast<DBusSessionWatcher*>(userdata)->report(SessionCondition::screenSaverActive, active != 0);
    return 0;
}

} // namespace platform
