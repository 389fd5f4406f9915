#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Executor.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpTransport.h"
#include "platform/update/UpdaterPort.h"

namespace platform {

class UserDefaults;

// The update framework of this port: fetches the feed (off the main thread), reads it with
// AppcastReader and offers the newest newer item. It installs nothing: the user interface
// opens the item's page. The user's automatic-check choice and the last check date live in
// the defaults store; automatic checks repeat every interval while switched on.
class AppcastUpdater final : public UpdaterPort {
public:
    static constexpr const char* automaticChecksKey = "SUEnableAutomaticChecks";
    static constexpr const char* lastCheckKey = "SULastCheckTime";
    static constexpr const char* feedURLKey = "SUFeedURL";
    static constexpr double fetchTimeout = 30;

    struct Options {
        std::optional<std::string> feedURL;
        // This program's version, normalised.
        std::string currentVersion;
        std::function<std::string(std::string_view)> normalize;
        std::string userAgent;
        // Null: libcurl, with bodies capped at AppcastReader::maxBytes.
        std::shared_ptr<HttpTransport> transport;
        // Null: UserDefaults::standard().
        UserDefaults* defaults = nullptr;
        // Where a fetch runs; null: the shared worker pool.
        std::shared_ptr<Executor> executor;
    };

    explicit AppcastUpdater(Options options);
    ~AppcastUpdater() override;
    AppcastUpdater(const AppcastUpdater&) = delete;
    AppcastUpdater& operator=(const AppcastUpdater&) = delete;

    void start(UpdaterDelegate* delegate) override;
    void setUserDriver(UpdateUserDriver* driver) override { m_driver = driver; }
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool enabled) override;
    double updateCheckInterval() const override { return m_interval; }
    void setUpdateCheckInterval(double seconds) override;
    std::optional<Date> lastUpdateCheckDate() const override;
    void checkForUpdatesInBackground() override;
    void checkForUpdates() override;
    void checkForUpdateInformation() override;
    void clearFeedURLFromUserDefaults() override;

private:
    enum class Kind {
        background,
        interactive,
        information,
    };
    struct Outcome {
        std::optional<UpdateItem> item;
        std::optional<UpdaterError> error;
    };

    void check(Kind kind);
    void finish(Kind kind, const Outcome& outcome);
    void reschedule();
    UserDefaults& defaults() const;

    Options m_options;
    UpdaterDelegate* m_delegate = nullptr;
    UpdateUserDriver* m_driver = nullptr;
    double m_interval = 86400;
    bool m_started = false;
    TimerToken m_timer;
    Logger m_log;
    Lifetime m_lifetime;
};

} // namespace platform
