#pragma once

#include <initializer_list>

class QWidget;

namespace nulva {

// A row's controls side by side, 8 apart, centred, at their own size.
QWidget* controlGroup(std::initializer_list<QWidget*> controls);

} // namespace nulva
