/*
 * Checks the life of a crash report on disk: write() stores it as a file in a queue folder, and
 * flush() posts the queued files and deletes those the backend has settled. Most tests use a
 * scripted transport and file operations that fail on demand, under a temporary root, and one
 * sends through curl to a local HTTP server. What matters throughout is which files remain after a
 * flush: a 201, 204 or 400 removes the file, while 413, 500, 503 and a failed send keep it.
 */
#include <cerrno>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/net/CurlTransport.h"
#include "services/CrashUploader.h"
#include "tests/services/Fakes.h"
#include "tests/services/LocalHttpServer.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ravozozerir;

// The uploader is handed the address of files, so a test can switch on a fault after building it.
// The log sink is not passed in, yet what the uploader logs arrives there. Tests call make()
// before put() or names(), because constructing the uploader creates the queue folder.
class CrashUploaderTest : public ::testing::Test {
protected:
    nulva::test::TempFolder root;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    FaultyFileOps files;
    platform::CapturingLogSink log;
    // With the fake transport nothing has to listen at this base URL. The test with a real server
    // replaces it before building its own uploader.
    AppConfig config{"nulva", "studio.quorvale.Nulva", "Nulva", "1.4", "27", "s", "http://127.0.0.1:9", std::nullopt,
                     std::nullopt, DistributionChannel::direct};

    CrashUploader make() { return CrashUploader(config, {transport, &files, root.path()}); }

    // Spelled out by hand instead of being asked of the uploader, so a change of the location on
    // disk shows up as a failure.
    std::filesystem::path queue() const { return root.path() / "studio.quorvale.Nulva" / "quorvale-kit" / "crashes"; }

    // Binary mode stores the bytes unchanged, and the temporary stream closes at the end of the
    // statement, so the file is complete before a flush reads it. If the queue folder does not
    // exist, nothing is written and no error is raised.
    void put(const std::string& name, const std::string& bytes) { std::ofstream(queue() / name, std::ios::binary) << bytes; }

    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& entry : std::filesystem::directory_iterator(queue()))
            result.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to make comparisons
        // stable.
        std::sort(result.begin(), result.end());
        return result;
    }

    CrashPayload payload() const
    {
        CrashPayload p;
        p.slug = "nulva";
        p.version = "1.4";
        p.build = "27";
        p.osVersion = "Linux";
        p.installId = "id";
        p.signal = 11;
        p.occurredAt = 1700000000000;
        return p;
    }
};

TEST_F(CrashUploaderTest, createsTheQueueFolderAndWritesOneFilePerReport)
{
    const CrashUploader uploader = make();
    EXPECT_TRUE(std::filesystem::is_directory(queue()));
    EXPECT_EQ(uploader.endpoint(), "http://127.0.0.1:9/api/crashes");

    // Both reports carry the same time, so the names differ just in their random part, and the
    // second must not replace the first.
    uploader.write(payload());
    uploader.write(payload());
    const auto written = names();
    ASSERT_EQ(written.size(), 2u);
    // The payload's time in milliseconds, then a version 4 UUID in upper case: the third group
    // starts with 4 and the fourth with 8, 9, A or B.
    const std::regex name("1700000000000-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\.json");
    for (const auto& file : written) {
        EXPECT_TRUE(std::regex_match(file, name)) << file;
        EXPECT_EQ(CrashPayload::decode(nulva::test::readFile(queue() / file)), payload());
    }
}

// The queue treats every entry as a report, so a temporary must never be written inside it.
TEST_F(CrashUploaderTest, stagesTemporariesBesideTheQueueOnTheSameFilesystem)
{
    const CrashUploader uploader = make();
    uploader.write(payload());
    // FaultyFileOps notes the staging folder of each write, so one report gives one entry.
    ASSERT_EQ(files.tempDirs.size(), 1u);
    EXPECT_NE(files.tempDirs[0], queue());
    struct stat staging {};
    struct stat queueInfo {};
    ASSERT_EQ(::stat(files.tempDirs[0].c_str(), &staging), 0);
    ASSERT_EQ(::stat(queue().c_str(), &queueInfo), 0);
    // A rename cannot cross filesystems; it fails with EXDEV. Equal device numbers show that the
    // finished file can be moved into the queue in one step.
    EXPECT_EQ(staging.st_dev, queueInfo.st_dev);
    for (const auto& file : names()) {
        EXPECT_NE(file.front(), '.') << "no temporary left in the queue";
        struct stat report {};
        ASSERT_EQ(::stat((queue() / file).c_str(), &report), 0);
        // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
        EXPECT_EQ(report.st_mode & 07777, 0600u) << "private, as the signal handler writes it";
    }
}

TEST_F(CrashUploaderTest, aFailedWriteLeavesNoFile)
{
    const CrashUploader uploader = make();
    for (int error : {ENOSPC, EIO}) {
        // One fault at a time: the first pass fails with ENOSPC while writing, the second with EIO
        // while renaming, and each pass clears the other's error.
        files.writeError = error == ENOSPC ? error : 0;
        files.renameError = error == EIO ? error : 0;
        uploader.write(payload());
    }
    CrashPayload unencodable = payload();
    unencodable.slug = "\xFF";
    // Clears the faults, so that the payload's invalid UTF-8 is what stops this write. Assigning
    // in place keeps the address that the uploader already holds.
    files = FaultyFileOps();
    uploader.write(unencodable);
    EXPECT_TRUE(names().empty());
}

TEST_F(CrashUploaderTest, flushDeletesWhatTheBackendTookOrRefusedForGood)
{
    const CrashUploader uploader = make();
    const std::map<std::string, int> answers = {
        {"a.json", 201}, {"b.json", 400}, {"c.json", 503}, {"d.json", 413}, {"e.json", 500}, {"f.json", 204},
    };
    for (const auto& [file, status] : answers)
        put(file, "body of " + file);
    // Has no entry in the table, so the responder answers it with 400 and it is deleted. Its body
    // must still be sent byte for byte.
    put("g.json", "not json at all \x01");
    std::filesystem::create_directories(queue() / "folder.json");
    // Picks the status by the request's body, so the test does not depend on the order in which
    // files are sent.
    transport->responder = [&](const platform::HttpRequest& request) {
        for (const auto& [file, status] : answers) {
            if (request.body == "body of " + file)
                return FakeTransport::response(status);
        }
        return FakeTransport::response(400);
    };

    uploader.flush();

    EXPECT_EQ(names(), (std::vector<std::string>{"c.json", "d.json", "e.json", "folder.json"}));
    const auto sent = transport->requests();
    // The six files in the table and g.json; the folder is not sent even though its name ends in
    // .json.
    EXPECT_EQ(sent.size(), 7u) << "folders are skipped";
    for (const auto& request : sent) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.url, "http://127.0.0.1:9/api/crashes");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(request.timeoutInterval, 15);
    }
    bool sawRaw = false;
    for (const auto& request : sent)
        sawRaw = sawRaw || request.body == "not json at all \x01";
    EXPECT_TRUE(sawRaw) << "posted unchanged";
    EXPECT_TRUE(log.entries().empty()) << "statuses are kept silently";
}

// A FIFO in the queue held the upload worker for good: whatever the reader refuses stays
// where it is, unsent, and the rest goes.
TEST_F(CrashUploaderTest, hostileFilesInTheQueueAreLeftWhereTheyAre)
{
    const CrashUploader uploader = make();
    std::vector<std::string> left;
    // Starts at one for good.json, which is added after the loop.
    std::size_t posted = 1;
    for (std::size_t i = 0; i < nulva::test::hostileFiles().size(); ++i) {
        const auto& hostile = nulva::test::hostileFiles()[i];
        const std::string name = "hostile-" + std::to_string(i) + ".json";
        hostile.make(queue() / name, CrashUploader::maxReportBytes);
        // Reports are posted as they are; the backend judges what it reads.
        if (hostile.read == nulva::test::HostileFile::Read::tooDeepJson)
            ++posted;
        else
            left.push_back(name);
    }
    put("good.json", "{}");
    transport->responder = [](const platform::HttpRequest& request) {
        // Only the good report is accepted. The 503 keeps a deeply nested report queued after it
        // has been posted.
        return FakeTransport::response(request.body == "{}" ? 201 : 503);
    };

    uploader.flush();
    EXPECT_EQ(transport->requests().size(), posted);
    // symlink_status looks at the link itself, so a link with a missing target still counts as
    // left in place.
    for (const std::string& name : left)
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(queue() / name))) << name;
    EXPECT_FALSE(std::filesystem::exists(queue() / "good.json"));
}

TEST_F(CrashUploaderTest, aSendErrorKeepsTheFileLogsAndGoesOn)
{
    const CrashUploader uploader = make();
    put("1.json", "first");
    put("2.json", "second");
    // The first request fails and the second succeeds. Which file goes first depends on the
    // listing, so the test checks how many remain and not which one.
    transport->enqueueFailure();
    transport->enqueueResponse(201);
    uploader.flush();

    EXPECT_EQ(transport->count(), 2u);
    EXPECT_EQ(names().size(), 1u);
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].subsystem, "studio.quorvale.Nulva");
    EXPECT_EQ(entries[0].category, "Crash");
    EXPECT_TRUE(entries[0].message.starts_with("crash upload deferred: ")) << entries[0].message;
}

TEST_F(CrashUploaderTest, anEmptyOrUnlistableQueueSendsNothing)
{
    const CrashUploader uploader = make();
    uploader.flush();
    // From here on listing fails, so x.json must stay unsent although it is in the folder. The
    // count of zero at the end covers both flushes.
    files.listError = 1;
    put("x.json", "x");
    uploader.flush();
    EXPECT_EQ(transport->count(), 0u);
}

TEST_F(CrashUploaderTest, aRealBackendKeepsWhatItDidNotTake)
{
    LocalHttpServer server;
    // The answers are given in the order of arrival, so received[2] got the 413 and received[3]
    // the 503, whichever files those were.
    server.script("POST", "/api/crashes", {{201, {}, ""}, {400, {}, ""}, {413, {}, ""}, {503, {}, ""}});
    config.backendBaseURL = server.baseURL();
    const CrashUploader uploader(config, {std::make_shared<platform::CurlTransport>(), &files, root.path()});
    for (const char* name : {"1.json", "2.json", "3.json", "4.json"})
        put(name, std::string("{\"report\":\"") + name + "\"}");
    uploader.flush();

    const auto received = server.requests("/api/crashes");
    ASSERT_EQ(received.size(), 4u);
    std::set<std::string> kept;
    // Each body contains its file's name, so comparing bodies ties the kept files to the answers
    // they got.
    for (const auto& file : names())
        kept.insert(nulva::test::readFile(queue() / file));
    EXPECT_EQ(kept, (std::set<std::string>{received[2].body, received[3].body})) << "413 and 503 stay queued";
    EXPECT_EQ(received[0].header("User-Agent"), "Nulva/1.4 (build 27; RavozozeRir)");
}

} // namespace
