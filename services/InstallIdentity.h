#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Executor.h"
#include "platform/security/SecretStore.h"

namespace ravozozerir {

// The program's install identifier. The keyring (the Secret Service) may take seconds to
// answer, or never answer, so nobody waits for it: a copy of the identifier in a private file
// serves at once, and the keyring is asked off the asking thread. Its answer settles the
// identifier once per process, by this rule:
//   - the keyring's identifier wins whenever the keyring holds one (it is where the identifier
//     lives; the file is its copy, and a data folder that was cleared must not make a new
//     installation of an old one);
//   - a keyring that answers without one gets the identifier handed out so far (the file's
//     copy, or a new one when there was none);
//   - a keyring that does not answer (none, locked, hung) leaves the file's copy in force;
//   - the file is then made to hold the settled identifier, so the next start begins with it.
class InstallIdentity {
public:
    struct Stores {
        std::shared_ptr<platform::SecretStore> keyring;
        std::shared_ptr<platform::SecretStore> file;
    };
    // Told once settled, with whether the identifier differs from the one handed out before.
    using SettledHandler = std::function<void(const std::string& identifier, bool changed)>;

    // settler runs the keyring's questions; none of them runs on the thread that asks current().
    InstallIdentity(std::string bundleId, Stores stores, std::shared_ptr<platform::Executor> settler);
    InstallIdentity(const InstallIdentity&) = delete;
    InstallIdentity& operator=(const InstallIdentity&) = delete;

    // The identifier now: the settled one, else the file's copy, else a new one. The first call
    // reads the file and starts settling. Any thread; never waits for the keyring.
    std::string current();
    bool isSettled() const;
    // Waits until settled, at most seconds; whether it is. Never on the main thread.
    bool waitUntilSettled(double seconds) const;
    // Runs handler once settled (soon when it already is), on a later turn of the main loop;
    // at once on the settling or calling thread where there is no main loop (a tool, a test).
    void onSettled(SettledHandler handler);

    // The program's identity of a bundle identifier: the session's Secret Service and the file
    // store under $XDG_DATA_HOME/quorvale-kit/keychain, settled on the pool for calls that may
    // hang. Never destroyed.
    static InstallIdentity& program(const std::string& bundleId);

    // The rule above over two stores, for the identifier handed out so far; returns the settled
    // identifier. Store errors are swallowed: the next start tries again.
    static std::string settle(const std::string& bundleId, platform::SecretStore& keyring, platform::SecretStore& file,
                              const std::string& handedOut);

private:
    void settleNow();
    static void tell(SettledHandler handler, const std::string& identifier, bool changed);

    const std::string m_bundleId;
    const Stores m_stores;
    const std::shared_ptr<platform::Executor> m_settler;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_settledChanged;
    std::optional<std::string> m_handedOut;
    std::optional<std::string> m_settled;
    std::vector<SettledHandler> m_handlers;
};

} // namespace ravozozerir
