#pragma once

#include <functional>

#include <QString>

#include "platform/combine/Combine.h"

class QWidget;

namespace nulva {

class NulvaSwitch;

// The switch of a settings row, bound both ways: it shows value now and after every change,
// and a user's change calls set (the value then settles on what the service publishes). Its
// accessible name is the row's title, its object name the identifier.
NulvaSwitch* makeSettingsToggle(const QString& title, const QString& identifier,
                                const platform::Published<bool>& value, std::function<void(bool)> set,
                                QWidget* parent = nullptr);

} // namespace nulva
