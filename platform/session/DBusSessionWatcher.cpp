/*
 * Turns D-Bus signals and property reads into pairs of condition and value. The constructor starts
 * two independent chains: on the system bus, GetSession gives the session's object path, whose
 * signals are followed before its properties are read; on the session bus, one screen saver
 * service after another is asked. Replies and signal handlers both end in report(), which posts to
 * the main run loop. m_pendingStart counts the reads still open, so a path that raises it must
 * also lead to one started(), even when the call fails.
 */
#include "platform/session/DBusSessionWatcher.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include <systemd/sd-bus.h>
#include <systemd/sd-login.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/session/LoopBus.h"

namespace platform {

namespace {

constexpr const char* login1 = "org.freedesktop.login1";
constexpr const char* login1Path = "/org/freedesktop/login1";
constexpr const char* managerInterface = "org.freedesktop.login1.Manager";
constexpr const char* sessionInterface = "org.freedesktop.login1.Session";
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";

// A service that does not answer within it is taken as missing.
constexpr double callTimeoutSeconds = 2.0;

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

// Prefers the readable message to the error's name. A null error, as when a reply came but held no
// readable path, gives "no answer".
std::string errorText(const sd_bus_error* error)
{
    if (error && error->message)
        return error->message;
    if (error && error->name)
        return error->name;
    return "no answer";
}

// The session's id: the environment's, this process's own, else logind's "auto" (the caller's
// session, or the user's graphical one).
std::string sessionId()
{
    // A variable that is set but empty counts as unset.
    if (const char* fromEnvironment = std::getenv("XDG_SESSION_ID"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    // The string is allocated for the caller, so it is copied and then freed here.
    if (char* own = nullptr; sd_pid_get_session(0, &own) >= 0 && own) {
        std::string id = own;
        std::free(own);
        return id;
    }
    return "auto";
}

// A boolean in a Properties.Get answer.
std::optional<bool> booleanVariant(sd_bus_message* reply)
{
    // sd-bus stores a "b" as an int: reading into a C++ bool would write past it.
    int value = 0;
    // A null reply (an error or a timeout) or a variant of another type gives nullopt, which
    // callers must keep apart from false.
    if (!reply || sd_bus_message_enter_container(reply, 'v', "b") <= 0 || sd_bus_message_read(reply, "b", &value) < 0)
        return std::nullopt;
    return value != 0;
}

} // namespace

// Static functions, because sd-bus takes plain function pointers; userdata is the watcher given to
// match(). Returning 0 leaves the message to other handlers too.
struct DBusSessionWatcher::Handlers {
    static int onPrepareForSleep(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int onSessionLock(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int onSessionUnlock(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int onSessionProperties(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int onScreenSaverActive(sd_bus_message* message, void* userdata, sd_bus_error* error);
};

// Without one bus the other is still followed. With neither, nothing is pending and isWatching()
// is true at once, with each condition unknown.
DBusSessionWatcher::DBusSessionWatcher(Report report)
    : m_report(std::move(report))
    , m_log("studio.quorvale.Nulva", "posture")
{
    std::string error;
    m_system = LoopBus::open(LoopBus::Kind::system, error);
    if (!m_system)
        m_log.notice("no system bus, lock, sleep and session switches unknown: " + error);
    else
        watchLogind();

    m_session = LoopBus::open(LoopBus::Kind::session, error);
    if (!m_session)
        m_log.notice("no session bus, screen saver unknown: " + error);
    else
        watchScreenSaver();
}

DBusSessionWatcher::~DBusSessionWatcher()
{
    // Left to the members' own destruction, the buses would close first, while the lifetime still
    // stood, and their last answers would run into a watcher being destroyed.
    m_lifetime.end();
    m_session.reset();
    m_system.reset();
}

void DBusSessionWatcher::report(SessionCondition condition, bool value)
{
    // Never from within the bus's dispatch: an observer may end this watcher.
    Report report = m_report;
    // Captures a copy of the callback and not this, so a report already posted still runs after
    // the watcher is gone. The callback needs its own guard, as LinuxSessionMonitor gives it with
    // whileAlive.
    RunLoop::main().post([report, condition, value] { report(condition, value); });
}

void DBusSessionWatcher::started()
{
    // The count is unsigned: going below zero would wrap it and keep isWatching() false.
    if (m_pendingStart > 0)
        --m_pendingStart;
}

void DBusSessionWatcher::watchLogind()
{
    // This signal comes from logind's manager object, so it needs no session path and stays
    // followed when GetSession fails below.
    if (!m_system->match(login1, login1Path, managerInterface, "PrepareForSleep", &Handlers::onPrepareForSleep, this)) {
        m_log.notice("logind not followed");
        return;
    }
    const std::string id = sessionId();
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(m_system->bus(), &call, login1, login1Path, managerInterface, "GetSession") < 0)
        return;
    sd_bus_message_append(call, "s", id.c_str());
    // Counting logind alone: 1 here, 3 once followSession() has sent both property reads, 2 after
    // the started() that follows it, and 0 when both are answered. followSession() must run before
    // that started(), or isWatching() would be true for a moment too early.
    ++m_pendingStart;
    const bool sent = m_system->call(call, callTimeoutSeconds,
        m_lifetime.whileAlive([this, id](sd_bus_message* reply, const sd_bus_error* error) {
            const char* path = nullptr;
            if (reply && sd_bus_message_read(reply, "o", &path) >= 0 && path) {
                followSession(path);
            } else {
                // The id comes from the environment, the message from the bus.
                m_log.notice("logind session " + quotedForLog(id, 64) + " not found: " + quotedForLog(errorText(error)));
                m_log.notice("no logind session, lock and session switches unknown");
            }
            started();
        }));
    // call() does not take over our reference, so it is dropped whether or not the message was
    // sent.
    sd_bus_message_unref(call);
    // An unsent call never runs its answer, so the count is taken back here.
    if (!sent)
        started();
}

void DBusSessionWatcher::followSession(const std::string& path)
{
    // Copied, because the reply that holds the path is soon gone while later rereads still need
    // it.
    m_sessionPath = path;
    const char* sessionPath = m_sessionPath.c_str();
    // These two signals and LockedHint feed the same condition, so one lock may be reported twice.
    // The receiver drops the repeat, as LinuxSessionMonitor::conditionChanged does.
    m_system->match(login1, sessionPath, sessionInterface, "Lock", &Handlers::onSessionLock, this);
    m_system->match(login1, sessionPath, sessionInterface, "Unlock", &Handlers::onSessionUnlock, this);
    m_system->match(login1, sessionPath, propertiesInterface, "PropertiesChanged", &Handlers::onSessionProperties, this);
    // After the matches, so that no change falls between reading and following: the bus
    // answers in the order it was asked.
    readSessionState();
}

void DBusSessionWatcher::readSessionState()
{
    struct Property {
        const char* name;
        SessionCondition condition;
        // The condition's value when the property is true. Active is the inverted one: Active =
        // false equals whenTrue = false, so inactive is reported as true.
        bool whenTrue;
    };
    for (const Property property : {Property{"LockedHint", SessionCondition::locked, true},
                                    Property{"Active", SessionCondition::inactive, false}}) {
        sd_bus_message* call = nullptr;
        if (sd_bus_message_new_method_call(m_system->bus(), &call, login1, m_sessionPath.c_str(), propertiesInterface, "Get") < 0)
            continue;
        sd_bus_message_append(call, "ss", sessionInterface, property.name);
        ++m_pendingStart;
        const bool sent = m_system->call(call, callTimeoutSeconds,
            m_lifetime.whileAlive([this, property](sd_bus_message* reply, const sd_bus_error*) {
                // A failed read reports nothing, which leaves the condition as it was, but still
                // counts as done.
                if (const std::optional<bool> value = booleanVariant(reply))
                    report(property.condition, *value == property.whenTrue);
                started();
            }));
        sd_bus_message_unref(call);
        if (!sent)
            started();
    }
}

void DBusSessionWatcher::watchScreenSaver()
{
    // Any sender and path: the service behind the name differs from desktop to desktop.
    for (const char* interface : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"})
        m_session->match(nullptr, nullptr, interface, "ActiveChanged", &Handlers::onScreenSaverActive, this);
    // One count covers the whole search, however many services are asked; askScreenSaver() takes
    // it back only where the search ends.
    ++m_pendingStart;
    askScreenSaver(0);
}

// Asks each service in turn until one answers.
void DBusSessionWatcher::askScreenSaver(std::size_t index)
{
    // A call that cannot be made or sent moves on to the next entry within this loop; a sent one
    // returns, and its failed answer resumes at index + 1. After a failure at index 2 the search
    // resumes at 3, the array's size, so the loop is skipped and only started() runs.
    for (; index < std::size(screenSavers); ++index) {
        const ScreenSaverService& service = screenSavers[index];
        sd_bus_message* call = nullptr;
        if (sd_bus_message_new_method_call(m_session->bus(), &call, service.name, service.path, service.interface, "GetActive") < 0)
            continue;
        // Asking must not start a screen saver that is not running.
        sd_bus_message_set_auto_start(call, 0);
        const bool sent = m_session->call(call, callTimeoutSeconds,
            m_lifetime.whileAlive([this, index](sd_bus_message* reply, const sd_bus_error*) {
                int active = 0;
                if (reply && sd_bus_message_read(reply, "b", &active) >= 0) {
                    report(SessionCondition::screenSaverActive, active != 0);
                    started();
                } else {
                    askScreenSaver(index + 1);
                }
            }));
        sd_bus_message_unref(call);
        // The answer carries the search on from here; continuing the loop would ask two services
        // at once.
        if (sent)
            return;
    }
    // Nobody answered: the screen saver stays unknown until an ActiveChanged signal comes.
    started();
}

int DBusSessionWatcher::Handlers::onPrepareForSleep(sd_bus_message* message, void* userdata, sd_bus_error*)
{
    int sleeping = 0;
    // logind sends true before sleep and false after waking, so one signal gives both changes.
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
    // The body holds the interface name, the changed values and then the invalidated names. A
    // message is read front to back, so the steps below must keep this order. Changes of the
    // object's other interfaces are ignored.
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
        // The variant must be used up, read or skipped, before its entry can be left.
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
        // Leaves this entry so that the loop can enter the next.
        sd_bus_message_exit_container(message);
    }
    // Leaves the array, now at its end, to reach the invalidated names.
    sd_bus_message_exit_container(message);

    // Properties announced without their values are read again.
    char** invalidated = nullptr;
    if (sd_bus_message_read_strv(message, &invalidated) >= 0 && invalidated) {
        for (char** name = invalidated; *name; ++name) {
            // Only a flag, since readSessionState() asks for both properties: two names here still
            // cause one reread.
            if (std::strcmp(*name, "LockedHint") == 0 || std::strcmp(*name, "Active") == 0)
                reread = true;
            // Both the strings and the array that holds them are allocated for the caller. The
            // loop must therefore run to the end, without a break at the first match.
            std::free(*name);
        }
        std::free(invalidated);
    }
    if (reread)
        self->readSessionState();
    return 0;
}

int DBusSessionWatcher::Handlers::onScreenSaverActive(sd_bus_message* message, void* userdata, sd_bus_error*)
{
    int active = 0;
    // Signals of both interfaces arrive here, each with one boolean; an unreadable one changes
    // nothing.
    if (sd_bus_message_read(message, "b", &active) >= 0)
        static_cast<DBusSessionWatcher*>(userdata)->report(SessionCondition::screenSaverActive, active != 0);
    return 0;
}

} // namespace platform
