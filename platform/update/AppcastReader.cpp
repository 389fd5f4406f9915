/*
 * Turns the text of an update feed into a list of items and picks the one to offer. parse refuses
 * unsuitable text as a whole, then reads each item's versions and link, dropping what it cannot
 * use. newestNewerThan takes that list and compares versions as number triples through
 * versionNumbers. Nothing here keeps state between calls, so the functions depend only on their
 * arguments.
 */
#include "platform/update/AppcastReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include <pugixml.hpp>

#include "platform/foundation/Text.h"

namespace platform::AppcastReader {

namespace {

constexpr const char* sparkleNamespace = "http://www.andymatuschak.org/xml-namespaces/sparkle";

// Only the feed's characters are lowered, so the marker itself must stay in lower case. A match
// anywhere counts, even inside a comment or CDATA section.
bool containsDoctype(std::string_view text)
{
    static constexpr std::string_view marker = "<!doctype";
    const auto it = std::search(text.begin(), text.end(), marker.begin(), marker.end(),
                                [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    return it != text.end();
}

// The prefix the feed binds to the update framework's namespace ("sparkle" by custom).
std::string sparklePrefix(const pugi::xml_node& root)
{
    // A root carrying xmlns:sp bound to the namespace yields "sp", and the items are then searched
    // for sp:version.
    for (const pugi::xml_attribute& attribute : root.attributes()) {
        const std::string_view name = attribute.name();
        if (name.starts_with("xmlns:") && std::strcmp(attribute.value(), sparkleNamespace) == 0)
            return std::string(name.substr(6));
    }
    return "sparkle";
}

// An element's text, else the enclosure's attribute of the same name.
std::string field(const pugi::xml_node& item, const std::string& qualified)
{
    // pugixml returns empty handles for missing nodes and attributes, and these read as empty
    // strings, so the chain needs no checks.
    std::string value(trimmed(item.child(qualified.c_str()).text().get()));
    if (value.empty())
        value = trimmed(item.child("enclosure").attribute(qualified.c_str()).value());
    return value;
}

} // namespace

bool isSafeLink(std::string_view link)
{
    if (link.empty() || link.front() == '-')
        return false;
    // Bytes from 0x80 up pass, so unescaped UTF-8 in a link is accepted.
    for (unsigned char c : link) {
        if (c <= 0x20 || c == 0x7f)
            return false;
    }
    std::string lower(link.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::size_t rest = 0;
    if (lower.starts_with("https://"))
        rest = 8;
    else if (lower.starts_with("http://"))
        rest = 7;
    else
        return false;
    return link.size() > rest && link[rest] != '/';
}

std::optional<std::vector<UpdateItem>> parse(std::string_view text)
{
    // The size is tested first, so oversized text is neither scanned nor parsed.
    if (text.size() > maxBytes || containsDoctype(text))
        return std::nullopt;
    pugi::xml_document document;
    // Default parsing: no document type, no custom entities, only XML's five and numeric ones.
    const pugi::xml_parse_result result =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result)
        return std::nullopt;
    const pugi::xml_node rss = document.child("rss");
    const pugi::xml_node channel = rss.child("channel");
    if (!rss || !channel)
        return std::nullopt;

    const std::string prefix = sparklePrefix(rss);
    std::vector<UpdateItem> items;
    for (const pugi::xml_node& node : channel.children("item")) {
        UpdateItem item;
        item.version = field(node, prefix + ":version");
        const std::string shortVersion = field(node, prefix + ":shortVersionString");
        // The two version fields stand in for each other: a lone short version also becomes the
        // version, and a lone version is also displayed.
        if (item.version.empty())
            item.version = shortVersion;
        if (item.version.empty())
            continue;
        item.displayVersion = shortVersion.empty() ? item.version : shortVersion;
        const std::string link(trimmed(node.child("link").text().get()));
        // An item with a refused link stays in the list with its link left unset.
        if (isSafeLink(link))
            item.link = link;
        items.push_back(std::move(item));
    }
    return items;
}

std::optional<std::vector<unsigned long long>> versionNumbers(std::string_view normalized)
{
    std::vector<unsigned long long> numbers;
    for (;;) {
        const std::size_t dot = normalized.find('.');
        const std::string_view piece = normalized.substr(0, dot);
        unsigned long long value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // Refuses an empty piece, a number too large for the type, trailing characters as in "3b",
        // and a fourth component. "1.10.2" gives 1, 10, 2; "1.2." fails on its empty last piece.
        if (piece.empty() || error != std::errc() || end != piece.data() + piece.size() || numbers.size() == 3)
            return std::nullopt;
        numbers.push_back(value);
        if (dot == std::string_view::npos)
            break;
        normalized.remove_prefix(dot + 1);
    }
    if (numbers.size() != 3)
        return std::nullopt;
    return numbers;
}

std::optional<UpdateItem> newestNewerThan(const std::vector<UpdateItem>& items, const std::string& current,
                                          const std::function<std::string(std::string_view)>& normalize)
{
    const auto floor = versionNumbers(current);
    if (!floor)
        return std::nullopt;
    std::optional<UpdateItem> newest;
    // Starting from the current version means an equal one is not offered. Vectors compare element
    // by element, so 1.10.0 beats 1.9.5, and of two equal items the earlier one stays.
    std::vector<unsigned long long> newestNumbers = *floor;
    for (const UpdateItem& item : items) {
        // An item whose normalised version is not three numbers is passed over without failing the
        // search.
        const auto numbers = versionNumbers(normalize(item.displayVersion));
        if (numbers && *numbers > newestNumbers) {
            newest = item;
            newestNumbers = *numbers;
        }
    }
    return newest;
}

} // namespace platform::AppcastReader
