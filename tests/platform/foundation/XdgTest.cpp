/*
 * Checks the XDG folder lookups by setting environment variables for one scope at a time and
 * calling the lookups inside it, so a lookup that kept its first answer would fail later cases.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Xdg.h"
#include "tests/support/ScopedEnv.h"

namespace xdg = platform::xdg;

namespace {

TEST(Xdg, UsesAbsoluteVariablesElseHomeFolders)
{
    // Pinned so the fallback paths below are fixed strings, whoever runs the tests.
    nulva::test::ScopedEnv home("HOME", "/nonexistent/home");
    struct Row {
        std::optional<std::string> value;
        std::string expectedData;
        std::string expectedConfig;
    };
    // An empty or relative value counts as unset: "relative/path" still gives .local/share and
    // .config under HOME.
    const std::vector<Row> table{
        {"/tmp/xdg", "/tmp/xdg", "/tmp/xdg"},
        {std::nullopt, "/nonexistent/home/.local/share", "/nonexistent/home/.config"},
        {"", "/nonexistent/home/.local/share", "/nonexistent/home/.config"},
        {"relative/path", "/nonexistent/home/.local/share", "/nonexistent/home/.config"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.value.value_or("(unset)"));
        nulva::test::ScopedEnv data("XDG_DATA_HOME", row.value);
        nulva::test::ScopedEnv config("XDG_CONFIG_HOME", row.value);
        EXPECT_EQ(xdg::dataHome(), row.expectedData);
        EXPECT_EQ(xdg::applicationSupport(), row.expectedData);
        EXPECT_EQ(xdg::configHome(), row.expectedConfig);
    }
}

TEST(Xdg, RuntimeDirFallsBackToTheTemporaryFolder)
{
    {
        nulva::test::ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/1234");
        EXPECT_EQ(xdg::runtimeDir(), "/run/user/1234");
    }
    nulva::test::ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    // Asked of the library rather than written as /tmp, because TMPDIR can move it.
    EXPECT_EQ(xdg::runtimeDir(), std::filesystem::temp_directory_path());
}

} // namespace
