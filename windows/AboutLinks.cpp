/*
 * Builds the fixed list of links, with each address taken from LegalLinks.
 */
#include "windows/AboutLinks.h"

#include "services/AppVersion.h"
#include "services/DistributionChannel.h"
#include "services/LegalLinks.h"

namespace nulva {

namespace {
// Shared by the application's page, the feedback link and the head model's page, so these change
// together.
constexpr const char* slug = "nulva";
}

std::vector<AboutLink> aboutLinks()
{
    namespace links = ravozozerir::LegalLinks;
    // Each row fills AboutLink by position: key, title key, symbol, address. Reordering the
    // struct's fields would silently mix up the strings.
    return {
        {"website", "about.link.website", "globe", links::appPage(slug)},
        {"privacy", "about.link.privacy", "lock.shield", links::privacy()},
        {"terms", "about.link.terms", "doc.text", links::terms()},
        {"support", "about.link.support", "envelope", links::supportMail()},
        {"feedback", "about.link.feedback", "exclamationmark.bubble",
         links::feedback(slug, ravozozerir::AppVersion::current(), ravozozerir::currentDistributionChannel())},
        {"tip", "about.link.tip", "cup.and.saucer", links::tipJar()},
        {"more_apps", "about.link.more_apps", "arrow.up.right", links::moreApps()},
        {"model_credit", "about.link.model_credit", "cube", links::appSubpage(slug, "head-model")},
    };
}

} // namespace nulva
