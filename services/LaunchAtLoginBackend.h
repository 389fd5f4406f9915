#pragma once

namespace ravozozerir {

enum class LaunchAtLoginStatus {
    enabled,
    requiresApproval,
    notRegistered,
    notFound,
    unknown,
};

// What registers the application as a login item. register and unregister throw the
// platform's error (platform::LoginItemError, or any std::exception) untranslated.
class LaunchAtLoginBackend {
public:
    virtual ~LaunchAtLoginBackend() = default;

    virtual LaunchAtLoginStatus status() const = 0;
    virtual void registerApp() = 0;
    virtual void unregisterApp() = 0;

    // enabled, or switched on and waiting for the user's approval.
    bool isEnabled() const;
    // enabled only.
    bool isRegistered() const;
};

} // namespace ravozozerir
