/*
 * Runs the built program in child processes that share one environment, whose config, data,
 * runtime and home folders lie in a directory of the rig's own. Settings are seeded as a file
 * before a start. Short runs collect their output once they end, while one long-lived primary
 * stays in m_primary and its standard error gathers in m_log. Log searches see only what has been
 * read from the pipe so far, so a wait, letRun or stopPrimary has to come before a count.
 */
#include "ProgramRig.h"

#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <nlohmann/json.hpp>

namespace nulva::test {

namespace {

// Two bytes left over, as in "Hi", give n = 0x486900 and the digits 18, 6 and 36, hence "SGk=".
std::string base64(const std::string& bytes)
{
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Adding to i rather than subtracting from size() keeps inputs under three bytes from wrapping
    // the unsigned length. The casts keep bytes above 127 from sign-extending into their
    // neighbours' bits.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += {digits[n >> 18 & 63], digits[n >> 12 & 63], digits[n >> 6 & 63], digits[n & 63]};
    }
    if (i + 1 == bytes.size()) {
        const unsigned n = (unsigned char)bytes[i] << 16;
        out += {digits[n >> 18 & 63], digits[n >> 12 & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned n = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += {digits[n >> 18 & 63], digits[n >> 12 & 63], digits[n >> 6 & 63], '='};
    }
    return out;
}

ProgramRig::Result finish(QProcess& process, int limitMs)
{
    ProgramRig::Result result;
    // A child that reads its standard input sees the end of it instead of waiting until the limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(limitMs)) {
        // A child that overruns is killed and counts as crashed; what it wrote until then is still
        // returned.
        process.kill();
        process.waitForFinished(5000);
        result.crashed = true;
    }
    result.crashed = result.crashed || process.exitStatus() != QProcess::NormalExit;
    result.status = process.exitCode();
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

} // namespace

ProgramRig::ProgramRig()
    : m_config(m_dir / "config")
    , m_data(m_dir / "data")
    , m_environment(QProcessEnvironment::systemEnvironment())
{
    std::filesystem::create_directories(m_config);
    std::filesystem::create_directories(m_data);
    std::filesystem::create_directories(m_dir / "run");
    // A runtime directory is expected to be open to its owner alone.
    std::filesystem::permissions(m_dir / "run", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(m_dir / "home");
    m_environment.insert("XDG_CONFIG_HOME", QString::fromStdString(m_config.string()));
    m_environment.insert("XDG_DATA_HOME", QString::fromStdString(m_data.string()));
    m_environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((m_dir / "run").string()));
    m_environment.insert("HOME", QString::fromStdString((m_dir / "home").string()));
    m_environment.insert("LANG", "C.UTF-8");
    // Both would override LANG, and tests compare the program's English output.
    m_environment.remove("LANGUAGE");
    m_environment.remove("LC_ALL");
    m_environment.remove("NULVA_LOG_STDERR");
}

ProgramRig::~ProgramRig()
{
    if (m_primary && m_primary->state() != QProcess::NotRunning) {
        m_primary->kill();
        m_primary->waitForFinished(10000);
    }
    // A case reads only as much of the log as its waits needed: a failed one shows the rest.
    if (::testing::Test::HasFailure()) {
        // Read after the kill, so the primary's last words are in the tail too.
        readPrimary();
        printLogTail();
    }
}

void ProgramRig::printLogTail() const
{
    if (m_log.empty())
        return;
    constexpr std::size_t lines = 200;
    std::size_t start = m_log.size();
    std::size_t count = 0;
    // Walks back to the 201st newline, which ends the line before the last 200, then steps past
    // it. A shorter log runs down to start 0 and is printed whole.
    while (start > 0 && count <= lines)
        count += m_log[--start] == '\n';
    if (count > lines)
        ++start;
    std::cerr << "---- the program's log" << (start > 0 ? ", its last lines" : "") << " ----\n"
              << std::string_view(m_log).substr(start) << (m_log.back() == '\n' ? "" : "\n")
              << "---- end of the program's log ----" << std::endl;
}

QString ProgramRig::program()
{
    return QStringLiteral(NULVA_PROGRAM);
}

// Each entry is the argument list of one run. "-platform" also comes without its value, and
// "-style" in both spellings.
std::vector<QStringList> ProgramRig::qtOptions()
{
    return {
        {"-platform", "nosuch"}, {"--platform", "nosuch"}, {"-platform"}, {"-platformpluginpath", "/nonexistent"},
        {"-platformtheme", "nosuch"}, {"-plugin", "nosuch"}, {"-style", "nosuch"}, {"-style=nosuch"},
        {"-stylesheet", "/nonexistent.qss"}, {"-display", ":99"}, {"-reverse"}, {"-qwindowgeometry", "1x1+0+0"},
        {"-qwindowtitle", "x"}, {"-qwindowicon", "/nonexistent.png"}, {"-session", "x"}, {"-name", "x"},
        {"-sync"}, {"-qmljsdebugger=port:1"},
    };
}

void ProgramRig::seedDefaults(const nlohmann::json& values)
{
    const std::filesystem::path folder = m_config / "studio.quorvale.Nulva";
    std::filesystem::create_directories(folder);
    // Parsing without exceptions yields a discarded value for bad text, which is no object, so
    // seeding then begins from an empty one.
    nlohmann::json defaults = nlohmann::json::parse(readFile(folder / "defaults.json"), nullptr, false);
    if (!defaults.is_object())
        defaults = nlohmann::json::object();
    // Top-level keys from earlier seeding survive; a key given again is replaced whole, nested
    // objects included.
    defaults.update(values);
    std::ofstream(folder / "defaults.json") << defaults.dump(4);
}

void ProgramRig::seedOnboardedAndCalibrated(const std::string& device)
{
    // The demo wearer holds its head 4.4 degrees down when upright.
    const nlohmann::json table = {{device, {{"pitch", -4.4}, {"roll", 0.0}, {"date", 800000000.0}}}};
    // The device table is stored as base64 of its JSON text under "$data", not as nested JSON.
    seedDefaults({
        {"nulva.onboardingCompleted", true},
        {"nulva.calibration.devices", {{"$data", base64(table.dump())}}},
        {"nulva.calibration.lastDevice", device},
    });
}

ProgramRig::Result ProgramRig::run(const QStringList& arguments, int limitMs)
{
    return runTool(program(), arguments, limitMs);
}

// The limit applies to the start and to the run separately, so a call can take longer than
// limitMs.
ProgramRig::Result ProgramRig::runTool(const QString& tool, const QStringList& arguments, int limitMs,
                                      const std::filesystem::path& folder)
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    if (!folder.empty())
        process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(tool, arguments);
    if (!process.waitForStarted(limitMs)) {
        Result result;
        result.crashed = true;
        result.err = "could not start " + tool.toStdString();
        return result;
    }
    return finish(process, limitMs);
}

void ProgramRig::startPrimary(const QStringList& arguments)
{
    m_primary = std::make_unique<QProcess>();
    m_primary->setProcessEnvironment(m_environment);
    // Nothing here reads the primary's standard output, so only standard error stays piped, for
    // the log.
    m_primary->setStandardOutputFile(QProcess::nullDevice());
    m_primary->start(program(), arguments);
    m_primary->waitForStarted(30000);
}

void ProgramRig::readPrimary()
{
    if (m_primary)
        m_log += m_primary->readAllStandardError().toStdString();
}

// Matches do not overlap, and text must not be empty because the search advances by its length.
std::size_t ProgramRig::logCount(const std::string& text) const
{
    std::size_t count = 0;
    for (std::size_t at = m_log.find(text); at != std::string::npos; at = m_log.find(text, at + text.size()))
        ++count;
    return count;
}

// The count covers the whole log, not just new lines: to await a second hand-over, ask for 2. A
// primary that ends stops the wait early.
bool ProgramRig::waitForLog(const std::string& text, int count, int limitMs)
{
    const QDeadlineTimer limit(limitMs);
    readPrimary();
    while (logCount(text) < std::size_t(count) && !limit.hasExpired() && m_primary
           && m_primary->state() == QProcess::Running) {
        // Short slices let the deadline and the process state be checked again even while the
        // program is silent.
        m_primary->waitForReadyRead(100);
        readPrimary();
    }
    return logCount(text) >= std::size_t(count);
}

// Keeps emptying the pipe while time passes, so a talkative program does not block on a full one.
void ProgramRig::letRun(int ms)
{
    const QDeadlineTimer limit(ms);
    while (!limit.hasExpired() && m_primary && m_primary->state() == QProcess::Running) {
        m_primary->waitForReadyRead(100);
        readPrimary();
    }
}

ProgramRig::Result ProgramRig::stopPrimary(int signal)
{
    ::kill(pid_t(m_primary->processId()), signal);
    Result result = finish(*m_primary, 60000);
    // Holds only what earlier reads had left in the pipe; appending it lets logCount cover the run
    // to its end.
    m_log += result.err;
    return result;
}

qint64 ProgramRig::primaryPid() const
{
    return m_primary ? m_primary->processId() : 0;
}

std::string ProgramRig::defaultsText() const
{
    return readFile(m_config / "studio.quorvale.Nulva" / "defaults.json");
}

// Follows the XDG_DATA_HOME given to the children. The folder is not created here, so a test that
// plants files in it must do so first.
std::filesystem::path ProgramRig::historyFolder() const
{
    return m_data / "Nulva" / "History";
}

} // namespace nulva::test
