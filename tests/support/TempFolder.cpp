/*
 * Creates a uniquely named folder for a test, fills it with files on request and deletes the tree
 * on destruction; a free function reads files back byte for byte.
 */
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include <gtest/gtest.h>

namespace nulva::test {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "nulva-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        m_path = pattern;
    EXPECT_FALSE(m_path.empty()) << "no temporary folder";
}

TempFolder::~TempFolder()
{
    std::error_code error;
    // An empty path means the constructor got no folder; the error code keeps a failed removal
    // from throwing out of the destructor.
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, error);
}

std::filesystem::path TempFolder::write(const std::string& name, const std::string& text) const
{
    const std::filesystem::path file = m_path / name;
    // name may hold folders, as in a/b.txt, and ofstream makes none itself.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace nulva::test
