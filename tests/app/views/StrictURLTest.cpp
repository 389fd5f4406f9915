/*
 * Tries link text on the strict parser twice: a table of fixed inputs with the scheme each should
 * yield, then 5000 randomly damaged links sent through the router that uses the same parser. The
 * router's callback counts opens and a capturing sink collects log lines. Both are reset before
 * each link, so what the test reads afterwards belongs to that link alone.
 */
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "app/AppURLRouter.h"
#include "app/views/StrictURLParser.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/VirtualRunLoop.h"

namespace nulva {
namespace {

TEST(StrictURLParserTest, ReadsSchemesAndRefusesWhatIsNoURL)
{
    const struct {
        const char* text;
        bool parses;
        const char* scheme; // nullptr: none
    } rows[] = {
        {"nulva://open", true, "nulva"},
        {"NULVA://Open?x=1#y", true, "nulva"}, // QUrl lower-cases the scheme
        {"https://example.org/x", true, "https"},
        {"mailto:someone@example.org", true, "mailto"},
        {"example.org/x", true, nullptr},
        {"", false, nullptr},
        {"http://exa mple.org", false, nullptr},
        {"nulva://open/%zz", false, nullptr},
        {"1nulva://open", false, nullptr}, // no scheme starts with a digit, and no path has a colon there
    };
    for (const auto& row : rows) {
        const auto url = parseURLStrict(row.text);
        EXPECT_EQ(url.has_value(), row.parses) << row.text;
        // EXPECT_EQ does not end the test, so a refused row has to stop here before url is
        // dereferenced below.
        if (!url)
            continue;
        if (row.scheme) {
            EXPECT_EQ(url->scheme, row.scheme) << row.text;
        } else {
            EXPECT_EQ(url->scheme, std::nullopt) << row.text;
        }
    }
}

// Mutated links through the real parser and the router: no crash, at most one log line each.
TEST(StrictURLParserTest, MutatedLinksLogAtMostOneLineEach)
{
    platform::VirtualRunLoop loop;
    platform::CapturingLogSink logs;
    int opened = 0;
    AppURLRouter router([&] { ++opened; }, parseURLStrict);
    const std::string seeds[] = {"nulva://open", "https://example.org/a?b=c#d", "nulva:", "file:///tmp/x",
                                 "NuLvA://x/y/z?q=%41"};
    const std::string alphabet = std::string(":/?#%[]@!$&'()*+,;= \t\x01\x7f\xc3\xa9\xff", 24) + "nulvaNULVA09";
    // A fixed seed gives the same number sequence on each run, so a link that fails will turn up
    // again.
    std::mt19937 random(1208);
    int opens = 0;
    for (int round = 0; round < 5000; ++round) {
        std::string text = seeds[random() % std::size(seeds)];
        const int edits = 1 + int(random() % 5);
        for (int e = 0; e < edits; ++e) {
            // 0 erases, 1 inserts before an existing character, 2 replaces. The empty checks keep
            // the modulo from dividing by zero; the shortest seed, "nulva:", has 6 characters, so
            // 5 erasures still leave one.
            const auto kind = random() % 3;
            if (kind == 0 && !text.empty())
                text.erase(random() % text.size(), 1);
            else if (kind == 1)
                text.insert(text.empty() ? 0 : random() % text.size(), 1, alphabet[random() % alphabet.size()]);
            else if (!text.empty())
                text[random() % text.size()] = alphabet[random() % alphabet.size()];
        }
        // Each in an interval of its own: a flood is told by a count.
        loop.advance(10.0);
        // Cleared after the clock has moved, so a line logged during the advance is not held
        // against this link.
        logs.clear();
        opened = 0;
        router.handleGetURLEvent(text);
        const auto lines = logs.entries();
        // The sum also rules out a link that both opens and logs; one that does neither passes.
        EXPECT_LE(lines.size() + std::size_t(opened), 1u) << text;
        for (const auto& line : lines)
            EXPECT_EQ(line.message.rfind("Ignored a link Nulva does not own: ", 0), 0u);
        opens += opened;
    }
    // Without this, a router that ignored everything would pass the loop.
    EXPECT_GT(opens, 0);
}

} // namespace
} // namespace nulva
