#pragma once

#include <filesystem>
#include <functional>
#include <string>

// Runs the Qt event loop until done() holds, for at most seconds; returns done().
// Real services answer in their own time; nothing here measures it.
bool spinUntil(const std::function<bool()>& done, double seconds = 20);
// Runs the Qt event loop for a while, letting queued work and the display settle.
void spinFor(double seconds);

// A fresh folder, removed with everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Writes text to name (parents made), returns its path.
    std::filesystem::path write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path m_path;
};
