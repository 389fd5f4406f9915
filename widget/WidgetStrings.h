#pragma once

#include <string>
#include <vector>

namespace nulva {

// The widget's own texts, from the string tables of its bundle (the program's
// platform::Bundle::main(), share/nulva-widget), in the desktop's language.
class WidgetStrings {
public:
    WidgetStrings() = delete;

    // The languages the widget has tables for.
    static const std::vector<std::string>& supportedLanguages();
    // Every key the widget looks up.
    static const std::vector<std::string>& keys();

    // The text of key in the bundle's language, else English; a key without a text comes
    // back as the key itself.
    static std::string localized(const std::string& key);
    // The language the lookups use.
    static std::string language();

    // The first of the desktop's preferred languages ("de-DE", "pt_BR", "ja") that the widget
    // supports, by its primary subtag; "en" when none is.
    static std::string chooseLanguage(const std::vector<std::string>& preferred);
};

} // namespace nulva
