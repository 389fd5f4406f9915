#include "services/InstallIdentity.h"

#include <chrono>
#include <map>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/security/FileSecretStore.h"
#include "platform/security/LibsecretStore.h"
#include "services/InstallID.h"
#include "services/KeychainBox.h"

namespace ravozozerir {

namespace {

constexpr const char* identityAccount = "installId";
// Off the main thread a slow keyring costs nobody a frame: it gets as long as D-Bus itself
// gives a call, so that one that is merely slow (started on demand, unlocking) is still heard.
constexpr double keyringCallLimitSeconds = 25.0;

std::optional<std::string> identifierIn(const platform::SecretReadResult& result)
{
    if (result.status != platform::SecretStatus::success || !platform::isValidUtf8(result.bytes))
        return std::nullopt;
    return result.bytes;
}

void writeQuietly(const KeychainBox& box, const std::string& identifier)
{
    try {
        box.write(identifier, identityAccount);
    } catch (const KeychainError&) {
        // The next start tries again.
    }
}

} // namespace

InstallIdentity::InstallIdentity(std::string bundleId, Stores stores, std::shared_ptr<platform::Executor> settler)
    : m_bundleId(std::move(bundleId))
    , m_stores(std::move(stores))
    , m_settler(std::move(settler))
{
}

std::string InstallIdentity::settle(const std::string& bundleId, platform::SecretStore& keyring,
                                    platform::SecretStore& file, const std::string& handedOut)
{
    const std::string service = bundleId + ".identity";
    const KeychainBox fileBox(service, file);
    const KeychainBox keyringBox(service, keyring);

    std::optional<std::string> copy = identifierIn(file.read(service, identityAccount));
    if (!copy) {
        // First, so that a keyring that never answers cannot cost this identifier.
        writeQuietly(fileBox, handedOut);
        copy = handedOut;
    }

    std::string identifier = handedOut;
    const platform::SecretReadResult answer = keyring.read(service, identityAccount);
    if (const auto stored = identifierIn(answer)) {
        identifier = *stored;
    } else if (answer.status == platform::SecretStatus::itemNotFound
               || answer.status == platform::SecretStatus::success) {
        // No item, or one that is not text: the keyring takes the identifier in use.
        writeQuietly(keyringBox, handedOut);
    }
    if (*copy != identifier)
        writeQuietly(fileBox, identifier);
    return identifier;
}

std::string InstallIdentity::current()
{
    bool start = false;
    std::string identifier;
    {
        std::lock_guard lock(m_mutex);
        if (m_settled)
            return *m_settled;
        if (!m_handedOut) {
            const platform::SecretReadResult copy = m_stores.file->read(m_bundleId + ".identity", identityAccount);
            m_handedOut = identifierIn(copy).value_or(InstallID::makeUUID());
            start = true;
        }
        identifier = *m_handedOut;
    }
    if (start)
        m_settler->execute([this] { settleNow(); });
    return identifier;
}

void InstallIdentity::settleNow()
{
    std::string handedOut;
    {
        std::lock_guard lock(m_mutex);
        handedOut = *m_handedOut;
    }
    const std::string identifier = settle(m_bundleId, *m_stores.keyring, *m_stores.file, handedOut);
    std::vector<SettledHandler> handlers;
    {
        std::lock_guard lock(m_mutex);
        m_settled = identifier;
        handlers.swap(m_handlers);
    }
    m_settledChanged.notify_all();
    for (SettledHandler& handler : handlers)
        tell(std::move(handler), identifier, identifier != handedOut);
}

void InstallIdentity::tell(SettledHandler handler, const std::string& identifier, bool changed)
{
    // Handlers touch the program's state: the main loop's, when there is one.
    if (!platform::RunLoop::hasMain()) {
        handler(identifier, changed);
        return;
    }
    platform::RunLoop::main().post(
        [handler = std::move(handler), identifier, changed] { handler(identifier, changed); });
}

bool InstallIdentity::isSettled() const
{
    std::lock_guard lock(m_mutex);
    return m_settled.has_value();
}

bool InstallIdentity::waitUntilSettled(double seconds) const
{
    std::unique_lock lock(m_mutex);
    return m_settledChanged.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_settled.has_value(); });
}

void InstallIdentity::onSettled(SettledHandler handler)
{
    // Nothing settles that was never asked for.
    current();
    std::string identifier;
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_settled) {
            m_handlers.push_back(std::move(handler));
            return;
        }
        identifier = *m_settled;
        changed = m_handedOut != m_settled;
    }
    tell(std::move(handler), identifier, changed);
}

InstallIdentity& InstallIdentity::program(const std::string& bundleId)
{
    static auto* mutex = new std::mutex;
    static auto* identities = new std::map<std::string, InstallIdentity*>;
    std::lock_guard lock(*mutex);
    InstallIdentity*& identity = (*identities)[bundleId];
    if (!identity) {
        // The pool for calls that may hang: the shared one must not wait behind a hung keyring.
        static auto settler
            = std::shared_ptr<platform::Executor>(&platform::WorkerPool::mayHang(), [](platform::Executor*) {});
        identity = new InstallIdentity(
            bundleId,
            Stores{std::make_shared<platform::LibsecretStore>(keyringCallLimitSeconds),
                   std::make_shared<platform::FileSecretStore>(platform::FileSecretStore::defaultFolder())},
            settler);
    }
    return *identity;
}

} // namespace ravozozerir
