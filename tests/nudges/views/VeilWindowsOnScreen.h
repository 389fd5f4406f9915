#pragma once

#include <vector>

#include <QApplication>
#include <QWidget>

#include "nudges/views/ScreenVeilView.h"

namespace nulva::test {

// The veil's top-level windows that exist now.
inline std::vector<ScreenVeilView*> veilWindows()
{
    std::vector<ScreenVeilView*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* view = dynamic_cast<ScreenVeilView*>(widget))
            found.push_back(view);
    }
    return found;
}

} // namespace nulva::test
