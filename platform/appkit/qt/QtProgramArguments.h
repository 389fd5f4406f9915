#pragma once

#include <string>

namespace platform {

// What a Qt application is built from: the program's name alone. Qt takes its own options
// (-platform, -style, -display, -reverse, ...) out of the arguments it is given, after the
// program has checked them as its own, and a bad one ends the process; its environment
// (QT_QPA_PLATFORM, QT_SCALE_FACTOR, ...) still applies. Outlives the application, as Qt
// keeps both.
class QtProgramArguments {
public:
    explicit QtProgramArguments(int argc, char** argv)
        : m_name(argc > 0 && argv && argv[0] ? argv[0] : "nulva")
    {
        m_argv[0] = m_name.data();
    }
    QtProgramArguments(const QtProgramArguments&) = delete;
    QtProgramArguments& operator=(const QtProgramArguments&) = delete;

    int& argc() { return m_argc; }
    char** argv() { return m_argv; }

private:
    std::string m_name;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
};

} // namespace platform
