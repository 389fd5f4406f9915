#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/DistributionChannel.h"

namespace ravozozerir {

// The maker's outward links: legal pages, other applications, support mail, the
// application's own page, the feedback form and the tip page. Each fixed link is built
// once, on first use.
namespace LegalLinks {

// The maker's web site, without a trailing slash.
const std::string& webRoot();

const std::string& privacy();
const std::string& terms();
const std::string& website();
const std::string& moreApps();
const std::string& appStoreDeveloperPage();
// The support address as text, not a URL.
const std::string& supportAddress();
const std::string& supportMail();
const std::string& tipJar();

// web root + "/apps/" + slug; the slug is appended unchanged.
std::string appPage(std::string_view slug);
std::string appSubpage(std::string_view slug, std::string_view page);
// web root + "/feedback?app=…[&v=…]&ch=…", each value fully percent-encoded.
std::string feedback(std::string_view slug, const std::optional<std::string>& version, DistributionChannel channel);

// Every byte but RFC 3986's unreserved characters (letters, digits, "-", ".", "_", "~")
// as %XX, so a value can never end its query item or start another.
std::string percentEncodeQueryValue(std::string_view value);

} // namespace LegalLinks

} // namespace ravozozerir
