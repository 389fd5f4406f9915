#include "tests/services/Fakes.h"

#include <system_error>

platform::TransportOutcome FakeTransport::response(int status, std::string body, platform::HttpHeaders headers)
{
    platform::TransportOutcome outcome;
    outcome.kind = platform::TransportOutcome::Kind::response;
    outcome.response.status = status;
    outcome.response.body = std::move(body);
    outcome.response.headers = std::move(headers);
    return outcome;
}

platform::TransportOutcome FakeTransport::failure(std::string error)
{
    platform::TransportOutcome outcome;
    outcome.kind = platform::TransportOutcome::Kind::failed;
    outcome.error = std::move(error);
    return outcome;
}

void FakeTransport::enqueue(platform::TransportOutcome outcome)
{
    std::lock_guard lock(m_mutex);
    m_outcomes.push_back(std::move(outcome));
}

void FakeTransport::enqueueResponse(int status, std::string body, platform::HttpHeaders headers)
{
    enqueue(response(status, std::move(body), std::move(headers)));
}

void FakeTransport::enqueueFailure(std::string error)
{
    enqueue(failure(std::move(error)));
}

// The second parameter is ignored, so raising that flag does not interrupt a scripted answer.
platform::TransportOutcome FakeTransport::perform(const platform::HttpRequest& request, const std::atomic<bool>*)
{
    std::function<platform::TransportOutcome(const platform::HttpRequest&)> answer;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before an answer is chosen, so requests that end in a failure count as well.
        m_requests.push_back(request);
        // Queued outcomes take precedence and are used once each, in the order they were added.
        // The responder is asked once the queue is empty.
        if (!m_outcomes.empty()) {
            auto outcome = std::move(m_outcomes.front());
            m_outcomes.pop_front();
            return outcome;
        }
        // Copied under the lock and called after it is released, so a responder can itself call
        // requests() or count().
        answer = responder;
    }
    // Calling an empty std::function would throw, so an unscripted request becomes an ordinary
    // failed outcome.
    return answer ? answer(request) : failure("nothing scripted");
}

// Returns a copy, so the caller can walk through it without holding the lock.
std::vector<platform::HttpRequest> FakeTransport::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t FakeTransport::count() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

platform::ReadResult FaultyFileOps::read(const std::filesystem::path& path, std::size_t limit)
{
    return m_system.read(path, limit);
}

platform::FileResult FaultyFileOps::writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                                                    const platform::AtomicWriteOptions& options)
{
    // Noted before the faults are checked, so failed writes leave an entry too.
    tempDirs.push_back(options.temporaryFolder);
    // The first error set wins, in the order create, write, rename. Each returns before the real
    // operation runs, so a simulated failure leaves nothing on disk. The number is an errno value,
    // and its system text becomes the message.
    if (createError)
        return platform::FileResult{false, std::error_code(createError, std::generic_category()).message()};
    if (writeError)
        return platform::FileResult{false, std::error_code(writeError, std::generic_category()).message()};
    if (renameError)
        return platform::FileResult{false, std::error_code(renameError, std::generic_category()).message()};
    return m_system.writeAtomically(path, bytes, options);
}

bool FaultyFileOps::createDirectories(const std::filesystem::path& dir)
{
    // Shares createError with writeAtomically, so setting it before an uploader is built makes the
    // creation of its folder fail as well.
    if (createError)
        return false;
    return m_system.createDirectories(dir);
}

std::optional<std::vector<std::filesystem::path>> FaultyFileOps::list(const std::filesystem::path& dir)
{
    // The value does not matter as long as it is not zero. No list at all means failure, which
    // differs from the empty list of an empty folder.
    if (listError)
        return std::nullopt;
    return m_system.list(dir);
}

bool FaultyFileOps::remove(const std::filesystem::path& path)
{
    return m_system.remove(path);
}

platform::SecretReadResult MemorySecretStore::read(std::string_view service, std::string_view account)
{
    // Runs before the lock is taken, so the hook may change this same store, and the read that
    // follows sees the change.
    if (onRead)
        onRead();
    std::lock_guard lock(m_mutex);
    // A forced status hides the stored item and returns no bytes with it.
    if (readStatus)
        return {*readStatus, {}};
    const auto it = m_items.find({std::string(service), std::string(account)});
    if (it == m_items.end())
        return {platform::SecretStatus::itemNotFound, {}};
    return {platform::SecretStatus::success, it->second};
}

std::int32_t MemorySecretStore::add(std::string_view service, std::string_view account, std::string_view bytes)
{
    // Counts refused attempts too, since it comes before the check for a forced status.
    ++m_adds;
    std::lock_guard lock(m_mutex);
    if (addStatus)
        return *addStatus;
    // Replaces an existing item under the same service and account instead of reporting a
    // duplicate.
    m_items[{std::string(service), std::string(account)}] = std::string(bytes);
    return platform::SecretStatus::success;
}

std::int32_t MemorySecretStore::remove(std::string_view service, std::string_view account)
{
    std::lock_guard lock(m_mutex);
    // A forced status leaves the item where it is.
    if (removeStatus)
        return *removeStatus;
    // erase returns how many items it removed, here 0 or 1, and 0 is reported as not found.
    return m_items.erase({std::string(service), std::string(account)}) ? platform::SecretStatus::success
                                                                        : platform::SecretStatus::itemNotFound;
}

// Fills the store directly: a forced addStatus does not stop it, and it is not counted as an add.
void MemorySecretStore::put(const std::string& service, const std::string& account, std::string bytes)
{
    std::lock_guard lock(m_mutex);
    m_items[{service, account}] = std::move(bytes);
}

// Shows what is really stored, without running onRead or obeying a forced readStatus.
std::optional<std::string> MemorySecretStore::item(const std::string& service, const std::string& account) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_items.find({service, account});
    if (it == m_items.end())
        return std::nullopt;
    return it->second;
}
