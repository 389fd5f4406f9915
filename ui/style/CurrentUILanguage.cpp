/*
 * Keeps one process-wide language code behind a mutex; reading returns a copy made under the lock,
 * so a later change cannot alter it.
 */
#include "ui/style/CurrentUILanguage.h"

#include <mutex>

namespace nulva {

namespace {

std::mutex& codeMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& storedCode()
{
    static std::string code = "en";
    return code;
}

} // namespace

std::string currentUILanguageCode()
{
    std::lock_guard lock(codeMutex());
    return storedCode();
}

void setCurrentUILanguageCode(const std::string& code)
{
    std::lock_guard lock(codeMutex());
    storedCode() = code;
}

} // namespace nulva
