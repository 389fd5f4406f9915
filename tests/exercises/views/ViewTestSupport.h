#pragma once

#include <QApplication>

#include "tests/support/qt/VirtualAnimationDriver.h"

namespace nulva::test {

// The widgets' tests share one application, made by the first that needs it (offscreen).
inline void needApplication()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "exercises_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// A member placed before any widget member makes the application first.
struct ApplicationNeeded {
    ApplicationNeeded() { needApplication(); }
};

} // namespace nulva::test
