#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/PauseLength.h"

namespace nulva {

enum class IntentName {
    pause,
    resume,
    startNeckBreak,
    calibrate,
    today,
};

// "nulva intent NAME [options]".
struct IntentRequest {
    IntentName name = IntentName::today;
    PauseLength length = defaultPauseLength;
    bool json = false;
    // today: the answer as a desktop notification (the desktop entry's action, whose output
    // nobody sees) instead of on standard output.
    bool notify = false;
};

// What the program was asked to do:
//   nulva [--motion=CHOICE] [--ui-test] [--launched-at-login] [--log-stderr] [URL...]
//   nulva intent pause [--length thirtyMinutes|oneHour|untilTomorrow]
//   nulva intent resume | start-neck-break | calibrate | today [--json | --notify]
struct CommandLine {
    bool help = false;
    std::string motion = "udp";
    bool uiTest = false;
    bool launchedAtLogin = false;
    bool logStderr = false;
    std::vector<std::string> urls;
    std::optional<IntentRequest> intent;
};

struct CommandLineError {
    std::string message;
};

// The arguments after the program's name. Unknown options, intents and lengths are errors.
std::variant<CommandLine, CommandLineError> parseCommandLine(std::span<const std::string> arguments);
std::string usageText();

// Exit codes (sysexits).
inline constexpr int exitUsage = 64;
inline constexpr int exitUnavailable = 69;
inline constexpr int exitTemporaryFailure = 75;
inline constexpr int exitNoPermission = 77;
// A bad --motion choice.
inline constexpr int exitBadMotionChoice = 2;
// No display to show on (none named, or none that lets us in), told before anything starts.
inline constexpr int exitNoDisplay = 78;

} // namespace nulva
