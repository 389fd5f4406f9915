/*
 * Test opener whose hook runs while the list still lacks the URL.
 */
#include "platform/appkit/RecordingUrlOpener.h"

namespace platform {

bool RecordingUrlOpener::open(const std::string& url)
{
    if (onOpen)
        onOpen(url);
    opened.push_back(url);
    return answer;
}

} // namespace platform
