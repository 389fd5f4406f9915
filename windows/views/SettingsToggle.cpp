/*
 * Builds a switch that follows a published value and hands the user's clicks to a setter, going
 * back to the published value when the two differ after the call.
 */
#include "windows/views/SettingsToggle.h"

#include "ui/theme/NulvaSwitch.h"
#include "windows/views/Bindings.h"

namespace nulva {

NulvaSwitch* makeSettingsToggle(const QString& title, const QString& identifier,
                                const platform::Published<bool>& value, std::function<void(bool)> set,
                                QWidget* parent)
{
    auto* toggle = new NulvaSwitch(parent);
    toggle->setObjectName(identifier);
    toggle->setAccessibleName(title);
    toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    follow(toggle, value, [toggle](bool on) {
        if (toggle->isChecked() != on)
            toggle->setChecked(on);
    });
    // value is held by reference and read again after set, so it must outlive the toggle.
    QObject::connect(toggle, &NulvaSwitch::clicked, toggle, [toggle, &value, set = std::move(set)](bool on) {
        set(on);
        // The service may have refused: show what it holds.
        if (toggle->isChecked() != value.value())
            toggle->setChecked(value.value());
    });
    return toggle;
}

} // namespace nulva
