/*
 * Builds the outward links, most of them by appending a path to the configured web root. Fixed
 * links are function-local statics, so one can use another without depending on initialisation
 * order across files. Application pages and feedback links are built anew at each call, and
 * feedback alone percent-encodes its values.
 */
#include "services/LegalLinks.h"

#include "services/AppConfig.h"

namespace ravozozerir::LegalLinks {

namespace {

const std::string& keep(std::string text)
{
    // Never freed, so the references handed out stay valid until the process ends, even in static
    // destructors.
    return *new std::string(std::move(text));
}

} // namespace

const std::string& webRoot()
{
    static const std::string& root = keep(std::string(AppConfig::builtInBackendBaseURL));
    return root;
}

const std::string& privacy()
{
    static const std::string& url = keep(webRoot() + "/legal/privacy");
    return url;
}

const std::string& terms()
{
    static const std::string& url = keep(webRoot() + "/legal/terms");
    return url;
}

const std::string& website()
{
    return webRoot();
}

const std::string& moreApps()
{
    static const std::string& url = keep(webRoot() + "/apps");
    return url;
}

const std::string& appStoreDeveloperPage()
{
    static const std::string& url = keep("https://apps.apple.com/developer/quorvale-studio");
    return url;
}

const std::string& supportAddress()
{
    static const std::string& address = keep("support@quorvale.studio");
    return address;
}

const std::string& supportMail()
{
    static const std::string& url = keep("mailto:" + supportAddress());
    return url;
}

const std::string& tipJar()
{
    static const std::string& url = keep("https://ko-fi.com/quorvale");
    return url;
}

std::string appPage(std::string_view slug)
{
    return webRoot() + "/apps/" + std::string(slug);
}

std::string appSubpage(std::string_view slug, std::string_view page)
{
    return appPage(slug) + "/" + std::string(page);
}

std::string feedback(std::string_view slug, const std::optional<std::string>& version, DistributionChannel channel)
{
    std::string url = webRoot() + "/feedback?app=" + percentEncodeQueryValue(slug);
    // No version leaves the item out altogether, whereas an empty string still adds "&v=".
    if (version)
        url += "&v=" + percentEncodeQueryValue(*version);
    url += "&ch=";
    url += channel == DistributionChannel::appStore ? "appStore" : "direct";
    return url;
}

std::string percentEncodeQueryValue(std::string_view value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    // Unsigned matters: as a negative signed char, a byte from 0x80 up would make c >> 4 index
    // outside hex.
    for (unsigned char c : value) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High nibble first, then low: a space, 0x20, becomes "%20".
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

} // namespace ravozozerir::LegalLinks
