/*
 * Builds dropdowns whose choices go out through a callback and whose selection comes in from a
 * published value. Entries carry the stored text as their value and the title as their label, so
 * both directions deal in stored text. The detail functions let the header's template do the same
 * without the full dropdown type.
 */
#include "windows/views/SettingsDropdown.h"

#include "ui/theme/NulvaDropdown.h"
#include "windows/views/Bindings.h"

namespace nulva {

namespace detail {

NulvaDropdown* makeOptionDropdown(const std::vector<SettingsOption>& options, const QString& identifier,
                                  std::function<void(const std::string&)> chosen, QWidget* parent)
{
    std::vector<NulvaDropdown::Option> entries;
    for (const SettingsOption& option : options)
        entries.push_back({QString::fromStdString(option.value), QString::fromStdString(option.title())});
    auto* dropdown = new NulvaDropdown(std::move(entries), QVariant(), parent);
    dropdown->setObjectName(identifier);
    // The dropdown is both sender and context, so the connection and the callback moved into it
    // end with the dropdown.
    QObject::connect(dropdown, &NulvaDropdown::chosen, dropdown,
                     [chosen = std::move(chosen)](const QVariant& value) { chosen(value.toString().toStdString()); });
    return dropdown;
}

void selectOption(NulvaDropdown* dropdown, const std::string& value)
{
    dropdown->setSelection(QString::fromStdString(value));
}

void keep(NulvaDropdown* dropdown, platform::AnyCancellable subscription)
{
    keepWhileAlive(dropdown, std::move(subscription));
}

} // namespace detail

NulvaDropdown* makeSettingsDropdown(const std::vector<SettingsOption>& options, const QString& identifier,
                                    const platform::Published<std::string>& value,
                                    std::function<void(const std::string&)> set, QWidget* parent)
{
    NulvaDropdown* dropdown = detail::makeOptionDropdown(options, identifier, std::move(set), parent);
    follow(dropdown, value, [dropdown](const std::string& current) { detail::selectOption(dropdown, current); });
    return dropdown;
}

} // namespace nulva
