/*
 * Runs the same question twice against one running instance, first as a terminal command and then
 * with the arguments read from the desktop entry, and compares the two answers. The printed text
 * is the reference: the notification must carry it as its body. The order matters, because the
 * count of shown notifications must still be 0 after the first run and reach 1 after the second.
 */
#include <csignal>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "DesktopRig.h"
#include "tests/support/qt/SpinUntil.h"

namespace nulva::test {
namespace {

// The arguments of the desktop entry's action after its program's name.
QStringList actionArguments(const std::string& action)
{
    std::ifstream entry(NULVA_DESKTOP_ENTRY);
    bool inAction = false;
    for (std::string line; std::getline(entry, line);) {
        // Each group header sets or clears the flag, so an Exec line in the main group or in
        // another action is passed over.
        if (line.starts_with('['))
            inAction = line == "[Desktop Action " + action + "]";
        else if (inAction && line.starts_with("Exec=nulva "))
            return QString::fromStdString(line.substr(11)).split(QLatin1Char(' '));
    }
    return {};
}

// The summaries and bodies in dunst's history, newest first, as "summary|body|appname".
std::vector<std::string> notificationHistory(DesktopRig& rig)
{
    const auto listed = rig.runTool(QStringLiteral("dunstctl"), {QStringLiteral("history")});
    std::vector<std::string> shown;
    // With exceptions off, output that isn't JSON comes back as a discarded value, and the
    // caller's polling sees an empty history instead of a throw.
    const auto history = nlohmann::json::parse(listed.out, nullptr, false);
    if (history.is_discarded() || !history.contains("data") || history["data"].empty())
        return shown;
    const auto text = [](const nlohmann::json& field) {
        // value() throws on anything but an object, so the type is checked first.
        return field.is_object() && field.value("data", nlohmann::json()).is_string() ? field["data"].get<std::string>()
                                                                                  : std::string();
    };
    for (const auto& item : history["data"][0])
        shown.push_back(text(item.value("summary", nlohmann::json())) + "|" + text(item.value("body", nlohmann::json())) +
                        "|" + text(item.value("appname", nlohmann::json())));
    return shown;
}

// "How is my posture" from the desktop's menu runs with no terminal: its answer comes as a
// notification on the desktop. From a terminal, `nulva intent today` keeps printing it.
TEST(TodayActionOnTheDesktop, theEntrysActionShowsTheAnswerAsANotification)
{
    DesktopRig rig;
    rig.seedOnboardedAndCalibrated();
    rig.seedToday(50, 10, 0);
    rig.startWearing(rig.replayOf({{120}}));
    ASSERT_TRUE(rig.waitForLog("state upright")) << rig.primaryLog();

    const auto printed = rig.run({"intent", "today"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    // Drops the first line: "A\nB\n" leaves "B\n", from which the expected body below becomes "B".
    // Without a line break, npos + 1 wraps to 0 and the whole output stays.
    const std::string dialog = printed.out.substr(printed.out.find('\n') + 1, std::string::npos);
    ASSERT_FALSE(dialog.empty()) << printed.out;
    EXPECT_EQ(DesktopRig::shownNotifications(), 0) << "a terminal's answer went to the desktop too";

    const QStringList action = actionArguments("today");
    ASSERT_EQ(action, (QStringList{"intent", "today", "--notify"}));
    const auto notified = rig.run(action);
    EXPECT_EQ(notified.status, 0) << notified.err;
    EXPECT_EQ(notified.out, "");
    ASSERT_TRUE(spinUntil([] { return DesktopRig::shownNotifications() == 1; }))
        << "no notification on dunst\n" << rig.primaryLog();
    // dunst moves a notification into its history once it is closed.
    ASSERT_EQ(rig.runTool(QStringLiteral("dunstctl"), {QStringLiteral("close")}).status, 0);
    const std::string expected = "Nulva|" + dialog.substr(0, dialog.size() - 1) + "|Nulva";
    EXPECT_TRUE(spinUntil([&] {
        const auto history = notificationHistory(rig);
        return !history.empty() && history.front() == expected;
    })) << "expected " << expected << ", dunst's history: " << testing::PrintToString(notificationHistory(rig));

    const ProgramRig::Result ended = rig.stopPrimary(SIGTERM);
    EXPECT_FALSE(ended.crashed) << rig.primaryLog();
    EXPECT_EQ(ended.status, 0) << rig.primaryLog();
}

} // namespace
} // namespace nulva::test
