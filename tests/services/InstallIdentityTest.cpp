/*
 * Checks how the install identifier is chosen from two stores, a keyring that may be slow or
 * silent and a file that is at hand. A table drives the settling rule directly with in-memory
 * stores. The remaining tests build the whole identity object, which hands out the file's copy or
 * a new identifier at once and leaves the keyring's questions to an executor. That executor holds
 * its jobs until the test runs them, so the state before and after settling can be looked at
 * separately.
 */
#include <deque>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/VirtualRunLoop.h"
#include "services/InstallIdentity.h"
#include "tests/services/Fakes.h"

namespace {

using namespace ravozozerir;
namespace SecretStatus = platform::SecretStatus;

const std::string identityBundle = "studio.quorvale.Nulva";
const std::string identityItem = identityBundle + ".identity";
const std::string identityAccount = "installId";
// 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte, so this is not valid
// text.
const std::string notUtf8 = "\xC3\x28";

// Jobs wait here until the test runs them: the keyring's questions happen when it says.
class HeldExecutor final : public platform::Executor {
public:
    // Only queues the job, so the caller returns before any of the work has happened.
    void execute(Job job) override { m_jobs.push_back(std::move(job)); }
    std::size_t waiting() const { return m_jobs.size(); }
    void runAll()
    {
        // Takes each job off the queue before running it, so a job that queues another leaves the
        // deque consistent and the new one runs in the same call.
        while (!m_jobs.empty()) {
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            job();
        }
    }

private:
    // Has no lock: a test that runs the jobs on another thread joins it before touching the
    // executor again.
    std::deque<Job> m_jobs;
};

bool isFreshIdentifier(const std::string& text)
{
    // Matches a random (version 4) UUID in lower case: the third group starts with 4 and the
    // fourth with 8, 9, a or b. Upper case does not match.
    static const std::regex pattern("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    return std::regex_match(text, pattern);
}

// What a store holds or answers before the identity settles.
struct StoreState {
    // Null: no item.
    const char* item;
    // When set, reads, adds and removals all answer with this status, as from a store that cannot
    // be used at all.
    std::optional<std::int32_t> status;
};

void seedStore(MemorySecretStore& store, const StoreState& state)
{
    if (state.item)
        store.put(identityItem, identityAccount, state.item);
    if (state.status) {
        store.readStatus = state.status;
        store.addStatus = state.status;
        store.removeStatus = state.status;
    }
}

TEST(InstallIdentityTest, SettlesByTheKeyringAndTheFileInOrder)
{
    const StoreState holdsA{"A", std::nullopt};
    const StoreState empty{nullptr, std::nullopt};
    const StoreState silent{nullptr, SecretStatus::notAvailable};
    const StoreState locked{nullptr, SecretStatus::interactionNotAllowed};
    // Each row gives both stores before settling, the identifier chosen and what must have been
    // written. In the row for a cleared data folder the keyring holds A and the file nothing: A is
    // chosen, the keyring is left alone and A is written to the file.
    const struct {
        const char* name;
        StoreState keyring;
        StoreState file;
        std::string settled;
        // nullopt: the store is left as it was (no write at all).
        std::optional<std::string> keyringAfter;
        std::optional<std::string> fileAfter;
    } rows[] = {
        {"both agree", holdsA, {"A", std::nullopt}, "A", std::nullopt, std::nullopt},
        {"the keyring wins over the file", holdsA, {"B", std::nullopt}, "A", std::nullopt, "A"},
        {"a cleared data folder keeps the keyring's", holdsA, empty, "A", std::nullopt, "A"},
        {"an unreadable file copy yields to the keyring", holdsA, {notUtf8.c_str(), std::nullopt}, "A", std::nullopt,
         "A"},
        {"an empty keyring takes the file's", empty, {"B", std::nullopt}, "B", "B", std::nullopt},
        {"a first start stores the new one in both", empty, empty, "new", "new", "new"},
        {"a silent keyring leaves the file's", silent, {"B", std::nullopt}, "B", std::nullopt, std::nullopt},
        {"a silent keyring on a first start: the file keeps the new one", silent, empty, "new", std::nullopt, "new"},
        {"a locked item is never overwritten", locked, {"B", std::nullopt}, "B", std::nullopt, std::nullopt},
        {"a keyring item that is not text takes the file's", {notUtf8.c_str(), std::nullopt}, {"B", std::nullopt}, "B",
         "B", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MemorySecretStore keyring;
        MemorySecretStore file;
        seedStore(keyring, row.keyring);
        seedStore(file, row.file);
        // The right-hand side is a std::string, so this compares contents, not pointers. A file
        // copy that is not text counts as no copy.
        const bool fileHasText = row.file.item && row.file.item != notUtf8;
        // Stands for what callers were already given before the keyring answered: the file's text,
        // or a new identifier if there was none.
        const std::string handedOut = fileHasText ? row.file.item : "new";

        EXPECT_EQ(InstallIdentity::settle(identityBundle, keyring, file, handedOut), row.settled);
        // Where no write is expected, the number of adds is checked instead of the content, so
        // that even rewriting the same value would fail the row.
        if (row.keyringAfter)
            EXPECT_EQ(keyring.item(identityItem, identityAccount), row.keyringAfter);
        else
            EXPECT_EQ(keyring.adds(), 0);
        if (row.fileAfter)
            EXPECT_EQ(file.item(identityItem, identityAccount), row.fileAfter);
        else
            EXPECT_EQ(file.adds(), 0);
    }
}

// The identifier is there at once; the keyring is asked only on the settler, and its answer
// is what stays.
TEST(InstallIdentityTest, HandsOutTheFilesCopyAtOnceAndTakesTheKeyringsWhenItAnswers)
{
    auto keyring = std::make_shared<MemorySecretStore>();
    auto file = std::make_shared<MemorySecretStore>();
    keyring->put(identityItem, identityAccount, "from-the-keyring");
    file->put(identityItem, identityAccount, "from-the-file");
    int keyringReads = 0;
    // Counts the questions put to the keyring, which shows later that asking for the identifier
    // did not cause one.
    keyring->onRead = [&] { ++keyringReads; };
    auto settler = std::make_shared<HeldExecutor>();
    InstallIdentity identity(identityBundle, {keyring, file}, settler);

    std::vector<std::pair<std::string, bool>> told;
    // Registered before the settling, so it must be kept and called later. This call and the two
    // calls of current() below leave one job on the settler between them.
    identity.onSettled([&](const std::string& identifier, bool changed) { told.emplace_back(identifier, changed); });
    EXPECT_EQ(identity.current(), "from-the-file");
    EXPECT_EQ(identity.current(), "from-the-file");
    EXPECT_EQ(keyringReads, 0) << "nobody who asks waits for the keyring";
    EXPECT_FALSE(identity.isSettled());
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(settler->waiting(), 1u) << "settled once";

    // Settles on this thread. No run loop exists in this test, so the handler has been called by
    // the time runAll returns.
    settler->runAll();
    EXPECT_TRUE(identity.isSettled());
    // A wait of zero succeeds because there is nothing left to wait for.
    EXPECT_TRUE(identity.waitUntilSettled(0));
    EXPECT_EQ(identity.current(), "from-the-keyring");
    EXPECT_EQ(file->item(identityItem, identityAccount), "from-the-keyring") << "the next start begins with it";
    // The flag is true because the identifier handed out first, from the file, differs from the
    // one that stayed.
    EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{"from-the-keyring", true}}));

    identity.onSettled([&](const std::string& identifier, bool changed) { told.emplace_back(identifier, changed); });
    EXPECT_EQ(told.back(), std::make_pair(std::string("from-the-keyring"), true)) << "told at once once settled";
}

// A first start whose keyring never answers: one identifier throughout, and it is kept.
TEST(InstallIdentityTest, AFirstStartWithoutAKeyringKeepsItsNewIdentifier)
{
    auto keyring = std::make_shared<MemorySecretStore>();
    // Both reading and adding fail, so the keyring can neither supply an identifier nor keep the
    // new one.
    keyring->readStatus = SecretStatus::notAvailable;
    keyring->addStatus = SecretStatus::notAvailable;
    auto file = std::make_shared<MemorySecretStore>();
    auto settler = std::make_shared<HeldExecutor>();
    InstallIdentity identity(identityBundle, {keyring, file}, settler);

    const std::string first = identity.current();
    EXPECT_TRUE(isFreshIdentifier(first)) << first;
    // Starts empty so that the comparison with false also proves the handler was called; a plain
    // bool could not tell the two apart.
    std::optional<bool> changed;
    identity.onSettled([&](const std::string&, bool differs) { changed = differs; });
    settler->runAll();
    EXPECT_EQ(changed, false);
    EXPECT_EQ(identity.current(), first);
    EXPECT_EQ(file->item(identityItem, identityAccount), first);
    EXPECT_EQ(keyring->item(identityItem, identityAccount), std::nullopt);

    // The next start reads it from the file before any keyring answers.
    InstallIdentity next(identityBundle, {keyring, file}, std::make_shared<HeldExecutor>());
    // The executor given to this second identity is not run, so the answer can come only from the
    // file written by the first one.
    EXPECT_EQ(next.current(), first);
}

// Handlers touch the program's state, so they hear of the settling on the main loop, never on
// the thread that asked the keyring; one added once settled hears of it there too.
TEST(InstallIdentityTest, TellsItsHandlersOnTheMainLoop)
{
    // Created on the test's thread, which thereby counts as the main one, and declared first so
    // that it outlives the identity that posts to it.
    platform::VirtualRunLoop loop;
    auto keyring = std::make_shared<MemorySecretStore>();
    auto file = std::make_shared<MemorySecretStore>();
    keyring->put(identityItem, identityAccount, "from-the-keyring");
    auto settler = std::make_shared<HeldExecutor>();
    InstallIdentity identity(identityBundle, {keyring, file}, settler);

    std::vector<std::pair<std::string, bool>> told;
    const auto note = [&](const std::string& identifier, bool changed) {
        EXPECT_TRUE(loop.isMainThread());
        told.emplace_back(identifier, changed);
    };
    identity.onSettled(note);
    // Settles on a second thread and joins it, so reading the results afterwards is not a race.
    std::thread([&] { settler->runAll(); }).join();
    EXPECT_TRUE(identity.isSettled());
    EXPECT_TRUE(told.empty()) << "not on the settling thread";
    // The settling only posted the call to the loop; draining runs it here, on the main thread.
    loop.drain();
    EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{"from-the-keyring", true}}));

    // Adding a handler after the settling posts a call as well and does not run it inside
    // onSettled, hence still 1 until the loop is drained. The total of 2 also shows that the
    // earlier handler is not told twice.
    identity.onSettled(note);
    EXPECT_EQ(told.size(), 1u);
    loop.drain();
    EXPECT_EQ(told.size(), 2u);
}

} // namespace
