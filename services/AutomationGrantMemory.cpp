/*
 * Remembers one status per bundle identifier by reading and rewriting a whole JSON dictionary in
 * the defaults store. Nothing is cached, so each status or record call starts from the bytes
 * stored at that moment, and the raw names link the enum to the stored text.
 */
#include "services/AutomationGrantMemory.h"

#include <map>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonDepth.h"
#include "platform/foundation/UserDefaults.h"

namespace ravozozerir {

namespace {

using Dictionary = std::map<std::string, std::string>;

std::optional<Dictionary> readDictionary(const platform::UserDefaults& defaults, const std::string& key)
{
    const auto bytes = defaults.data(key);
    if (!bytes)
        return std::nullopt;
    const auto parsed =
        platform::parseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!parsed.is_object())
        return std::nullopt;
    Dictionary dictionary;
    for (const auto& [name, value] : parsed.items()) {
        // Gives up on the whole dictionary rather than skipping the entry, so the next record
        // starts from an empty one.
        if (!value.is_string())
            return std::nullopt;
        dictionary[name] = value.get<std::string>();
    }
    return dictionary;
}

} // namespace

std::string_view rawValue(AutomationStatus status)
{
    switch (status) {
    case AutomationStatus::granted: return "granted";
    case AutomationStatus::denied: return "denied";
    case AutomationStatus::notDetermined: return "notDetermined";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "notDetermined";
}

// Compares against rawValue, so both directions share one set of names. A new status must be added
// to this list as well, or its stored text would not be read back.
std::optional<AutomationStatus> automationStatusFromRaw(std::string_view raw)
{
    for (AutomationStatus status : {AutomationStatus::granted, AutomationStatus::denied, AutomationStatus::notDetermined}) {
        if (raw == rawValue(status))
            return status;
    }
    return std::nullopt;
}

UserDefaultsAutomationGrantMemory::UserDefaultsAutomationGrantMemory(platform::UserDefaults& defaults, std::string key)
    : m_defaults(defaults)
    , m_key(std::move(key))
{
}

std::optional<AutomationStatus> UserDefaultsAutomationGrantMemory::status(const std::string& bundleIdentifier) const
{
    const auto dictionary = readDictionary(m_defaults, m_key);
    if (!dictionary)
        return std::nullopt;
    const auto it = dictionary->find(bundleIdentifier);
    if (it == dictionary->end())
        return std::nullopt;
    // Stored text that matches no status reads the same as no entry.
    return automationStatusFromRaw(it->second);
}

void UserDefaultsAutomationGrantMemory::record(AutomationStatus status, const std::string& bundleIdentifier)
{
    // Starts from the stored entries so that the other applications keep theirs when the
    // dictionary is written back.
    Dictionary dictionary = readDictionary(m_defaults, m_key).value_or(Dictionary{});
    const std::string raw(rawValue(status));
    const auto it = dictionary.find(bundleIdentifier);
    // Compares raw text, so an entry holding an unknown word is overwritten.
    if (it != dictionary.end() && it->second == raw)
        return;
    dictionary[bundleIdentifier] = raw;
    // A name that is not UTF-8 must not cost the others.
    const auto text = platform::writeJson(nlohmann::json(dictionary), platform::JsonLayout::compact,
                                          platform::InvalidUtf8::replace);
    // When no text is produced, the stored bytes stay as they were.
    if (text)
        m_defaults.set(m_key, platform::Data(text->begin(), text->end()));
}

} // namespace ravozozerir
