#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Date.h"

namespace platform {

// A version offered by the feed.
struct UpdateItem {
    std::string version;
    std::string displayVersion;
    // The item's web page (http or https only).
    std::optional<std::string> link;
    bool operator==(const UpdateItem&) const = default;
};

// Why a check found nothing to offer.
struct UpdaterError {
    // The update framework's own domain.
    static constexpr const char* domain = "SUSparkleErrorDomain";
    static constexpr int appcastParseError = 1000;
    static constexpr int noUpdateError = 1001;
    static constexpr int appcastError = 1002;
    static constexpr int invalidFeedURLError = 4;

    std::string errorDomain = domain;
    int code = 0;
    std::string description;
};

// Told the outcome of every check, on the main run loop.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    virtual void didFindValidUpdate(const UpdateItem& item) = 0;
    virtual void didNotFindUpdate(const UpdaterError& error) = 0;
};

// What shows a check's outcome to the user.
class UpdateUserDriver {
public:
    virtual ~UpdateUserDriver() = default;
    virtual void showUpdateFound(const UpdateItem& item) = 0;
    // Only after a check the user asked for.
    virtual void showUpToDate(const std::string& currentVersion) = 0;
    virtual void showUpdateError(const std::string& description) = 0;
};

// The update framework as the library's facade drives it. Main thread.
class UpdaterPort {
public:
    virtual ~UpdaterPort() = default;

    // Starts the updater; delegate (not owned) hears of every check.
    virtual void start(UpdaterDelegate* delegate) = 0;
    // Shows outcomes (not owned); none: outcomes are only logged.
    virtual void setUserDriver(UpdateUserDriver* driver) = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool enabled) = 0;
    virtual double updateCheckInterval() const = 0;
    virtual void setUpdateCheckInterval(double seconds) = 0;
    virtual std::optional<Date> lastUpdateCheckDate() const = 0;
    // Shows the user interface only when it finds an update.
    virtual void checkForUpdatesInBackground() = 0;
    // The user asked: the outcome is shown whatever it is.
    virtual void checkForUpdates() = 0;
    // Silent: the outcome goes to the delegate only.
    virtual void checkForUpdateInformation() = 0;
    // Forgets a feed stored in the defaults; the information dictionary's is used.
    virtual void clearFeedURLFromUserDefaults() = 0;
};

} // namespace platform
