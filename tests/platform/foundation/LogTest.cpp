/*
 * Checks where log lines go. While a CapturingLogSink exists it receives what any Logger writes,
 * and its destruction hands the lines back to the sink before it. With no capturing sink, the
 * default one is tested for its optional copy to stderr.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"

using platform::CapturingLogSink;
using platform::LogLevel;
using platform::Logger;

namespace {

TEST(Log, CapturingSinkKeepsEveryFieldOfEveryLine)
{
    CapturingLogSink log;
    const Logger motion("studio.quorvale.Nulva", "motion");
    const Logger posture("studio.quorvale.Nulva", "posture");
    motion.debug("d");
    motion.info("i");
    posture.notice("n");
    posture.error("e");
    motion.fault("f");
    posture.log(LogLevel::info, "i");

    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].level, LogLevel::debug);
    EXPECT_EQ(entries[0].subsystem, "studio.quorvale.Nulva");
    EXPECT_EQ(entries[0].category, "motion");
    EXPECT_EQ(entries[3].level, LogLevel::error);
    EXPECT_EQ(entries[4].level, LogLevel::fault);
    // The category filter keeps the order of arrival across levels and leaves out the motion lines
    // between them.
    EXPECT_EQ(log.messages("posture"), (std::vector<std::string>{"n", "e", "i"}));
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"d", "i", "n", "e", "f", "i"}));
    EXPECT_EQ(log.count("i"), 2u);
    EXPECT_TRUE(log.contains("f"));
    EXPECT_FALSE(log.contains("x"));
    log.clear();
    EXPECT_TRUE(log.entries().empty());
}

TEST(Log, NestedSinksRestoreTheOuterOne)
{
    const Logger logger("s", "c");
    CapturingLogSink outer;
    logger.info("one");
    {
        // The inner sink takes over for this block only. Line two must not reach the outer sink as
        // well, and line three must reach it again.
        CapturingLogSink inner;
        logger.info("two");
        EXPECT_EQ(inner.messages(), (std::vector<std::string>{"two"}));
    }
    logger.info("three");
    EXPECT_EQ(outer.messages(), (std::vector<std::string>{"one", "three"}));
}

TEST(Log, LinesFromManyThreadsAreAllKept)
{
    CapturingLogSink log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            const Logger logger("s", "thread" + std::to_string(t));
            for (int i = 0; i < 500; ++i)
                logger.info("line");
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Four threads write 500 lines each, so a lost or torn entry shows as a count other than 2000.
    EXPECT_EQ(log.count("line"), 2000u);
    EXPECT_EQ(log.messages("thread2").size(), 500u);
}

TEST(Log, DefaultSinkCopiesToStderrWhenAsked)
{
    const Logger logger("studio.quorvale.Nulva", "app");
    // The switch is global to the process, so it is turned off again before the test ends.
    platform::log::setStderrCopy(true);
    testing::internal::CaptureStderr();
    logger.error("history clear failed: 100% broken");
    logger.debug("detail");
    const std::string copied = testing::internal::GetCapturedStderr();
    platform::log::setStderrCopy(false);

    // The percent sign has to come out untouched, which shows the message is not used as a format
    // string.
    EXPECT_EQ(copied,
              "[studio.quorvale.Nulva:app] error: history clear failed: 100% broken\n"
              "[studio.quorvale.Nulva:app] debug: detail\n");

    testing::internal::CaptureStderr();
    logger.error("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
