#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/net/HttpTransport.h"
#include "services/AppConfig.h"
#include "services/CrashPayload.h"
#include "services/FileOps.h"
#include "services/HTTPClient.h"

namespace ravozozerir {

// The queue of crash reports: one JSON file per crash in "quorvale-kit/crashes", posted
// at the next launch. Temporary files are written beside the folder, never in it, so a
// report cut short by a second crash is never posted.
class CrashUploader {
public:
    struct Dependencies {
        std::shared_ptr<platform::HttpTransport> session;
        FileOps* files = nullptr;
        // Application Support; the queue lies below it.
        std::filesystem::path applicationSupport;
    };

    // The shared session, the real files, $XDG_DATA_HOME.
    explicit CrashUploader(const AppConfig& config);
    CrashUploader(const AppConfig& config, Dependencies dependencies);

    const std::string& endpoint() const { return m_endpoint; }
    const std::filesystem::path& queueDir() const { return m_queueDir; }
    // Where temporaries are written: the queue's parent, on the same filesystem.
    std::filesystem::path stagingDir() const { return m_queueDir.parent_path(); }

    // Encodes and stores one report; failures leave no file. Never throws.
    void write(const CrashPayload& payload) const;
    // Posts every entry, one at a time. 2xx or exactly 400 delete it; other statuses keep
    // it silently; a send error keeps it and logs "crash upload deferred: ...". Blocks:
    // run it on a worker. Never throws.
    void flush() const;

    // "<occurredAt>-<UPPER-CASE UUID>.json"
    static std::string fileName(std::int64_t occurredAt);

    // A queued report larger than this is none of ours: it stays where it is, unsent.
    static constexpr std::size_t maxReportBytes = 1024 * 1024;

private:
    std::string m_endpoint;
    std::filesystem::path m_queueDir;
    HTTPClient m_http;
    platform::Logger m_logger;
    FileOps* m_files;
};

} // namespace ravozozerir
