/*
 * Reads, stores and clears secrets through libsecret's blocking calls over the D-Bus session bus.
 * Each operation rejects names with NUL bytes, asks isUsable(), then runs under a BoundedCall of
 * its own, whose cancellable can end the wait. Service failures come back as notAvailable, apart
 * from itemNotFound, so a caller can turn to another store. The object holds only the time-out;
 * each call gets the service afresh.
 */
#include "platform/security/LibsecretStore.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <libsecret/secret.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkerPool.h"

namespace platform {

namespace {

// libsecret checks attributes against this schema, so the names here must match those in
// attributes() and in the argument lists of add() and remove(). The null name ends the list.
const SecretSchema* schema()
{
    static const SecretSchema definition = {
        "studio.quorvale.RavozozeRir.GenericPassword",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &definition;
}

// A call's cancellable: the main loop cancels it once the time bound has passed (a call made
// without a main loop, or on it, has D-Bus's own bound), and quitting cancels it at once.
class BoundedCall {
public:
    explicit BoundedCall(double seconds)
        : m_cancellable(g_cancellable_new(), g_object_unref)
        , m_onQuit(WorkerPool::cancelOnQuit([cancellable = m_cancellable] { g_cancellable_cancel(cancellable.get()); }))
    {
        // On the main thread the blocking call would hold up the loop, so a timer there could not
        // fire in time.
        if (!RunLoop::hasMain() || RunLoop::main().isMainThread())
            return;
        // Shared by the two posted tasks, so it outlives this object, and the timer is touched on
        // the main thread only. If the call ends before the first task has run, the cancel still
        // comes second, provided that posts run in order.
        m_deadline = std::make_shared<Deadline>();
        RunLoop::main().post([deadline = m_deadline, cancellable = m_cancellable, seconds] {
            deadline->timer = RunLoop::main().postAfter(
                seconds, [cancellable] { g_cancellable_cancel(cancellable.get()); });
        });
    }
    ~BoundedCall()
    {
        if (m_deadline)
            RunLoop::main().post([deadline = std::move(m_deadline)] { deadline->timer.cancel(); });
    }
    BoundedCall(const BoundedCall&) = delete;
    BoundedCall& operator=(const BoundedCall&) = delete;

    GCancellable* cancellable() const { return m_cancellable.get(); }

private:
    // Main thread only.
    struct Deadline {
        TimerToken timer;
    };
    // Declared before m_onQuit, whose initializer copies it. Each callback holds its own
    // reference, so a late cancel still finds a live object.
    std::shared_ptr<GCancellable> m_cancellable;
    WorkerPool::CancelOnQuit m_onQuit;
    std::shared_ptr<Deadline> m_deadline;
};

// Frees the GError on every return path. GLib expects the pointer to be null when a call starts,
// so a holder can serve a second call only if the first set no error.
struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder()
    {
        if (error)
            g_error_free(error);
    }
};

bool hasSessionBus()
{
    // Without an address GLib would try X11 autolaunch, which can spawn a bus of its own.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // An empty address counts as none.
    return address && *address;
}

// The caller owns the table and must unref it. Keys and values are both duplicated because the
// table releases both with g_free.
GHashTable* attributes(const std::string& service, const std::string& account)
{
    GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(table, g_strdup("service"), g_strdup(service.c_str()));
    g_hash_table_insert(table, g_strdup("account"), g_strdup(account.c_str()));
    return table;
}

// libsecret takes names as C strings, which end at the first NUL: "a\0b" would be treated as "a"
// and address another item.
bool hasNul(std::string_view text)
{
    return text.find('\0') != std::string_view::npos;
}

} // namespace

LibsecretStore::LibsecretStore(double callTimeoutSeconds)
    : m_timeout(callTimeoutSeconds)
{
}

bool LibsecretStore::isUsable()
{
    if (!hasSessionBus())
        return false;
    BoundedCall call(m_timeout);
    ErrorHolder error;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, call.cancellable(), &error.error);
    if (!service)
        return false;
    ErrorHolder aliasError;
    SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                     SECRET_COLLECTION_NONE, call.cancellable(),
                                                                     &aliasError.error);
    g_object_unref(service);
    // Also null, without an error, when no default collection is set, so the result is tested and
    // not the error.
    if (!collection)
        return false;
    // A locked collection counts as unusable, because storing into it would call for a prompt.
    const bool unlocked = !secret_collection_get_locked(collection);
    g_object_unref(collection);
    return unlocked;
}

SecretReadResult LibsecretStore::read(std::string_view serviceName, std::string_view account)
{
    if (hasNul(serviceName) || hasNul(account))
        return {SecretStatus::invalidParameter, {}};
    if (!isUsable())
        return {SecretStatus::notAvailable, {}};

    // This bound comes on top of the one in isUsable(): off the main thread, with a time-out of 5
    // seconds, a read can wait about 10.
    BoundedCall call(m_timeout);
    ErrorHolder error;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, call.cancellable(), &error.error);
    if (!service)
        return {SecretStatus::notAvailable, {}};

    GHashTable* query = attributes(std::string(serviceName), std::string(account));
    // No SECRET_SEARCH_UNLOCK: a locked item is reported, never opened with a prompt.
    GList* items = secret_service_search_sync(service, schema(), query, SECRET_SEARCH_LOAD_SECRETS,
                                              call.cancellable(), &error.error);
    g_hash_table_unref(query);
    g_object_unref(service);
    // Tested before the list, because a failed search also gives a null list and would pass for
    // itemNotFound.
    if (error.error) {
        g_list_free_full(items, g_object_unref);
        return {SecretStatus::notAvailable, {}};
    }
    if (!items)
        return {SecretStatus::itemNotFound, {}};

    // Stands if items matched but none had a loaded secret, as with locked ones. Otherwise the
    // first item with a secret wins.
    SecretReadResult result{SecretStatus::interactionNotAllowed, {}};
    for (GList* node = items; node; node = node->next) {
        SecretValue* value = secret_item_get_secret(SECRET_ITEM(node->data));
        if (!value)
            continue;
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        // The explicit length keeps NUL bytes inside the secret, and the string copies the bytes
        // before the value that owns them is released.
        result = {SecretStatus::success, std::string(bytes ? bytes : "", bytes ? length : 0)};
        secret_value_unref(value);
        break;
    }
    g_list_free_full(items, g_object_unref);
    return result;
}

std::int32_t LibsecretStore::add(std::string_view serviceName, std::string_view account, std::string_view bytes)
{
    if (hasNul(serviceName) || hasNul(account))
        return SecretStatus::invalidParameter;
    if (!isUsable())
        return SecretStatus::notAvailable;

    const std::string service(serviceName);
    const std::string accountName(account);
    const std::string label = service + " " + accountName;
    // An empty view may have a null pointer, so "" stands in for it. The length is passed because
    // the secret may contain NUL bytes.
    SecretValue* value = secret_value_new(bytes.empty() ? "" : bytes.data(), gssize(bytes.size()),
                                          "application/octet-stream");
    BoundedCall call(m_timeout);
    ErrorHolder error;
    // An item with the same attributes is replaced, so adding twice updates the secret. The null
    // ends the attribute list.
    const gboolean stored = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                              value, call.cancellable(), &error.error, "service",
                                                              service.c_str(), "account", accountName.c_str(),
                                                              nullptr);
    secret_value_unref(value);
    return stored ? SecretStatus::success : SecretStatus::notAvailable;
}

std::int32_t LibsecretStore::remove(std::string_view serviceName, std::string_view account)
{
    if (hasNul(serviceName) || hasNul(account))
        return SecretStatus::invalidParameter;
    if (!isUsable())
        return SecretStatus::notAvailable;

    const std::string service(serviceName);
    const std::string accountName(account);
    BoundedCall call(m_timeout);
    ErrorHolder error;
    const gboolean removed = secret_password_clear_sync(schema(), call.cancellable(), &error.error, "service",
                                                        service.c_str(), "account", accountName.c_str(), nullptr);
    // The call returns false both on failure and when nothing matched; only the error tells them
    // apart.
    if (error.error)
        return SecretStatus::notAvailable;
    return removed ? SecretStatus::success : SecretStatus::itemNotFound;
}

} // namespace platform
