/*
 * Turns the arguments into a WidgetCommandLine in two stages, stopping at the first mistake with a
 * message that names it. The loop checks each option by itself and holds snapshot, now, scale and
 * preview in locals, since --render may come after them. Once the loop is done, the combinations
 * are checked and the locals copied into the render request, so the options may stand in any
 * order.
 */
#include "widget/WidgetCommandLine.h"

#include <charconv>
#include <set>

#include "platform/foundation/IsoDate.h"

namespace nulva {

std::variant<WidgetCommandLine, std::string> WidgetCommandLine::parse(std::span<const std::string> options)
{
    WidgetCommandLine line;
    bool familyGiven = false;
    std::optional<std::string> snapshot;
    std::optional<platform::Date> now;
    std::optional<int> scale;
    bool preview = false;
    // One value an option: a second would silently win over the first.
    std::set<std::string> given;

    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string& option = options[i];
        // An option's value: the next argument, or the text after "=".
        std::string value;
        std::string name = option;
        bool inlineValue = false;
        // Splits --scale=2 at the first "=" into --scale and 2; later equals signs stay in the
        // value, and an argument without two leading dashes is not split.
        if (const auto equals = option.find('='); option.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = option.substr(0, equals);
            value = option.substr(equals + 1);
            inlineValue = true;
        }
        // -h is entered as --help, so the two together also count as a repeat.
        if (name.rfind("-", 0) == 0 && !given.insert(name == "-h" ? "--help" : name).second)
            return name + " is given twice";
        // Moves i on when it uses up the next argument, so a branch must call it no more than
        // once, and code after the call finds i standing on that value.
        const auto takeValue = [&]() -> std::optional<std::string> {
            if (inlineValue)
                return value;
            if (i + 1 >= options.size())
                return std::nullopt;
            return options[++i];
        };

        if (name == "--help" || name == "-h") {
            line.help = true;
        } else if (name == "--log-stderr" && !inlineValue) {
            // A flag takes no value: --log-stderr=1 misses this branch and ends as an unknown
            // option.
            line.logStderr = true;
        } else if (name == "--preview" && !inlineValue) {
            preview = true;
        } else if (name == "--family" || name == "--render") {
            const auto given = takeValue();
            const auto family = given ? WidgetFamilies::fromName(*given) : std::nullopt;
            if (!family)
                return name + " takes small or medium";
            if (name == "--family") {
                line.family = *family;
                familyGiven = true;
                continue;
            }
            // By now i stands on the family, so in --render small day.png the file is options[i +
            // 1]. A name starting with two dashes is refused, so that a forgotten file does not
            // swallow the next option.
            if (i + 1 >= options.size() || options[i + 1].empty() || options[i + 1].rfind("--", 0) == 0)
                return std::string("--render needs the PNG file to write");
            line.render = Render{};
            line.render->family = *family;
            line.render->file = options[++i];
        } else if (name == "--appearance") {
            const auto given = takeValue();
            // A missing value is an empty optional, equal to neither word, and ends in the error
            // below.
            if (given == "light")
                line.appearance = WidgetAppearance::light;
            else if (given == "dark")
                line.appearance = WidgetAppearance::dark;
            else
                return std::string("--appearance takes light or dark");
        } else if (name == "--snapshot") {
            const auto given = takeValue();
            if (!given || given->empty())
                return std::string("--snapshot needs a file");
            snapshot = *given;
        } else if (name == "--now") {
            const auto given = takeValue();
            now = given ? platform::IsoDate::parse(*given) : std::nullopt;
            if (!now)
                return std::string("--now takes a date such as 2026-03-05T14:30:00Z");
        } else if (name == "--scale") {
            const auto given = takeValue();
            int parsed = 0;
            const char* end = given ? given->data() + given->size() : nullptr;
            // from_chars must consume the whole text, which refuses 2x and 1.5. A number too large
            // for int is consumed as well but leaves parsed at 0, so the lower bound catches it.
            if (!given || given->empty() || std::from_chars(given->data(), end, parsed).ptr != end || parsed < 1
                || parsed > maximumScale)
                return "--scale takes a whole number from 1 to " + std::to_string(maximumScale);
            scale = parsed;
        } else {
            return "unknown option " + option;
        }
    }

    if (line.render) {
        if (familyGiven)
            return std::string("--render names its family itself; --family is for the window");
        line.render->snapshot = snapshot;
        line.render->now = now;
        line.render->scale = scale.value_or(1);
        line.render->preview = preview;
    } else if (snapshot || now || scale || preview) {
        return std::string("--snapshot, --now, --scale and --preview go with --render");
    }
    return line;
}

std::string WidgetCommandLine::usage(const std::string& description)
{
    return description + "\n\n"
           "Usage:\n"
           "  nulva-widget [--family small|medium] [--appearance light|dark] [--log-stderr]\n"
           "  nulva-widget --render small|medium FILE.png [--snapshot PATH] [--now RFC3339]\n"
           "               [--appearance light|dark] [--scale N] [--preview]\n"
           "\n"
           "Without --render the widget stands on the desktop below other windows and shows the day\n"
           "while Nulva runs; drag it to move it, click it to open Nulva. --render draws one entry\n"
           "into a PNG file without a display.\n";
}

} // namespace nulva
