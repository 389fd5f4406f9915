/*
 * Checks how argument lists become either a command line or an error, and that the installed
 * desktop entry agrees with the program's shortcuts. Tables cover accepted intents and refused
 * arguments, and a seeded loop feeds the parser damaged lists. The desktop entry test joins both
 * sides: it splits each action's Exec line and sends the words through the same parser. Argument
 * lists here leave out the program name.
 */
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/NulvaShortcuts.h"
#include "platform/foundation/Bundle.h"
#include "platform/login/DesktopEntry.h"

namespace nulva {
namespace {

using Args = std::vector<std::string>;

// Names both outcomes in its return type, and lets the tests write argument lists in braces, with
// {} for no arguments.
std::variant<CommandLine, CommandLineError> parse(const Args& args)
{
    return parseCommandLine(args);
}

TEST(CommandLineTest, RunOptionsAndURLs)
{
    // Options and URLs are mixed on purpose: an option is still recognised after a URL, and the
    // URLs keep their order.
    const auto parsed = parse({"--motion=demo", "--ui-test", "nulva://open", "--log-stderr", "https://x.org"});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed));
    const auto& line = std::get<CommandLine>(parsed);
    EXPECT_EQ(line.motion, "demo");
    EXPECT_TRUE(line.uiTest);
    EXPECT_TRUE(line.logStderr);
    EXPECT_FALSE(line.launchedAtLogin);
    EXPECT_EQ(line.urls, (Args{"nulva://open", "https://x.org"}));
    EXPECT_FALSE(line.intent);

    // With no arguments the motion source falls back to "udp". If the parser returned an error,
    // std::get would throw and fail the test.
    const auto plain = std::get<CommandLine>(parse({}));
    EXPECT_EQ(plain.motion, "udp");
    EXPECT_TRUE(plain.urls.empty());

    const auto login = std::get<CommandLine>(parse({"--launched-at-login", "--", "-not-an-option"}));
    EXPECT_TRUE(login.launchedAtLogin);
    // The "--" itself is not kept, and what follows counts as a URL even with a leading dash.
    EXPECT_EQ(login.urls, Args{"-not-an-option"});

    // Past "--" nothing is taken for ours, not even the intent's name.
    const auto routed = std::get<CommandLine>(parse({"--", "intent", "today", "-platform", "--help"}));
    EXPECT_FALSE(routed.intent);
    EXPECT_FALSE(routed.help);
    EXPECT_EQ(routed.urls, (Args{"intent", "today", "-platform", "--help"}));
}

TEST(CommandLineTest, Intents)
{
    // The length column is oneHour for each intent that takes no length, so the rows also fix the
    // default. Rows that leave out notify expect false.
    const struct {
        Args args;
        IntentName name;
        PauseLength length;
        bool json;
        bool notify = false;
    } rows[] = {
        {{"intent", "pause"}, IntentName::pause, PauseLength::oneHour, false},
        {{"intent", "pause", "--length", "thirtyMinutes"}, IntentName::pause, PauseLength::thirtyMinutes, false},
        {{"intent", "pause", "--length=untilTomorrow"}, IntentName::pause, PauseLength::untilTomorrow, false},
        {{"intent", "resume"}, IntentName::resume, PauseLength::oneHour, false},
        {{"intent", "start-neck-break"}, IntentName::startNeckBreak, PauseLength::oneHour, false},
        {{"intent", "calibrate"}, IntentName::calibrate, PauseLength::oneHour, false},
        {{"intent", "today", "--json"}, IntentName::today, PauseLength::oneHour, true},
        {{"--log-stderr", "intent", "today"}, IntentName::today, PauseLength::oneHour, false},
        {{"intent", "today", "--notify"}, IntentName::today, PauseLength::oneHour, false, true},
        {{"--motion=demo", "intent", "today", "--notify"}, IntentName::today, PauseLength::oneHour, false, true},
    };
    for (const auto& row : rows) {
        const auto parsed = parse(row.args);
        // Stops the test at the first refused row and prints its arguments, since std::get below
        // would otherwise throw without saying which row it was.
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << testing::PrintToString(row.args);
        const auto& intent = std::get<CommandLine>(parsed).intent;
        // Has to stop the test, because the lines below dereference the optional.
        ASSERT_TRUE(intent);
        EXPECT_EQ(intent->name, row.name);
        EXPECT_EQ(intent->length, row.length);
        EXPECT_EQ(intent->json, row.json);
        EXPECT_EQ(intent->notify, row.notify);
    }
}

TEST(CommandLineTest, RefusedArgumentsGiveAMessage)
{
    // Each row breaks one rule: an unknown option or intent, a missing or unknown value, an option
    // of another intent, two options that exclude each other, or a repeat. Values are
    // case-sensitive, so "OneHour" is refused where "oneHour" is accepted.
    const Args rows[] = {
        {"--bogus"},
        {"-x"},
        {"intent"},
        {"intent", "dance"},
        {"intent", "pause", "--length"},
        {"intent", "pause", "--length", "twoHours"},
        {"intent", "pause", "--length=OneHour"},
        {"intent", "today", "--length", "oneHour"},
        {"intent", "resume", "--json"},
        {"intent", "pause", "--notify"},
        {"intent", "today", "--json", "--notify"},
        {"intent", "today", "--notify", "--notify"},
        {"intent", "today", "extra"},
        // An option given twice: which one was meant is not for us to guess.
        {"intent", "pause", "--length", "oneHour", "--length", "thirtyMinutes"},
        {"intent", "pause", "--length=oneHour", "--length", "oneHour"},
        {"intent", "today", "--json", "--json"},
        {"--motion=demo", "--motion=udp"},
        {"--log-stderr", "--log-stderr"},
        {"--ui-test", "nulva://open", "--ui-test"},
        {"--launched-at-login", "--launched-at-login"},
        {"--help", "-h"},
        {"--log-stderr", "--log-stderr", "intent", "today"},
    };
    for (const Args& args : rows) {
        const auto parsed = parse(args);
        ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed)) << testing::PrintToString(args);
        // The wording is left open; a refusal only has to say something.
        EXPECT_FALSE(std::get<CommandLineError>(parsed).message.empty());
    }
    // A hostile argument is shown cut short, without control characters.
    const auto error = std::get<CommandLineError>(parse({"--" + std::string(500, 'a') + "\x1b[2J"}));
    // The argument is 506 characters long: two dashes, 500 letters and a four-character escape
    // sequence. The limit therefore holds only if the message shortens it.
    EXPECT_LT(error.message.size(), 120u);
    EXPECT_EQ(error.message.find('\x1b'), std::string::npos);
}

// Mutated argument lists never crash the parser, and every outcome is one or the other.
TEST(CommandLineTest, SeededMutationsNeverCrash)
{
    // Valid lists as starting points, so a few edits land close to the border between accepted and
    // refused, where random text would rarely get.
    const Args seeds[] = {
        {"intent", "pause", "--length", "thirtyMinutes"},
        {"intent", "today", "--json"},
        {"--motion=udp:4242", "nulva://open"},
        {"--launched-at-login", "--", "x"},
    };
    using namespace std::string_literals;
    // A fixed seed makes a run repeatable, so a list that fails can be produced again.
    std::mt19937 random(20261208);
    // The s suffix builds the string with its full length; as a plain literal it would end at the
    // \0. The control character, the bytes above 0x7f and the letters of two known words are there
    // to reach different branches.
    const std::string alphabet = "-=:/%$ \0\x7f\xff\xc3intentpause"s;
    int errors = 0;
    for (int round = 0; round < 4000; ++round) {
        // A copy, so the edits do not pile up in the seeds from round to round.
        Args args = seeds[random() % std::size(seeds)];
        // Gives one to four edits.
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // 0 removes an argument, 1 inserts one of a single character, 2 overwrites a character
            // and 3 inserts one. On an empty list only 1 has an effect.
            const auto kind = random() % 4;
            if (kind == 0 && !args.empty()) {
                args.erase(args.begin() + long(random() % args.size()));
            } else if (kind == 1) {
                // The + 1 allows a position after the last argument: with three arguments the
                // index runs from 0 to 3.
                args.insert(args.begin() + long(args.empty() ? 0 : random() % (args.size() + 1)),
                            std::string(1, alphabet[random() % alphabet.size()]));
            } else if (!args.empty()) {
                std::string& arg = args[random() % args.size()];
                // An empty argument has no character to overwrite, so kind 2 then inserts one
                // instead, at position 0.
                if (kind == 2 && !arg.empty())
                    arg[random() % arg.size()] = alphabet[random() % alphabet.size()];
                else
                    arg.insert(arg.size() ? random() % arg.size() : 0, 1, alphabet[random() % alphabet.size()]);
            }
        }
        const auto parsed = parseCommandLine(args);
        if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
            ++errors;
            EXPECT_FALSE(error->message.empty());
        } else if (const auto& intent = std::get<CommandLine>(parsed).intent; intent && intent->name == IntentName::pause) {
            // Whatever length the parser accepted must survive the way to its raw text and back.
            EXPECT_TRUE(pauseLengthFromRaw(rawValue(intent->length)));
        }
    }
    // Makes sure the edits really reached the refusing side; without it, 4000 accepted lists would
    // pass as well.
    EXPECT_GT(errors, 0);
}

// The desktop entry offers the five shortcuts, in order, as its actions.
TEST(DesktopEntryTest, CarriesTheSchemeAndTheFiveShortcuts)
{
    const auto path = platform::Bundle::main().resourcePath("studio.quorvale.Nulva.desktop");
    // Stops here if the resource is not found, as the path is dereferenced next.
    ASSERT_TRUE(path);
    std::ifstream file(*path);
    std::stringstream text;
    text << file.rdbuf();
    const auto entry = platform::DesktopEntry::parse(text.str());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value("Exec"), "nulva %u");
    EXPECT_EQ(entry->value("MimeType"), "x-scheme-handler/nulva;");

    // Collects each action followed by a semicolon, in the order of the shortcuts, for the
    // comparison after the loop.
    std::string actions;
    for (const auto& shortcut : NulvaShortcuts::shortcuts()) {
        actions += std::string(shortcut.action) + ";";
        const auto group = entry->groups().find(std::string("Desktop Action ") + shortcut.action);
        ASSERT_NE(group, entry->groups().end()) << shortcut.action;
        // Nothing is put between the phrase and the application name, so any space has to be part
        // of the phrase.
        EXPECT_EQ(group->second.at("Name"), std::string(shortcut.phraseLiteral) + NulvaShortcuts::applicationName);
        // at() throws when the key is absent, so a group without an Exec line fails the test.
        const std::string exec = group->second.at("Exec");
        // From the menu nobody sees standard output: today's answer comes as a notification.
        const bool notifies = std::string_view(shortcut.action) == "today";
        EXPECT_EQ(exec, std::string("nulva intent ") + shortcut.command + (notifies ? " --notify" : ""));

        // The action's command line is one the program accepts.
        auto words = platform::DesktopEntry::splitExec(exec);
        ASSERT_TRUE(words);
        // Drops the first word, the program name, because the parser expects only what follows it.
        const Args args(words->begin() + 1, words->end());
        const auto parsed = parseCommandLine(args);
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << exec;
        // Being accepted is not enough: without an intent the words would have been taken as run
        // options or URLs.
        EXPECT_TRUE(std::get<CommandLine>(parsed).intent);
    }
    // Compares the whole text, so a missing, extra or reordered action fails, and so does a
    // missing final semicolon.
    EXPECT_EQ(entry->value("Actions"), actions);
}

} // namespace
} // namespace nulva
