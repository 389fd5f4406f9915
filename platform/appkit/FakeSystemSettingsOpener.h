#pragma once

#include <set>
#include <vector>

#include "platform/appkit/SystemSettingsOpener.h"

namespace platform {

// A desktop with the pages the test gives it; records each page opened.
class FakeSystemSettingsOpener final : public SystemSettingsOpener {
public:
    std::optional<std::vector<std::string>> command(SystemSettingsPage page) const override;
    bool open(SystemSettingsPage page) override;

    std::set<SystemSettingsPage> pages;
    std::vector<SystemSettingsPage> opened;
};

} // namespace platform
