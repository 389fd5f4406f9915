#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/appkit/UrlOpener.h"

namespace platform {

// Keeps every URL it is asked to open, for tests.
class RecordingUrlOpener final : public UrlOpener {
public:
    bool open(const std::string& url) override;

    std::vector<std::string> opened;
    // Called inside open, before the URL is recorded.
    std::function<void(const std::string&)> onOpen;
    bool answer = true;
};

} // namespace platform
