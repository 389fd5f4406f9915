/*
 * Keeps crash reports as files in a queue folder and posts them one by one to the backend. Writing
 * encodes a report and stores it under a fresh name; flushing lists the folder, sends what it can
 * read and deletes an entry only after a final answer. The two share nothing but the folder, so
 * whatever one flush leaves behind is found again by the next.
 */
#include "services/CrashUploader.h"

#include "platform/crash/SignalSafe.h"
#include "platform/net/CurlTransport.h"
#include "services/ExitGuard.h"
#include "services/LibraryPaths.h"

namespace ravozozerir {

CrashUploader::CrashUploader(const AppConfig& config)
    : CrashUploader(config, Dependencies{platform::CurlTransport::shared(), &FileOps::system(),
                                         LibraryPaths::applicationSupport()})
{
}

CrashUploader::CrashUploader(const AppConfig& config, Dependencies dependencies)
    : m_endpoint(config.backendURL("/api/crashes"))
    , m_queueDir(LibraryPaths::kitFolder(dependencies.applicationSupport, config.bundleId) / "crashes")
    , m_http(dependencies.session ? dependencies.session : platform::CurlTransport::shared(), config.userAgent())
    , m_logger(config.bundleId, "Crash")
    , m_files(dependencies.files ? dependencies.files : &FileOps::system())
{
    // The result is not checked: if the folder cannot be listed later, flush simply returns.
    m_files->createDirectories(m_queueDir);
}

std::string CrashUploader::fileName(std::int64_t occurredAt)
{
    char uuid[37];
    platform::SignalSafe::randomUUID(uuid, true);
    return std::to_string(occurredAt) + "-" + std::string(uuid, 36) + ".json";
}

void CrashUploader::write(const CrashPayload& payload) const
{
    const auto bytes = payload.encode();
    if (!bytes)
        return;
    // Private, as the signal handler writes its reports.
    m_files->writeAtomically(m_queueDir / fileName(payload.occurredAt), *bytes,
                             {.temporaryFolder = stagingDir(), .mode = 0600});
}

void CrashUploader::flush() const
{
    const auto entries = m_files->list(m_queueDir);
    if (!entries)
        return;
    for (const auto& entry : *entries) {
        const platform::ReadResult file = m_files->read(entry, maxReportBytes);
        if (!file.ok)
            continue;

        platform::HttpRequest request;
        request.method = "POST";
        request.url = m_endpoint;
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = file.bytes;
        // Exactly 60 is the value HTTPClient::effectiveTimeout replaces, so the request goes out
        // with 15 seconds.
        request.timeoutInterval = 60;

        platform::HttpResponse response;
        try {
            response = m_http.send(request, ExitGuard::cancelFlag());
        } catch (const HTTPError& error) {
            // A send cancelled by exit also ends here, when the logging statics may be going away,
            // so the notice runs only under the guard.
            ExitGuard::runUnlessExiting(
                [&] { m_logger.notice(std::string("crash upload deferred: ") + error.what()); });
            continue;
        }
        // 204 and 400 both delete the entry, while 503 keeps it for a later flush.
        if ((response.status >= 200 && response.status <= 299) || response.status == 400)
            m_files->remove(entry);
    }
}

} // namespace ravozozerir
