/*
 * Answers questions about captured log lines by one pass over the messages.
 */
#include "tests/support/LogCapture.h"

namespace nulva::test {

std::size_t countStartingWith(const platform::CapturingLogSink& logs, std::string_view prefix)
{
    std::size_t count = 0;
    for (const std::string& message : logs.messages())
        count += message.starts_with(prefix) ? 1 : 0;
    return count;
}

bool loggedInOrder(const platform::CapturingLogSink& logs, const std::vector<std::string>& expected,
                   const std::string& category)
{
    std::size_t next = 0;
    for (const std::string& message : logs.messages(category)) {
        // Greedy matching is enough for a subsequence: expecting A, B, the lines A, C, B move next
        // to 2, while B, A stop at 1.
        if (next < expected.size() && message == expected[next])
            ++next;
    }
    return next == expected.size();
}

} // namespace nulva::test
