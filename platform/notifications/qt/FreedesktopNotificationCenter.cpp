/*
 * Shows notifications through the desktop's D-Bus notification service and turns its signals into
 * delegate calls. An add is two asynchronous calls: the server's capabilities first, then Notify,
 * whose reply brings the id kept in m_shown. Signals name only that id, so handleSignal maps it
 * back to the identifier and category. Requests can be withdrawn between those steps, so
 * m_withdrawals counts withdrawals per identifier and each step compares the count with the one
 * taken at the start. Reply callbacks can outlive the centre and test a lifetime watch before
 * touching members.
 */
#include "platform/notifications/qt/FreedesktopNotificationCenter.h"

#include <algorithm>
#include <utility>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Xdg.h"

namespace platform {

namespace {

// The same name serves as the bus name and as the interface name in the calls and signal
// connections below.
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

bool has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

// The body is markup where the server says so; our texts are plain.
QString bodyText(const std::string& body, const std::vector<std::string>& capabilities)
{
    // With "body-markup" a text such as "a < b" has to go out as "a &lt; b"; without it the server
    // would show the escape literally.
    const QString text = qt(body);
    return has(capabilities, "body-markup") ? text.toHtmlEscaped() : text;
}

// Joins the error name and the quoted message as "name: message", and never returns an empty text,
// so a failure always has a reason.
std::string errorText(const QDBusMessage& reply)
{
    std::string text = reply.errorName().toStdString();
    const std::string message = reply.errorMessage().toStdString();
    // Any server's own words: they reach the log.
    if (!message.empty())
        text += (text.empty() ? "" : ": ") + quotedForLog(message);
    return text.empty() ? "no answer" : text;
}

} // namespace

FreedesktopNotificationCenter::FreedesktopNotificationCenter()
    : FreedesktopNotificationCenter(QDBusConnection::sessionBus())
{
}

FreedesktopNotificationCenter::FreedesktopNotificationCenter(const QDBusConnection& connection)
    : m_connection(std::make_unique<QDBusConnection>(connection))
    , m_log("studio.quorvale.Nulva", "notifications")
{
    // Without a bus there is nothing to subscribe to. The object stays usable, since the methods
    // that call the server test the connection themselves.
    if (!m_connection->isConnected())
        return;
    // Naming the service makes QtDBus deliver only what its current owner sends.
    for (const char* name : {"ActionInvoked", "NotificationClosed", "ActivationToken"}) {
        // The slot takes the whole message because the signals differ in their arguments;
        // handleSignal sorts them by member and signature.
        m_connection->connect(service, path, service, QString::fromLatin1(name), this,
                              SLOT(handleSignal(QDBusMessage)));
    }
    auto* watcher =
        new QDBusServiceWatcher(service, *m_connection, QDBusServiceWatcher::WatchForOwnerChange, this);
    // Fires when the service starts, stops or passes to another process.
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &FreedesktopNotificationCenter::serverChanged);
}

FreedesktopNotificationCenter::~FreedesktopNotificationCenter()
{
    // Calls under way are not cancelled and their watchers have no parent, so callbacks may still
    // run after this; the ended lifetime tells them to leave the members alone.
    m_lifetime.end();
}

// Logs only the change into silence. Two failures, an answer and another failure give two lines,
// because the answer resets the flag.
void FreedesktopNotificationCenter::noteAnswer(bool answered, const std::string& reason)
{
    if (answered) {
        m_deniedLogged = false;
        return;
    }
    // Polling asks every 2 s; one line per stretch of silence is enough.
    if (!m_deniedLogged)
        m_log.notice("no notification service answers: " + reason);
    m_deniedLogged = true;
}

// Finds out whether a notification server is there by asking for its details, of which only the
// shape of the reply is used. done runs once on each path, even after the centre is gone.
void FreedesktopNotificationCenter::askServer(std::function<void(bool)> done)
{
    // The answer is always given; only the note of it needs this centre.
    const Lifetime::Watch alive = m_lifetime.watch();
    if (!m_connection->isConnected()) {
        // Posted rather than called at once, so that done does not run inside askServer on this
        // path either.
        RunLoop::main().post([this, alive, done = std::move(done)] {
            if (alive)
                noteAnswer(false, "no session bus");
            done(false);
        });
        return;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetServerInformation"));
    const QDBusPendingCall call = m_connection->asyncCall(message, answerTimeoutMs);
    // Has no parent, so destroying the centre does not take the answer away with it; the callback
    // disposes of the watcher.
    auto* watcher = new QDBusPendingCallWatcher(call);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [this, alive, done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         // Deferred because the watcher is still emitting the signal that led
                         // here.
                         finished->deleteLater();
                         const QDBusMessage reply = finished->reply();
                         bool answered = false;
                         std::string reason;
                         // A timeout also arrives as an error reply. A reply of another shape
                         // counts as no service, and its signature goes into the reason.
                         if (reply.type() != QDBusMessage::ReplyMessage)
                             reason = reply.errorName().toStdString();
                         else if (reply.signature() != QLatin1String("ssss"))
                             reason = "unexpected answer (" + reply.signature().toStdString() + ")";
                         else
                             answered = true;
                         if (alive)
                             noteAnswer(answered, reason);
                         done(answered);
                     });
}

void FreedesktopNotificationCenter::getAuthorizationStatus(StatusHandler handler)
{
    askServer([handler = std::move(handler)](bool answered) {
        // There is no permission to read here: a server that answers counts as authorized, silence
        // as denied, and the other states do not occur.
        handler(answered ? NotificationAuthorizationStatus::authorized : NotificationAuthorizationStatus::denied);
    });
}

void FreedesktopNotificationCenter::requestAuthorization(unsigned, RequestHandler handler)
{
    // The options are ignored and the user is not asked; granted means only that a server
    // answered.
    askServer([handler = std::move(handler)](bool answered) { handler(answered, std::nullopt); });
}

void FreedesktopNotificationCenter::removeAllPendingNotificationRequests()
{
}

void FreedesktopNotificationCenter::getPendingNotificationRequests(PendingHandler handler)
{
    RunLoop::main().post([handler = std::move(handler)] { handler({}); });
}

void FreedesktopNotificationCenter::setDelegate(UserNotificationCenterDelegate* delegate)
{
    m_delegate = delegate;
}

void FreedesktopNotificationCenter::setNotificationCategories(std::vector<NotificationCategory> categories)
{
    // The list is read again at each notify and each invoked action, so a replacement also affects
    // notifications already on screen.
    m_categories = std::move(categories);
}

// Returns 0 when nothing is shown under the identifier. Notify takes 0 as a new notification and
// any other id as the one to replace.
std::uint32_t FreedesktopNotificationCenter::shownId(const std::string& identifier) const
{
    const auto shown = m_shown.find(identifier);
    return shown == m_shown.end() ? 0 : shown->second.id;
}

// The pointer refers into m_categories and holds only until the categories are replaced, so it
// must not be kept across calls.
const NotificationCategory* FreedesktopNotificationCenter::category(const std::string& identifier) const
{
    const auto found = std::find_if(m_categories.begin(), m_categories.end(),
                                    [&](const NotificationCategory& c) { return c.identifier == identifier; });
    return found == m_categories.end() ? nullptr : &*found;
}

std::map<std::string, FreedesktopNotificationCenter::Shown>::iterator
FreedesktopNotificationCenter::findShown(std::uint32_t id)
{
    // A linear search, as the map is ordered by identifier while signals bring only the server's
    // id.
    return std::find_if(m_shown.begin(), m_shown.end(), [id](const auto& entry) { return entry.second.id == id; });
}

void FreedesktopNotificationCenter::add(NotificationRequest request, AddHandler completion)
{
    // An empty completion becomes one that does nothing, so the later steps can call it without a
    // test.
    if (!completion)
        completion = [](std::optional<std::string>) {};
    if (!m_connection->isConnected()) {
        RunLoop::main().post([completion = std::move(completion)] { completion("no session bus"); });
        return;
    }
    // Starts at 0 for a new identifier. If a withdrawal raises the count to 1 while a call is
    // under way, the captured 0 no longer matches and the request is dropped or closed.
    const std::uint64_t epoch = m_withdrawals[request.identifier];
    // Asked anew for each request, so the answer belongs to the server running now and not to one
    // replaced since.
    const QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_connection->asyncCall(message, answerTimeoutMs));
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher,
        [this, alive = m_lifetime.watch(), request = std::move(request), epoch,
         completion = std::move(completion)](QDBusPendingCallWatcher* finished) mutable {
            finished->deleteLater();
            // The caller still gets its completion, with an error because nothing was sent to be
            // shown.
            if (!alive) {
                completion("the notification centre went away");
                return;
            }
            // A server that does not say offers nothing beyond plain text.
            std::vector<std::string> capabilities;
            const QDBusMessage reply = finished->reply();
            // The signature is checked before the first argument is read, as an error reply or an
            // odd server may not carry a list there.
            if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("as")) {
                for (const QString& capability : reply.arguments().constFirst().toStringList())
                    capabilities.push_back(capability.toStdString());
            }
            notify(std::move(request), capabilities, epoch, std::move(completion));
        });
}

void FreedesktopNotificationCenter::notify(NotificationRequest request, const std::vector<std::string>& capabilities,
                                           std::uint64_t epoch, AddHandler completion)
{
    // Withdrawn while the capabilities were asked for: nothing to show.
    if (m_withdrawals[request.identifier] != epoch) {
        // A withdrawn request completes without an error: the caller got what it asked for last.
        RunLoop::main().post([completion = std::move(completion)] { completion(std::nullopt); });
        return;
    }
    const NotificationContent& content = request.content;
    // A flat list of identifier and label pairs. A category with the default title "Open" and one
    // action stop, "Stop", gives default, Open, stop, Stop. It stays empty when the server does
    // not offer actions.
    QStringList actions;
    if (has(capabilities, "actions")) {
        const NotificationCategory* kind = category(content.categoryIdentifier);
        // Servers that list the actions in a menu show this label for the click.
        actions << QString::fromLatin1(defaultNotificationActionIdentifier)
                << (kind ? qt(kind->defaultActionTitle) : QString());
        if (kind) {
            for (const NotificationAction& action : kind->actions)
                actions << qt(action.identifier) << qt(action.title);
        }
    }
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(desktopEntry));
    // A silent notification has to say so explicitly, because a server may otherwise play a sound
    // of its own.
    if (content.sound == NotificationSound::standard)
        hints.insert(QStringLiteral("sound-name"), QString::fromLatin1(standardSoundName));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);

    QDBusMessage message = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    // The order and C++ types here form the call's D-Bus signature, so the id must stay an
    // unsigned 32-bit value and the last argument an int. That -1 leaves the display time to the
    // server.
    message << QString::fromLatin1(applicationName) << shownId(request.identifier) << qt(applicationIcon())
            << qt(content.title) << bodyText(content.body, capabilities) << actions << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(m_connection->asyncCall(message, answerTimeoutMs));
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher,
        [this, alive = m_lifetime.watch(), identifier = request.identifier, categoryId = content.categoryIdentifier,
         epoch, completion = std::move(completion)](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusMessage reply = finished->reply();
            if (reply.type() != QDBusMessage::ReplyMessage) {
                completion(errorText(reply));
                return;
            }
            if (reply.signature() != QLatin1String("u")) {
                completion("unexpected answer (" + reply.signature().toStdString() + ")");
                return;
            }
            const std::uint32_t id = reply.arguments().constFirst().toUInt();
            if (alive) {
                // A withdrawal after Notify was sent could not close anything, as the id was still
                // unknown; it is closed now instead of being recorded. The category is stored with
                // the id because signals do not carry it.
                if (m_withdrawals[identifier] != epoch)
                    close(id);
                else
                    m_shown[identifier] = Shown{id, categoryId};
            }
            completion(std::nullopt);
        });
}

// Prefers the theme name and falls back to the file only when one is set and the theme lacks the
// icon.
std::string FreedesktopNotificationCenter::applicationIcon() const
{
    // Asked at every notification: an install since the start counts.
    if (m_iconFile.empty() || xdg::hicolorHasIcon(iconName))
        return iconName;
    return m_iconFile;
}

void FreedesktopNotificationCenter::close(std::uint32_t id)
{
    // 0 is not a notification's id but this class's mark for none shown.
    if (!m_connection->isConnected() || id == 0)
        return;
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("CloseNotification"));
    message << id;
    // A server that forgot the id already answers with an error; nothing to do about it.
    m_connection->asyncCall(message, answerTimeoutMs);
    // The token was meant for an action on this notification, which is being taken away. The entry
    // in m_shown is left to the caller.
    m_activationTokens.erase(id);
}

void FreedesktopNotificationCenter::withdraw(const std::vector<std::string>& identifiers)
{
    for (const std::string& identifier : identifiers) {
        // Raised even when nothing is shown, since an add may be waiting for a reply; that is how
        // it learns to stop or to close what it has just shown.
        ++m_withdrawals[identifier];
        const auto shown = m_shown.find(identifier);
        if (shown == m_shown.end())
            continue;
        // The id is read from the entry, so closing comes before erasing.
        close(shown->second.id);
        m_shown.erase(shown);
    }
}

void FreedesktopNotificationCenter::removeDeliveredNotifications(const std::vector<std::string>& identifiers)
{
    withdraw(identifiers);
}

void FreedesktopNotificationCenter::removePendingNotificationRequests(const std::vector<std::string>& identifiers)
{
    // Only a request still on its way can count as pending; one already shown stays.
    for (const std::string& identifier : identifiers)
        ++m_withdrawals[identifier];
}

// Handles the three subscribed signals. A close forgets the notification, an activation token is
// kept for the action that follows it, and an invoked action goes to the delegate. Member names
// and signatures are checked before arguments are read, and whatever does not fit is ignored.
void FreedesktopNotificationCenter::handleSignal(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    const QString member = message.member();
    if (member == QLatin1String("NotificationClosed") && message.signature() == QLatin1String("uu")) {
        const std::uint32_t id = arguments.at(0).toUInt();
        m_activationTokens.erase(id);
        // Once the entry is gone, the next add under this identifier sends 0 and opens a new
        // notification. After withdraw there is no entry left to find.
        if (const auto shown = findShown(id); shown != m_shown.end())
            m_shown.erase(shown);
        return;
    }
    if (message.signature() != QLatin1String("us"))
        return;
    const std::uint32_t id = arguments.at(0).toUInt();
    const auto shown = findShown(id);
    // The server may also signal ids this centre did not show, such as those of other
    // applications.
    if (shown == m_shown.end())
        return;
    const std::string text = arguments.at(1).toString().toStdString();
    if (member == QLatin1String("ActivationToken")) {
        m_activationTokens[id] = text;
        return;
    }
    if (member != QLatin1String("ActionInvoked"))
        return;

    const NotificationCategory* kind = category(shown->second.category);
    const NotificationAction* action = nullptr;
    if (kind) {
        const auto found = std::find_if(kind->actions.begin(), kind->actions.end(),
                                        [&](const NotificationAction& a) { return a.identifier == text; });
        action = found == kind->actions.end() ? nullptr : &*found;
    }
    // A click on the notification counts even without a known category, while any other text must
    // match an action of the category as registered now.
    const bool isDefault = text == defaultNotificationActionIdentifier;
    if (!isDefault && !action)
        return;
    // Wayland compositors let the window that shows next take the focus with this token.
    if (const auto token = m_activationTokens.find(id); token != m_activationTokens.end()) {
        // action is not null here when isDefault is false, because the return above has ruled that
        // out.
        if (isDefault || action->foreground)
            qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(token->second));
        // Dropped even when the action stays in the background, so an old token is not used for a
        // later action.
        m_activationTokens.erase(token);
    }
    // The response holds copies, and neither shown nor kind is used after the call: the delegate
    // may withdraw this notification or replace the categories. The completion is empty because
    // nothing here waits for it.
    if (m_delegate)
        m_delegate->didReceive(NotificationResponse{shown->first, shown->second.category, text}, [] {});
}

// Forgetting the ids makes the next add send 0 instead of naming a notification the new server may
// have given to someone else. The withdrawal counts stay, because adds under way still compare
// against them.
void FreedesktopNotificationCenter::serverChanged()
{
    // The ids were the gone server's.
    m_shown.clear();
    m_activationTokens.clear();
}

} // namespace platform
