/*
 * Runs the built widget program as a process of its own with --render and judges it by exit
 * status, output streams and the picture it leaves. widget() starts the program and packs the
 * result into a Run. The first test supplies snapshots through the container folder or --snapshot
 * and reads the picture back through WidgetPicture; the second covers wrong arguments and targets
 * that cannot be written.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include "WidgetPictures.h"
#include "platform/widgetkit/WidgetContainer.h"
#include "tests/support/TempFolder.h"
#include "widget/AppGroup.h"

namespace nulva {
namespace {

struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

Run widget(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(NULVA_WIDGET_PROGRAM), arguments);
    process.waitForFinished(60000);
    // A crash becomes -1, which equals none of the codes 0, 1 and 2 expected below, so it cannot
    // pass for an answer.
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

// Valid until 23:00 on 5 March: the render at 14:00 that day is inside, the one at 09:00 on 6
// March is past it. Band 3 in the load and the strip gives the red that is counted.
const char* const snapshot = R"({"validUntil":"2026-03-05T23:00:00Z","score":0.42,"scoreText":"42%",)"
                             R"("headline":"Room to improve","load":0.95,"loadText":"95%","loadBand":3,)"
                             R"("loadBandTitle":"Sore","strip":[3,3,3],"todayLabel":"Today","loadLabel":"Neck load"})";

TEST(WidgetRenderCommandTest, DrawsTheContainersSnapshotOrAGivenOne)
{
    test::TempFolder dir;
    // The scratch data home of the test program is the widget's too.
    const auto container = platform::WidgetContainer::folder(appGroupIdentifier());
    ASSERT_TRUE(container);
    ASSERT_TRUE(platform::WidgetContainer::writeSnapshot(*container, snapshot));

    const auto out = dir / "ready.png";
    const auto run = widget({"--render", "medium", QString::fromStdString(out.string()), "--now",
                             "2026-03-05T14:00:00Z", "--appearance", "dark", "--scale", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    QImage image(QString::fromStdString(out.string()));
    ASSERT_EQ(image.size(), QSize(364 * 3, 170 * 3));
    // The loaded file does not bring the scale with it; without this line the logical point 1, 1
    // would be read as a device pixel.
    image.setDevicePixelRatio(3);
    const test::WidgetPicture picture(image);
    EXPECT_TRUE(picture.is(1, 1, WidgetPalette::background, WidgetAppearance::dark));
    EXPECT_GT(picture.count(WidgetPalette::red, WidgetAppearance::dark), 1000);
    platform::WidgetContainer::removeSnapshot(*container);

    // After its day the same file is stale: the message, no ring.
    ASSERT_TRUE(platform::WidgetContainer::writeSnapshot(*container, snapshot));
    ASSERT_EQ(widget({"--render", "small", QString::fromStdString(out.string()), "--now", "2026-03-06T09:00:00Z",
                      "--appearance", "light"})
                  .status,
              0);
    // No ratio is set here, since count goes over device pixels whatever the scale.
    EXPECT_EQ(test::WidgetPicture(QImage(QString::fromStdString(out.string())))
                  .count(WidgetPalette::red, WidgetAppearance::light),
              0);
    platform::WidgetContainer::removeSnapshot(*container);

    // A given file that is no snapshot draws the waiting message and says why.
    const auto bad = dir.write("bad.json", "{\"validUntil\": 3}");
    // The file is well-formed JSON with a number where a date text belongs. A picture is still
    // drawn, so the status is 0 and the reason goes to the error stream.
    const auto message = widget({"--render", "small", QString::fromStdString(out.string()), "--snapshot",
                                 QString::fromStdString(bad.string()), "--appearance", "light"});
    EXPECT_EQ(message.status, 0);
    EXPECT_NE(message.err.find("\"validUntil\" of the wrong type"), std::string::npos) << message.err;
    const test::WidgetPicture waiting{QImage(QString::fromStdString(out.string()))};
    EXPECT_GT(waiting.count(WidgetPalette::green, WidgetAppearance::light), 50);
}

TEST(WidgetRenderCommandTest, BadArgumentsAndUnwritablePictures)
{
    const auto usage = widget({"--render", "large", "x.png"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("Usage:"), std::string::npos) << usage.err;
    EXPECT_EQ(widget({"--bogus"}).status, 2);
    const auto help = widget({"--help"});
    // A find from the end limited to position 0 is a test for how the text starts.
    EXPECT_EQ(help.status, 0);
    // The description from the widget's own table comes first.
    EXPECT_EQ(help.out.rfind("Your posture score", 0), 0u) << help.out;

    test::TempFolder dir;
    // A plain file stands where a folder is needed, so nothing can be created below it, whatever
    // rights the user has.
    const auto blocker = dir.write("blocker", "");
    const auto unwritable = widget({"--render", "small", QString::fromStdString((blocker / "out.png").string()),
                                    "--preview", "--appearance", "light"});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos) << unwritable.err;
    EXPECT_FALSE(std::filesystem::exists(blocker / "out.png"));

    // A mistyped folder is told, never made.
    const auto missing = dir / "no" / "such";
    const auto unmade = widget({"--render", "small", QString::fromStdString((missing / "out.png").string()),
                                "--preview", "--appearance", "light"});
    EXPECT_EQ(unmade.status, 1);
    EXPECT_NE(unmade.err.find("no such folder \"" + missing.string() + "\""), std::string::npos) << unmade.err;
    // Looks at the upper of the two absent folders, so making either one would fail the test.
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

} // namespace
} // namespace nulva
