/*
 * Checks a URL against a short list of schemes and shapes, then passes it to a detached xdg-open.
 * open() relies on isOpenable(), which reads the scheme through lowerScheme(). A refused URL is
 * logged by its scheme alone.
 */
#include "platform/appkit/XdgUrlOpener.h"

#include "platform/appkit/DetachedProcess.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"

namespace platform {

namespace {

const Logger& logger()
{
    static const Logger* log = new Logger("studio.quorvale.Nulva", "app");
    return *log;
}

std::string lowerScheme(std::string_view url)
{
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return {};
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!alpha && !(other && !scheme.empty()))
            return {};
        scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return scheme;
}

} // namespace

bool XdgUrlOpener::isOpenable(std::string_view url)
{
    // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and pass for control
    // characters.
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f)
            return false;
    }
    const std::string scheme = lowerScheme(url);
    if (scheme.empty())
        return false;
    // Lowering keeps the length, so this skips exactly the scheme and its colon.
    const std::string_view rest = url.substr(scheme.size() + 1);
    if (scheme == "http" || scheme == "https")
        return rest.starts_with("//") && rest.size() > 2;
    if (scheme == "mailto")
        return !rest.empty();
    if (scheme == "file")
        return rest.starts_with("/");
    return false;
}

bool XdgUrlOpener::open(const std::string& url)
{
    if (!isOpenable(url)) {
        const std::string scheme = lowerScheme(url);
        // A link from an update feed may carry a scheme of any length.
        const std::string shown = scheme.empty() ? "(none)" : scheme.substr(0, 64) + (scheme.size() > 64 ? "..." : "");
        logger().error(strprintf("not opening a link with scheme '%s'", shown.c_str()));
        return false;
    }
    if (const std::string failure = startDetached({"xdg-open", url}); !failure.empty()) {
        logger().error(strprintf("cannot start xdg-open: %s", failure.c_str()));
        return false;
    }
    return true;
}

} // namespace platform
