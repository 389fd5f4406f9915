/*
 * Turns the program's arguments into a CommandLine, or into a CommandLineError at the first
 * mistake found. parseCommandLine walks the arguments from left to right, filling in options and
 * collecting the rest as URLs. The word intent, met before any URL or double dash, ends that walk:
 * parseIntent alone judges what follows it. Nothing here prints or exits; the caller gets a value,
 * and argument text quoted in an error has gone through shown().
 */
#include "app/CommandLine.h"

#include <utility>

namespace nulva {

namespace {

constexpr std::string_view motionPrefix = "--motion=";
constexpr std::string_view lengthPrefix = "--length=";

std::optional<IntentName> intentNameFromArgument(std::string_view name)
{
    if (name == "pause")
        return IntentName::pause;
    if (name == "resume")
        return IntentName::resume;
    if (name == "start-neck-break")
        return IntentName::startNeckBreak;
    if (name == "calibrate")
        return IntentName::calibrate;
    if (name == "today")
        return IntentName::today;
    return std::nullopt;
}

// Keeps a hostile argument from flooding the terminal.
std::string shown(std::string_view argument)
{
    // Cut first, so that the loop below touches at most 64 bytes: an argument of 70 bytes gives
    // its first 64, then three dots.
    std::string text(argument.substr(0, 64));
    for (char& c : text) {
        // Without the cast, a signed char would make the bytes from 0x80 up negative, and UTF-8
        // text would turn into question marks.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return "\"" + text + (argument.size() > 64 ? "...\"" : "\"");
}

std::variant<IntentRequest, CommandLineError> parseIntent(std::span<const std::string> arguments)
{
    if (arguments.empty())
        return CommandLineError{"intent needs a name: pause, resume, start-neck-break, calibrate or today"};
    const auto name = intentNameFromArgument(arguments[0]);
    if (!name)
        return CommandLineError{"unknown intent " + shown(arguments[0])};
    IntentRequest request;
    request.name = *name;
    bool lengthGiven = false;
    bool jsonGiven = false;
    bool notifyGiven = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The name is tested along with the option, so resume --length=oneHour falls through to
        // the unexpected-argument error.
        if (request.name == IntentName::pause && (argument == "--length" || argument.starts_with(lengthPrefix))) {
            // Taking the last of two would act on a length the caller may not have meant.
            if (std::exchange(lengthGiven, true))
                return CommandLineError{"--length given twice"};
            std::string value;
            if (argument == "--length") {
                if (i + 1 >= arguments.size())
                    return CommandLineError{"--length needs thirtyMinutes, oneHour or untilTomorrow"};
                // Steps over the value, so that the loop doesn't read it as an option of its own.
                value = arguments[++i];
            } else {
                value = argument.substr(lengthPrefix.size());
            }
            const auto length = pauseLengthFromRaw(value);
            if (!length)
                return CommandLineError{"unknown pause length " + shown(value)
                                        + ": use thirtyMinutes, oneHour or untilTomorrow"};
            request.length = *length;
        } else if (request.name == IntentName::today && argument == "--json") {
            if (std::exchange(jsonGiven, true))
                return CommandLineError{"--json given twice"};
            request.json = true;
        } else if (request.name == IntentName::today && argument == "--notify") {
            if (std::exchange(notifyGiven, true))
                return CommandLineError{"--notify given twice"};
            request.notify = true;
        } else {
            return CommandLineError{"unexpected argument " + shown(argument) + " for intent " + shown(arguments[0])};
        }
    }
    // Tested after the loop, so that the order of the two options makes no difference.
    if (request.json && request.notify)
        return CommandLineError{"--json and --notify: the answer goes to one place"};
    return request;
}

} // namespace

std::variant<CommandLine, CommandLineError> parseCommandLine(std::span<const std::string> arguments)
{
    CommandLine line;
    bool optionsEnded = false;
    bool motionGiven = false;
    // Each option once: a repeated one is a caller's mistake, whatever it says.
    const auto once = [](bool& given, const char* name) -> std::optional<CommandLineError> {
        // The flag is set and tested in one step: the first use gets false back and passes, the
        // second gets true and makes the error. For options without a value the flag is the
        // CommandLine field itself.
        if (std::exchange(given, true))
            return CommandLineError{std::string(name) + " given twice"};
        return std::nullopt;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::optional<CommandLineError> repeated;
        // Only the first double dash is dropped; after it everything is a URL, even a second
        // double dash or the word intent.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            repeated = once(line.help, "--help");
        } else if (!optionsEnded && argument.starts_with(motionPrefix)) {
            repeated = once(motionGiven, "--motion");
            line.motion = argument.substr(motionPrefix.size());
        } else if (!optionsEnded && argument == "--ui-test") {
            repeated = once(line.uiTest, "--ui-test");
        } else if (!optionsEnded && argument == "--launched-at-login") {
            repeated = once(line.launchedAtLogin, "--launched-at-login");
        } else if (!optionsEnded && argument == "--log-stderr") {
            repeated = once(line.logStderr, "--log-stderr");
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            // A lone dash has size 1, so it isn't caught here and ends up among the URLs.
            return CommandLineError{"unknown option " + shown(argument)};
        } else if (!optionsEnded && argument == "intent" && line.urls.empty()) {
            // With a URL already collected, intent is itself just a URL. Options before it, such
            // as --log-stderr, stay in line and are returned along with the request.
            auto intent = parseIntent(arguments.subspan(i + 1));
            if (auto* error = std::get_if<CommandLineError>(&intent))
                return *error;
            line.intent = std::get<IntentRequest>(intent);
            return line;
        } else {
            line.urls.push_back(argument);
        }
        if (repeated)
            return *repeated;
    }
    return line;
}

std::string usageText()
{
    return "usage: nulva [--motion=demo|udp|udp:PORT|replay:FILE] [--log-stderr] [--ui-test] [URL...]\n"
           "       nulva intent pause [--length thirtyMinutes|oneHour|untilTomorrow]\n"
           "       nulva intent resume | start-neck-break | calibrate\n"
           "       nulva intent today [--json | --notify]\n";
}

} // namespace nulva
