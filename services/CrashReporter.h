#pragma once

#include <atomic>
#include <csignal>
#include <memory>
#include <string>

#include "platform/crash/ModuleTable.h"
#include "services/AppConfig.h"
#include "services/CrashUploader.h"

namespace ravozozerir {

// Turns a fatal failure into a crash report on disk: an uncaught C++ exception (through
// the terminate handler) and the signals SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS and
// SIGPIPE. Everything the signal handler needs is prepared at install, so the handler
// itself makes only async-signal-safe calls; it runs on an alternate stack, so a stack
// overflow is reported too. A replaced reporter is never freed: a crashing thread may
// still be reading it.
class CrashReporter {
public:
    // The captured signals, in the order they are installed.
    static const int capturedSignals[6];

    // Builds the reporter (and its queue folder), makes it current, prepares the facts,
    // installs the handlers and, the first time in a process, flushes the queue of earlier
    // runs on the library's worker pool. Main thread.
    static void install(const AppConfig& config);
    // The same with a given uploader (its session, files and folder).
    static void install(const AppConfig& config, CrashUploader uploader);

    // The installed reporter, or null.
    static const CrashReporter* current();

    const AppConfig& config() const { return m_config; }
    const CrashUploader& uploader() const { return m_uploader; }
    // Takes the install identifier again, once it has settled after install. Any thread.
    void refreshInstallId() const;

private:
    CrashReporter(const AppConfig& config, CrashUploader uploader);

    void prepareForSignals();
    static void onSignal(int signal, siginfo_t* info, void* context);
    static void onTerminate();
    void writeSignalReport(int signal) const;
    void writeExceptionReport() const;

    AppConfig m_config;
    CrashUploader m_uploader;

    // One identifier text, kept with the ones before it: a handler may still read those.
    struct InstallIdText {
        std::string text;
        const InstallIdText* previous = nullptr;
    };

    // Prepared at install for the handlers.
    std::string m_osVersion;
    mutable std::atomic<const InstallIdText*> m_installId{nullptr};
    int m_stagingFd = -1;
    int m_queueFd = -1;
    std::unique_ptr<platform::ModuleTable> m_modules;
    const CrashReporter* m_previous = nullptr;
};

} // namespace ravozozerir
