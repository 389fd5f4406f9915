/*
 * Tests secret storage from the wrapper down to the real stores. The box is checked over an
 * in-memory store whose statuses are forced, which shows the order of its steps and which failures
 * it reports. The file store is checked on a temporary folder for permissions, names and items
 * that are not ordinary files. The keyring store needs a session bus with a secret service, so its
 * tests are skipped unless the environment names a mode; the last one joins both real stores
 * through the identifier's settling rule.
 */
#include <cstdlib>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/security/FileSecretStore.h"
#include "platform/security/LibsecretStore.h"
#include "services/InstallID.h"
#include "services/InstallIdentity.h"
#include "services/KeychainBox.h"
#include "tests/services/Fakes.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ravozozerir;
namespace SecretStatus = platform::SecretStatus;

// Uses lstat so that a symbolic link would report its own mode and not its target's. If the call
// fails, the zeroed struct gives 0, which matches none of the expected modes.
unsigned modeOf(const std::filesystem::path& path)
{
    struct stat info {};
    ::lstat(path.c_str(), &info);
    // Drops the file type but keeps the setuid, setgid and sticky bits, so an unexpected one would
    // fail the comparison too.
    return info.st_mode & 07777;
}

TEST(KeychainBoxTest, writeDeletesThenAddsAndDeleteToleratesNotFound)
{
    MemorySecretStore store;
    const KeychainBox box("studio.quorvale.Nulva.identity", store);
    EXPECT_FALSE(box.read("installId"));
    EXPECT_NO_THROW(box.deleteItem("installId"));

    // The explicit length keeps the leading NUL; built from a plain C string the value would be
    // empty.
    box.write(std::string("\0\xFF", 2), "installId");
    EXPECT_EQ(box.read("installId"), std::string("\0\xFF", 2));

    // A missing item is tolerated when deleting, but any such real failure must stop the write
    // before its second step.
    store.removeStatus = SecretStatus::ioError;
    try {
        box.write("new", "installId");
        ADD_FAILURE();
    } catch (const KeychainError& error) {
        EXPECT_EQ(error.osStatus(), SecretStatus::ioError);
    }
    EXPECT_EQ(store.adds(), 1) << "nothing is added when the delete fails";

    store.removeStatus.reset();
    // Now the delete is no longer forced to fail, so the exception comes from the add.
    store.addStatus = SecretStatus::notAvailable;
    EXPECT_THROW(box.write("new", "installId"), KeychainError);
    // Reading does not throw as writing does: a locked item and an absent one look the same to the
    // caller.
    store.readStatus = SecretStatus::interactionNotAllowed;
    EXPECT_FALSE(box.read("other")) << "any failure reads as nothing";
}

class FileSecretStoreTest : public ::testing::Test {
protected:
    // Declared before the store, which builds its path from it, and so destroyed after it. The
    // folders below the root are not made here; the store has to create them on its first add.
    nulva::test::TempFolder root;
    platform::FileSecretStore store{root.path() / "data" / "quorvale-kit" / "keychain"};
};

TEST_F(FileSecretStoreTest, keepsItemsPrivateAndRoundTripsAnyBytes)
{
    // The store's folder does not exist yet, and that still counts as a missing item rather than
    // an I/O error.
    EXPECT_EQ(store.read("s", "a").status, SecretStatus::itemNotFound);
    EXPECT_EQ(store.remove("s", "a"), SecretStatus::itemNotFound);

    const std::string values[] = {"", std::string("\0\x01\xFF", 3), "9b2f7c1e-0000-4000-8000-000000000000"};
    for (const auto& value : values) {
        // Each pass adds over the item left by the one before, so add has to replace an existing
        // item and not refuse a duplicate.
        ASSERT_EQ(store.add("studio.quorvale.Nulva.identity", "installId", value), SecretStatus::success);
        const auto read = store.read("studio.quorvale.Nulva.identity", "installId");
        EXPECT_EQ(read.status, SecretStatus::success);
        EXPECT_EQ(read.bytes, value);
    }
    // Only the owner may enter the folder or read the item, whatever umask the tests run under.
    EXPECT_EQ(modeOf(store.folder()), 0700u);
    const auto item = store.itemPath("studio.quorvale.Nulva.identity", "installId");
    ASSERT_TRUE(item);
    EXPECT_EQ(modeOf(*item), 0600u);
    EXPECT_EQ(store.remove("studio.quorvale.Nulva.identity", "installId"), SecretStatus::success);
    EXPECT_EQ(store.read("studio.quorvale.Nulva.identity", "installId").status, SecretStatus::itemNotFound);
}

TEST_F(FileSecretStoreTest, namesCannotLeaveTheFolderOrCollide)
{
    // Joined plainly with @, the pairs a@b, c and a, b@c would both become a@b@c. The last pair
    // guards the escaping itself: if @ became %40 while % was left alone, it would meet the a@b
    // item.
    const std::pair<std::string, std::string> addresses[] = {
        {"../../escape", "a"}, {"a/b", "c"}, {"a@b", "c"}, {"a", "b@c"}, {".", ".."}, {"", ""}, {"a%40b", "c"},
    };
    for (const auto& [service, account] : addresses) {
        const auto path = store.itemPath(service, account);
        ASSERT_TRUE(path);
        EXPECT_EQ(path->parent_path(), store.folder()) << service << " / " << account;
        ASSERT_EQ(store.add(service, account, service + "|" + account), SecretStatus::success);
    }
    // A second loop on purpose: all items are stored before the first is read, so two that shared
    // a file would show up as an overwritten value.
    for (const auto& [service, account] : addresses)
        EXPECT_EQ(store.read(service, account).bytes, service + "|" + account) << service << " / " << account;
    EXPECT_FALSE(std::filesystem::exists(root.path() / "escape@a"));
    // 300 characters exceed the 255 bytes that Linux file systems commonly allow for a name, so
    // the store reports a bad parameter.
    EXPECT_EQ(store.add(std::string(300, 'x'), "a", "v"), SecretStatus::invalidParameter);
}

// A FIFO as the item held the launch; a link is never followed; an item larger than any
// identifier is not read.
TEST_F(FileSecretStoreTest, hostileItemsAreRefusedAtOnce)
{
    // A normal add first, so that the folder exists when the hostile items are put in the item's
    // place.
    ASSERT_EQ(store.add("s", "a", "v"), SecretStatus::success);
    const auto item = *store.itemPath("s", "a");
    for (const auto& hostile : nulva::test::hostileFiles()) {
        SCOPED_TRACE(nulva::test::describe(hostile));
        // Clears whatever the previous round left at this path, be it a file, a link or a
        // directory.
        std::filesystem::remove_all(item);
        hostile.make(item, 64 * 1024);
        const auto read = store.read("s", "a");
        // Deeply nested JSON is a trap for parsers only. The store does not interpret its bytes,
        // so this is the one kind it reads normally.
        if (hostile.read == nulva::test::HostileFile::Read::tooDeepJson) {
            EXPECT_EQ(read.status, SecretStatus::success) << "any bytes are a secret";
        } else {
            EXPECT_EQ(read.status, SecretStatus::ioError);
            EXPECT_TRUE(read.bytes.empty());
        }
    }
    // One byte over 65536 is refused on writing as well, so add cannot store an item that read
    // would then reject.
    EXPECT_EQ(store.add("s", "a", std::string(64 * 1024 + 1, 'x')), SecretStatus::invalidParameter);
}

TEST_F(FileSecretStoreTest, tightensAFolderThatIsTooOpen)
{
    std::filesystem::create_directories(store.folder());
    ::chmod(store.folder().c_str(), 0755);
    ASSERT_EQ(store.add("s", "a", "v"), SecretStatus::success);
    EXPECT_EQ(modeOf(store.folder()), 0700u);
}

// Run by run_with_keyring.sh on a private session bus; NULVA_KEYRING_MODE says which.
class SecretServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* value = std::getenv("NULVA_KEYRING_MODE");
        // Skipping in SetUp keeps the test body from running at all, so the bodies can rely on
        // mode being set.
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
    // Any other mode counts as a keyring that cannot be used.
    const bool unlocked = mode == "unlocked";
    EXPECT_EQ(service.isUsable(), unlocked) << mode;
    // The store answers notAvailable at once instead of prompting for a password, which lets the
    // caller fall back to the file.
    if (!unlocked) {
        EXPECT_EQ(service.read("s", "a").status, SecretStatus::notAvailable);
        EXPECT_EQ(service.add("s", "a", "v"), SecretStatus::notAvailable);
        return;
    }
    EXPECT_EQ(service.read("studio.quorvale.Test", "missing").status, SecretStatus::itemNotFound);
    // Includes an empty value and bytes that are neither UTF-8 nor free of NULs, which a store
    // passing secrets on as C strings would damage.
    const std::string values[] = {"", std::string("\xC3\x28\x00\xFF", 4), "text"};
    for (const auto& value : values) {
        ASSERT_EQ(service.add("studio.quorvale.Test", "item", value), SecretStatus::success);
        const auto read = service.read("studio.quorvale.Test", "item");
        EXPECT_EQ(read.status, SecretStatus::success);
        EXPECT_EQ(read.bytes, value);
    }
    EXPECT_EQ(service.remove("studio.quorvale.Test", "item"), SecretStatus::success);
    // The second removal finds nothing, which proves the first one took effect.
    EXPECT_EQ(service.remove("studio.quorvale.Test", "item"), SecretStatus::itemNotFound);
}

// The program's rule against the real service: an unlocked keyring keeps the first identifier
// and it wins from then on; a locked one leaves the file's copy in force. The file always ends
// with the settled identifier, private.
TEST_F(SecretServiceTest, theSettledIdentifierLivesInTheKeyringWhenItAnswers)
{
    platform::LibsecretStore keyring;
    platform::FileSecretStore file(root.path() / "keychain");
    const std::string bundle = "studio.quorvale.Nulva";
    const std::string first = InstallID::makeUUID();
    // Neither store holds an identifier yet, so the one handed in is kept in both modes.
    EXPECT_EQ(InstallIdentity::settle(bundle, keyring, file, first), first);
    const std::string second = InstallID::makeUUID();
    // Offers a different identifier the second time. Unlocked, the keyring still holds the first
    // and overrules it; locked, the second stands and replaces the first in the file.
    const std::string settled = InstallIdentity::settle(bundle, keyring, file, second);
    EXPECT_EQ(settled, mode == "unlocked" ? first : second) << mode;
    EXPECT_EQ(file.read(bundle + ".identity", "installId").bytes, settled);
    EXPECT_EQ(modeOf(file.folder()), 0700u);
    EXPECT_EQ(modeOf(*file.itemPath(bundle + ".identity", "installId")), 0600u);
    if (mode == "unlocked") {
        // The keyring outlives this test, unlike the temporary folder, so the item is taken out
        // again for the next run.
        EXPECT_EQ(keyring.remove(bundle + ".identity", "installId"), SecretStatus::success);
    }
}

} // namespace
