#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <regex>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/security/FallbackSecretStore.h"
#include "platform/security/FileSecretStore.h"
#include "platform/security/LibsecretStore.h"
#include "services/InstallID.h"
#include "services/KeychainBox.h"
#include "tests/services/Fakes.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ravozozerir;
namespace SecretStatus = platform::SecretStatus;

bool isLowerCaseUUID(const std::string& text)
{
    static const std::regex pattern("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    return std::regex_match(text, pattern);
}

unsigned modeOf(const std::filesystem::path& path)
{
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(KeychainBoxTest, writeDeletesThenAddsAndDeleteToleratesNotFound)
{
    MemorySecretStore store;
    const KeychainBox box("studio.quorvale.Nulva.identity", store);
    EXPECT_FALSE(box.read("installId"));
    EXPECT_NO_THROW(box.deleteItem("installId"));

    box.write(std::string("\0\xFF", 2), "installId");
    EXPECT_EQ(box.read("installId"), std::string("\0\xFF", 2));

    store.removeStatus = SecretStatus::ioError;
    try {
        box.write("new", "installId");
        ADD_FAILURE();
    } catch (const KeychainError& error) {
        EXPECT_EQ(error.osStatus(), SecretStatus::ioError);
    }
    EXPECT_EQ(store.adds(), 1) << "nothing is added when the delete fails";

    store.removeStatus.reset();
    store.addStatus = SecretStatus::notAvailable;
    EXPECT_THROW(box.write("new", "installId"), KeychainError);
    store.readStatus = SecretStatus::interactionNotAllowed;
    EXPECT_FALSE(box.read("other")) << "any failure reads as nothing";
}

TEST(InstallIDTest, mintsStoresAndThenReturnsTheStoredText)
{
    MemorySecretStore store;
    const std::string first = InstallID::current("studio.quorvale.Nulva", store);
    EXPECT_TRUE(isLowerCaseUUID(first)) << first;
    EXPECT_EQ(store.item("studio.quorvale.Nulva.identity", "installId"), first);
    EXPECT_EQ(InstallID::current("studio.quorvale.Nulva", store), first);

    store.put("b.identity", "installId", " not-a-uuid \n");
    EXPECT_EQ(InstallID::current("b", store), " not-a-uuid \n") << "returned unchanged";
    store.put("c.identity", "installId", "");
    EXPECT_EQ(InstallID::current("c", store), "");

    store.put("d.identity", "installId", "\xC3\x28");
    const std::string replaced = InstallID::current("d", store);
    EXPECT_TRUE(isLowerCaseUUID(replaced));
    EXPECT_EQ(store.item("d.identity", "installId"), replaced);
}

TEST(InstallIDTest, aStoreThatRefusesWritesGivesANewIdentifierPerCall)
{
    MemorySecretStore store;
    store.addStatus = SecretStatus::notAvailable;
    const std::string a = InstallID::current("b", store);
    const std::string b = InstallID::current("b", store);
    EXPECT_TRUE(isLowerCaseUUID(a));
    EXPECT_NE(a, b);
}

// Two first calls at once: both reads must not see "no item" and mint an identifier each.
TEST(InstallIDTest, twoFirstCallsAtOnceAgreeOnOneIdentifier)
{
    MemorySecretStore store;
    std::mutex mutex;
    std::condition_variable arrived;
    int readers = 0;
    store.onRead = [&] {
        std::unique_lock lock(mutex);
        ++readers;
        arrived.notify_all();
        // Without serialisation both reads meet here; with it the first waits out the bound alone.
        arrived.wait_for(lock, std::chrono::milliseconds(300), [&] { return readers >= 2; });
    };
    std::string a;
    std::string b;
    std::thread first([&] { a = InstallID::current("studio.quorvale.Nulva", store); });
    std::thread second([&] { b = InstallID::current("studio.quorvale.Nulva", store); });
    first.join();
    second.join();
    EXPECT_EQ(a, b);
    EXPECT_EQ(store.adds(), 1);
}

class FileSecretStoreTest : public ::testing::Test {
protected:
    nulva::test::TempFolder root;
    platform::FileSecretStore store{root.path() / "data" / "quorvale-kit" / "keychain"};
};

TEST_F(FileSecretStoreTest, keepsItemsPrivateAndRoundTripsAnyBytes)
{
    EXPECT_EQ(store.read("s", "a").status, SecretStatus::itemNotFound);
    EXPECT_EQ(store.remove("s", "a"), SecretStatus::itemNotFound);

    const std::string values[] = {"", std::string("\0\x01\xFF", 3), "9b2f7c1e-0000-4000-8000-000000000000"};
    for (const auto& value : values) {
        ASSERT_EQ(store.add("studio.quorvale.Nulva.identity", "installId", value), SecretStatus::success);
        const auto read = store.read("studio.quorvale.Nulva.identity", "installId");
        EXPECT_EQ(read.status, SecretStatus::success);
        EXPECT_EQ(read.bytes, value);
    }
    EXPECT_EQ(modeOf(store.folder()), 0700u);
    const auto item = store.itemPath("studio.quorvale.Nulva.identity", "installId");
    ASSERT_TRUE(item);
    EXPECT_EQ(modeOf(*item), 0600u);
    EXPECT_EQ(store.remove("studio.quorvale.Nulva.identity", "installId"), SecretStatus::success);
    EXPECT_EQ(store.read("studio.quorvale.Nulva.identity", "installId").status, SecretStatus::itemNotFound);
}

TEST_F(FileSecretStoreTest, namesCannotLeaveTheFolderOrCollide)
{
    const std::pair<std::string, std::string> addresses[] = {
        {"../../escape", "a"}, {"a/b", "c"}, {"a@b", "c"}, {"a", "b@c"}, {".", ".."}, {"", ""}, {"a%40b", "c"},
    };
    for (const auto& [service, account] : addresses) {
        const auto path = store.itemPath(service, account);
        ASSERT_TRUE(path);
        EXPECT_EQ(path->parent_path(), store.folder()) << service << " / " << account;
        ASSERT_EQ(store.add(service, account, service + "|" + account), SecretStatus::success);
    }
    for (const auto& [service, account] : addresses)
        EXPECT_EQ(store.read(service, account).bytes, service + "|" + account) << service << " / " << account;
    EXPECT_FALSE(std::filesystem::exists(root.path() / "escape@a"));
    EXPECT_EQ(store.add(std::string(300, 'x'), "a", "v"), SecretStatus::invalidParameter);
}

// A FIFO as the item held the launch; a link is never followed; an item larger than any
// identifier is not read.
TEST_F(FileSecretStoreTest, hostileItemsAreRefusedAtOnce)
{
    ASSERT_EQ(store.add("s", "a", "v"), SecretStatus::success);
    const auto item = *store.itemPath("s", "a");
    for (const auto& hostile : nulva::test::hostileFiles()) {
        SCOPED_TRACE(nulva::test::describe(hostile));
        std::filesystem::remove_all(item);
        hostile.make(item, 64 * 1024);
        const auto read = store.read("s", "a");
        if (hostile.read == nulva::test::HostileFile::Read::tooDeepJson) {
            EXPECT_EQ(read.status, SecretStatus::success) << "any bytes are a secret";
        } else {
            EXPECT_EQ(read.status, SecretStatus::ioError);
            EXPECT_TRUE(read.bytes.empty());
        }
    }
    EXPECT_EQ(store.add("s", "a", std::string(64 * 1024 + 1, 'x')), SecretStatus::invalidParameter);
}

TEST_F(FileSecretStoreTest, tightensAFolderThatIsTooOpen)
{
    std::filesystem::create_directories(store.folder());
    ::chmod(store.folder().c_str(), 0755);
    ASSERT_EQ(store.add("s", "a", "v"), SecretStatus::success);
    EXPECT_EQ(modeOf(store.folder()), 0700u);
}

// Without a session bus the fallback store is the file store, and the identifier stays put.
TEST(FallbackSecretStoreTest, withoutASessionBusTheFileKeepsTheIdentifierStable)
{
    nulva::test::TempFolder root;
    nulva::test::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    platform::FallbackSecretStore store(std::make_unique<platform::LibsecretStore>(),
                                        std::make_unique<platform::FileSecretStore>(root.path() / "keychain"));
    const std::string first = InstallID::current("studio.quorvale.Nulva", store);
    EXPECT_EQ(InstallID::current("studio.quorvale.Nulva", store), first);
    EXPECT_TRUE(std::filesystem::exists(root.path() / "keychain"));
    EXPECT_EQ(store.remove("studio.quorvale.Nulva.identity", "installId"), SecretStatus::success);
    EXPECT_EQ(store.read("studio.quorvale.Nulva.identity", "installId").status, SecretStatus::itemNotFound);
}

// Run by run_with_keyring.sh on a private session bus; NULVA_KEYRING_MODE says which.
class SecretServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* value = std::getenv("NULVA_KEYRING_MODE");
        if (!value)
            GTEST_SKIP() << "needs a private session bus (run_with_keyring.sh)";
        mode = value;
    }
    std::string mode;
    nulva::test::TempFolder root;
};

TEST_F(SecretServiceTest, usesTheServiceOnlyWhenItIsUnlocked)
{
    platform::LibsecretStore service;
    const bool unlocked = mode == "unlocked";
    EXPECT_EQ(service.isUsable(), unlocked) << mode;
    if (!unlocked) {
        EXPECT_EQ(service.read("s", "a").status, SecretStatus::notAvailable);
        EXPECT_EQ(service.add("s", "a", "v"), SecretStatus::notAvailable);
        return;
    }
    EXPECT_EQ(service.read("studio.quorvale.Test", "missing").status, SecretStatus::itemNotFound);
    const std::string values[] = {"", std::string("\xC3\x28\x00\xFF", 4), "text"};
    for (const auto& value : values) {
        ASSERT_EQ(service.add("studio.quorvale.Test", "item", value), SecretStatus::success);
        const auto read = service.read("studio.quorvale.Test", "item");
        EXPECT_EQ(read.status, SecretStatus::success);
        EXPECT_EQ(read.bytes, value);
    }
    EXPECT_EQ(service.remove("studio.quorvale.Test", "item"), SecretStatus::success);
    EXPECT_EQ(service.remove("studio.quorvale.Test", "item"), SecretStatus::itemNotFound);
}

TEST_F(SecretServiceTest, theIdentifierIsStableAndLivesInTheRightStore)
{
    auto file = std::make_unique<platform::FileSecretStore>(root.path() / "keychain");
    platform::FileSecretStore* fileStore = file.get();
    platform::FallbackSecretStore store(std::make_unique<platform::LibsecretStore>(), std::move(file));
    const std::string first = InstallID::current("studio.quorvale.Nulva", store);
    EXPECT_TRUE(isLowerCaseUUID(first));
    EXPECT_EQ(InstallID::current("studio.quorvale.Nulva", store), first);

    const auto inFile = fileStore->read("studio.quorvale.Nulva.identity", "installId");
    if (mode == "unlocked") {
        EXPECT_EQ(inFile.status, SecretStatus::itemNotFound) << "kept in the Secret Service";
    } else {
        EXPECT_EQ(inFile.bytes, first);
        EXPECT_EQ(modeOf(fileStore->folder()), 0700u);
        EXPECT_EQ(modeOf(*fileStore->itemPath("studio.quorvale.Nulva.identity", "installId")), 0600u);
    }
    EXPECT_EQ(store.remove("studio.quorvale.Nulva.identity", "installId"), SecretStatus::success);
    EXPECT_NE(InstallID::current("studio.quorvale.Nulva", store), first);
}

} // namespace
