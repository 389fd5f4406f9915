#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/security/SecretStore.h"

namespace platform {

// One 0600 file per item in a 0700 folder. File names escape every character outside
// [A-Za-z0-9_-], so no service or account text can reach outside the folder.
class FileSecretStore final : public SecretStore {
public:
    explicit FileSecretStore(std::filesystem::path folder);

    // $XDG_DATA_HOME/quorvale-kit/keychain
    static std::filesystem::path defaultFolder();

    SecretReadResult read(std::string_view service, std::string_view account) override;
    std::int32_t add(std::string_view service, std::string_view account, std::string_view bytes) override;
    std::int32_t remove(std::string_view service, std::string_view account) override;

    const std::filesystem::path& folder() const { return m_folder; }
    // The file of an address; nullopt when its name would be too long.
    std::optional<std::filesystem::path> itemPath(std::string_view service, std::string_view account) const;

private:
    bool ensureFolder();

    std::filesystem::path m_folder;
    std::mutex m_mutex;
};

} // namespace platform
