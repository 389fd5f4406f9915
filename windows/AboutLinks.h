#pragma once

#include <string>
#include <vector>

namespace nulva {

// One row of the About pane's links.
struct AboutLink {
    // Short name, the end of the row's identifier ("settings.about.link." + key).
    std::string key;
    std::string titleKey;
    const char* symbol;
    std::string url;

    std::string identifier() const { return "settings.about.link." + key; }
    bool operator==(const AboutLink&) const = default;
};

// The eight links in the pane's order: website, privacy, terms, support mail, feedback (with
// this version and channel), tip page, more applications, and the page about our 3-D head.
std::vector<AboutLink> aboutLinks();

} // namespace nulva
