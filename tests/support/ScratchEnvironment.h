#pragma once

#include <filesystem>

namespace nulva::test {

// Points HOME, the XDG folders and the temporary folder of the whole test program at a fresh
// folder under the temporary folder, so that no test, however it is started, writes into a
// user's own folders or leaves anything behind; the folder goes when the object does. Programs the tests start inherit it, and a
// test program started by another (a death test) keeps its parent's. Qt draws offscreen
// unless told otherwise. Made first thing in every test program's main.
class ScratchEnvironment {
public:
    ScratchEnvironment();
    ~ScratchEnvironment();
    ScratchEnvironment(const ScratchEnvironment&) = delete;
    ScratchEnvironment& operator=(const ScratchEnvironment&) = delete;

    const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
    bool m_owned = false;
};

} // namespace nulva::test
