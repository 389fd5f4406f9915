#include "tests/support/ScratchEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include <sys/stat.h>

namespace nulva::test {

namespace {

// Set for the programs a test program starts, so that they share its folders.
constexpr const char* inheritedRoot = "NULVA_TEST_SCRATCH";

} // namespace

ScratchEnvironment::ScratchEnvironment()
{
    if (const char* inherited = std::getenv(inheritedRoot); inherited && *inherited) {
        m_root = inherited;
    } else {
        std::string pattern = (std::filesystem::temp_directory_path() / "nulva-scratch-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("no scratch folder for the tests");
            std::abort();
        }
        m_root = pattern;
        m_owned = true;
        ::setenv(inheritedRoot, m_root.c_str(), 1);
    }
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_STATE_HOME", "state"},
        {"XDG_RUNTIME_DIR", "run"},
        // The temporary folder too (gtest's own and everyone else's), so that what a test
        // leaves there goes with the rest.
        {"TMPDIR", "tmp"},
        {"TEST_TMPDIR", "tmp"},
    };
    for (const auto& entry : folders) {
        const std::filesystem::path path = m_root / entry.folder;
        std::error_code error;
        std::filesystem::create_directories(path, error);
        ::setenv(entry.variable, path.c_str(), 1);
    }
    ::chmod((m_root / "run").c_str(), 0700);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

ScratchEnvironment::~ScratchEnvironment()
{
    if (!m_owned)
        return;
    std::error_code error;
    std::filesystem::remove_all(m_root, error);
}

} // namespace nulva::test
