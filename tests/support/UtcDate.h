#pragma once

#include "platform/foundation/Date.h"

namespace nulva::test {

// An instant given in UTC, computed without the calendar under test.
platform::Date utcDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

} // namespace nulva::test
