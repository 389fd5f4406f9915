#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <nlohmann/json.hpp>

#include "tests/support/TempFolder.h"

namespace nulva::test {

// The built program in folders of its own: XDG config, data and runtime folders and a
// home, all temporary. Waits are bounded but generous; no test asserts on time.
class ProgramRig {
public:
    struct Result {
        int status = -1;
        bool crashed = false;
        std::string out;
        std::string err;
    };

    ProgramRig();
    ~ProgramRig();

    // Writes the keys of values (an object) into the defaults file before a start, over what
    // an earlier seed wrote.
    void seedDefaults(const nlohmann::json& values);
    // Settings as a first launch finds them: onboarding done and a calibrated upright
    // matching the demo wearer's, kept for device (an output's name; "-" a route without one).
    void seedOnboardedAndCalibrated(const std::string& device = "-");

    // Runs the program to its end.
    Result run(const QStringList& arguments, int limitMs = 60000);
    // Runs another program (xdg-utils) in the same folders; in folder when one is given.
    Result runTool(const QString& program, const QStringList& arguments, int limitMs = 60000,
                   const std::filesystem::path& folder = {});

    // The long-running instance.
    void startPrimary(const QStringList& arguments = {"--motion=demo", "--log-stderr"});
    // Reads the primary's log until it holds text (count times), for at most limitMs.
    bool waitForLog(const std::string& text, int count = 1, int limitMs = 60000);
    std::size_t logCount(const std::string& text) const;
    const std::string& primaryLog() const { return m_log; }
    // Lets the primary run for a while, reading its log.
    void letRun(int ms);
    // Signals the primary and waits for it to end.
    Result stopPrimary(int signal);
    qint64 primaryPid() const;

    // The defaults file as JSON text ("" when none).
    std::string defaultsText() const;
    std::filesystem::path historyFolder() const;

    const std::filesystem::path& config() const { return m_config; }
    const std::filesystem::path& data() const { return m_data; }
    QProcessEnvironment environment() const { return m_environment; }
    void setEnvironment(const QString& name, const QString& value) { m_environment.insert(name, value); }
    void unsetEnvironment(const QString& name) { m_environment.remove(name); }

    static QString program();
    // Qt's own command-line options, each with its value where it takes one.
    static std::vector<QStringList> qtOptions();

private:
    void readPrimary();
    // The last 200 lines of the log, on stderr.
    void printLogTail() const;

    nulva::test::TempFolder m_dir;
    std::filesystem::path m_config;
    std::filesystem::path m_data;
    QProcessEnvironment m_environment;
    std::unique_ptr<QProcess> m_primary;
    std::string m_log;
};

} // namespace nulva::test
