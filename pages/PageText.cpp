/*
 * Builds page texts in two forms and resolves them on demand. An empty key marks the finished
 * form, so resolved() tests the key before it touches the bundle.
 */
#include "pages/PageText.h"

#include <utility>

#include "ui/style/RoundHalfAway.h"

namespace nulva {

PageText PageText::localized(std::string key, std::vector<platform::FormatArg> args)
{
    PageText text;
    text.key = std::move(key);
    text.args = std::move(args);
    return text;
}

PageText PageText::plain(std::string text)
{
    PageText result;
    result.verbatim = std::move(text);
    return result;
}

PageText PageText::rounded(std::string key, std::initializer_list<double> values)
{
    std::vector<platform::FormatArg> args;
    for (const double value : values) {
        const auto whole = roundHalfAway(value);
        // One value that cannot be rounded replaces the whole text, dropping the key and any
        // values already gathered.
        if (!whole)
            return plain(noDataText);
        args.emplace_back(*whole);
    }
    return localized(std::move(key), std::move(args));
}

std::string PageText::resolved() const
{
    if (key.empty())
        return verbatim;
    const platform::Bundle& bundle = platform::Bundle::main();
    // Without arguments the string is returned as looked up, with no formatting pass.
    return args.empty() ? bundle.localizedString(key) : bundle.localizedFormat(key, args);
}

} // namespace nulva
