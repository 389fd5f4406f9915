#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "platform/combine/Combine.h"
#include "posture/RawValue.h"
#include "windows/SettingsOptions.h"

class QWidget;

namespace nulva {

class NulvaDropdown;

// A dropdown of settings options bound both ways to a stored text: its face shows the option
// of the value (none for a value no option has), and a choice calls set. Its object name is
// the identifier; the titles are looked up now.
NulvaDropdown* makeSettingsDropdown(const std::vector<SettingsOption>& options, const QString& identifier,
                                    const platform::Published<std::string>& value,
                                    std::function<void(const std::string&)> set, QWidget* parent = nullptr);

// The same for a setting stored by its raw value.
template<class E>
NulvaDropdown* makeSettingsDropdown(const std::vector<SettingsOption>& options, const QString& identifier,
                                    const platform::Published<E>& value, std::function<void(E)> set,
                                    QWidget* parent = nullptr);

namespace detail {
NulvaDropdown* makeOptionDropdown(const std::vector<SettingsOption>& options, const QString& identifier,
                                  std::function<void(const std::string&)> chosen, QWidget* parent);
void selectOption(NulvaDropdown* dropdown, const std::string& value);
// Keeps the dropdown's subscription while it lives.
void keep(NulvaDropdown* dropdown, platform::AnyCancellable subscription);
} // namespace detail

template<class E>
NulvaDropdown* makeSettingsDropdown(const std::vector<SettingsOption>& options, const QString& identifier,
                                    const platform::Published<E>& value, std::function<void(E)> set, QWidget* parent)
{
    NulvaDropdown* dropdown = detail::makeOptionDropdown(
        options, identifier,
        [set = std::move(set)](const std::string& raw) {
            if (const auto chosen = fromRaw<E>(raw))
                set(*chosen);
        },
        parent);
    detail::keep(dropdown, value.sink([dropdown](E current) {
        detail::selectOption(dropdown, std::string(rawValue(current)));
    }));
    return dropdown;
}

} // namespace nulva
