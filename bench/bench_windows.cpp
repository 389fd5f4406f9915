// The settings window's quiet-apps list: the scan that builds the installed-applications index
// (on a worker, when a folder changed) and the derivation of the shown list from the cached
// index, which the quiet section does on every rebuild.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/foundation/UserDefaults.h"
#include "posture/InstalledApplicationsIndex.h"
#include "windows/QuietAppList.h"

namespace {

namespace fs = std::filesystem;
using namespace nulva;

constexpr int applications = 500;

// An entry the way desktop packages write them: names and comments in many languages,
// keywords, MIME types, and a few actions.
std::string entry(int index)
{
    const std::string name = "Application " + std::to_string(index);
    std::string text = "[Desktop Entry]\nVersion=1.0\nType=Application\nName=" + name + "\n";
    for (const char* language : {"ar", "bg", "ca", "cs", "da", "de", "el", "es", "fi", "fr", "he", "hu", "it", "ja",
                                 "ko", "nl", "pl", "pt_BR", "ru", "sv", "tr", "uk", "zh_CN", "zh_TW"}) {
        text += "Name[" + std::string(language) + "]=" + name + " (" + language + ")\n";
        text += "Comment[" + std::string(language) + "]=Does what application " + std::to_string(index) +
                " does, in a longer sentence for the menu.\n";
    }
    text += "Comment=Does what application " + std::to_string(index) + " does\n";
    text += "Exec=/usr/bin/application-" + std::to_string(index) + " %U\nTryExec=application-" + std::to_string(index) + "\n";
    text += "Icon=application-" + std::to_string(index) + "\nTerminal=false\nStartupNotify=true\n";
    text += "StartupWMClass=App" + std::to_string(index) + "\nCategories=Utility;Office;\n";
    text += "Keywords=one;two;three;four;five;six;seven;eight;\n";
    text += "MimeType=";
    for (int m = 0; m < 20; ++m)
        text += "application/x-type-" + std::to_string(m) + ";";
    text += "\nActions=new-window;preferences;\n";
    if (index % 7 == 0)
        text += "NoDisplay=true\n";
    text += "\n[Desktop Action new-window]\nName=New Window\nName[de]=Neues Fenster\nExec=application-" +
            std::to_string(index) + " --new-window\n";
    text += "\n[Desktop Action preferences]\nName=Preferences\nExec=application-" + std::to_string(index) + " --prefs\n";
    return text;
}

// Two folders like the data home's and the system's, some entries in a vendor subfolder.
struct Installed {
    Installed()
    {
        char pattern[] = "/tmp/nulva-bench-apps-XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        root = pattern;
        folders = {root / "home", root / "system"};
        for (int i = 0; i < applications; ++i) {
            const fs::path folder = i < 40 ? folders[0] : (i % 10 == 0 ? folders[1] / "vendor" : folders[1]);
            fs::create_directories(folder);
            std::ofstream(folder / ("org.example.App" + std::to_string(i) + ".desktop")) << entry(i);
        }
    }
    ~Installed()
    {
        std::error_code error;
        fs::remove_all(root, error);
    }

    fs::path root;
    std::vector<fs::path> folders;
};

Installed& installed()
{
    static Installed* made = new Installed;
    return *made;
}

void BM_QuietAppsScan(benchmark::State& state)
{
    Installed& apps = installed();
    for (auto _ : state) {
        const InstalledApplicationsIndex index = InstalledApplicationsIndex::scan(apps.folders, "de");
        benchmark::DoNotOptimize(index.applications().size());
    }
    state.counters["entries"] = applications;
}
BENCHMARK(BM_QuietAppsScan)->Unit(benchmark::kMillisecond);

// Ten stored ids: desktop-file ids, window classes, and some that are not installed.
void BM_QuietAppsResolve(benchmark::State& state)
{
    const InstalledApplicationsIndex index = InstalledApplicationsIndex::scan(installed().folders, "de");
    const platform::StringList stored = {"org.example.App3",  "App120",        "us.zoom.xos", "org.example.App499",
                                         "App42",             "teams-for-linux", "vendor-org.example.App250",
                                         "org.example.App77", "Zoom",          "App8"};
    for (auto _ : state) {
        const std::vector<QuietApp> shown = QuietAppList::shown(stored, index);
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(BM_QuietAppsResolve)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
