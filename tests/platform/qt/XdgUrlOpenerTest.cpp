/*
 * Checks XdgUrlOpener from the outside: a script named xdg-open is put first on PATH and records
 * what it is called with. Its log, found through NULVA_SHIM_LOG, gets the argument count and then
 * each argument in angle brackets. The tests open links, wait until the expected number of calls
 * is logged and compare the text; refusals are also checked through the captured log messages.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/appkit/XdgUrlOpener.h"
#include "platform/foundation/Log.h"
#include "tests/support/TempFolder.h"
#include "tests/support/qt/SpinUntil.h"

namespace {

using nulva::test::spinUntil;
using nulva::test::TempFolder;

// A PATH with an xdg-open of our own that records its arguments, one call per block.
class XdgOpenShim : public ::testing::Test {
protected:
    XdgOpenShim()
    {
        // Each call's block is written at once: opens run side by side and would interleave
        // line by line.
        const auto shim = scratch.write("bin/xdg-open",
                                        "#!/bin/sh\n"
                                        "block=$({ echo \"call $#\"; for a in \"$@\"; do echo \"<$a>\"; done; })\n"
                                        "printf '%s\\n' \"$block\" >> \"$NULVA_SHIM_LOG\"\n");
        std::filesystem::permissions(shim, std::filesystem::perms::owner_all);
        // The text is copied into m_path before setenv runs, since changing the variable may
        // invalidate the pointer from getenv.
        const char* path = std::getenv("PATH");
        m_path = path ? path : "";
        ::setenv("PATH", ((scratch.path() / "bin").string() + ":" + m_path).c_str(), 1);
        ::setenv("NULVA_SHIM_LOG", log().c_str(), 1);
    }
    ~XdgOpenShim() override { ::setenv("PATH", m_path.c_str(), 1); }

    std::filesystem::path log() const { return scratch.path() / "calls.log"; }
    std::string logText() const
    {
        // Before the first call there is no file; the stream then yields empty text and calls()
        // gives 0, so polling can start at once.
        std::ifstream in(log());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::size_t calls() const
    {
        std::size_t count = 0;
        std::istringstream lines(logText());
        // Argument lines begin with "<", so a link's own text does not add to the count of header
        // lines.
        for (std::string line; std::getline(lines, line);)
            count += line.starts_with("call ");
        return count;
    }

    TempFolder scratch;
    // Constructed before the fixture's constructor body changes PATH, so the shim is found only if
    // the lookup happens at open time.
    platform::XdgUrlOpener opener;

private:
    std::string m_path;
};

TEST_F(XdgOpenShim, eachOpenIsOneCallWithTheURLAsOneArgument)
{
    // A shell would split this link at the space and semicolon. "call 1" with the text unchanged
    // shows that it arrived as a single argument.
    ASSERT_TRUE(opener.open("https://quorvale.studio/feedback?app=my%20app&v=1 2;rm -rf ~"));
    ASSERT_TRUE(spinUntil([&] { return calls() == 1; }));
    ASSERT_TRUE(opener.open("mailto:support@quorvale.studio"));
    // This call and the one before may reach the log in either order, so the test waits for all
    // three and then searches for each block by itself.
    ASSERT_TRUE(opener.open("file:///tmp/some folder"));
    ASSERT_TRUE(spinUntil([&] { return calls() == 3; }));
    const std::string text = logText();
    EXPECT_NE(text.find("call 1\n<https://quorvale.studio/feedback?app=my%20app&v=1 2;rm -rf ~>\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("call 1\n<mailto:support@quorvale.studio>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("call 1\n<file:///tmp/some folder>\n"), std::string::npos) << text;
}

TEST_F(XdgOpenShim, otherSchemesAreRefusedWithALogLineAndNeverSpawn)
{
    platform::CapturingLogSink sink;
    // Besides foreign schemes, the list holds texts that xdg-open could read as options, an empty
    // one, https without slashes, and an http link with a line break.
    for (const std::string url : {"x-apple.systempreferences:com.apple.preference.notifications", "javascript:alert(1)",
                                  "-e", "--help", "ftp://host/file", "", "https:no-slashes", "http://host/\nnext"}) {
        EXPECT_FALSE(opener.open(url)) << url;
    }
    // One entry for each of the eight links above; the number must follow the list.
    EXPECT_EQ(sink.entries().size(), 8u);
    EXPECT_TRUE(sink.contains("not opening a link with scheme 'x-apple.systempreferences'"));
    // That nothing was spawned cannot be waited for, so an accepted link serves as a marker: once
    // it is logged, its block must be the whole text.
    ASSERT_TRUE(opener.open("https://quorvale.studio"));
    ASSERT_TRUE(spinUntil([&] { return calls() == 1; }));
    EXPECT_EQ(logText(), "call 1\n<https://quorvale.studio>\n");
}

} // namespace
