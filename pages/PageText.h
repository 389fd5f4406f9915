#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"

namespace nulva {

// A text of a page as the models give it: a string-table key with the values that fill it,
// or a finished text (a figure, "-") that is shown as it stands. Looked up when shown, so
// the interface language of that moment applies.
struct PageText {
    // Empty for a finished text.
    std::string key;
    std::vector<platform::FormatArg> args;
    std::string verbatim;

    static PageText localized(std::string key, std::vector<platform::FormatArg> args = {});
    static PageText plain(std::string text);
    // key filled with each value rounded half away from zero ("%lld"); "-" when one is not a
    // number.
    static PageText rounded(std::string key, std::initializer_list<double> values);

    bool isLocalized() const { return !key.empty(); }
    // The text to show, in the main bundle's language.
    std::string resolved() const;

    bool operator==(const PageText&) const = default;
};

// The text a figure without data shows.
inline constexpr const char* noDataText = "-";

} // namespace nulva
