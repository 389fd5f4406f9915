#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "DesktopRig.h"
#include "tests/support/qt/DesktopTools.h"
#include "tests/support/qt/Pixels.h"
#include "tests/support/qt/SpinUntil.h"

namespace nulva::test {
namespace {

// What each mode of the picture must show, read in the 64-pixel picture.
struct PictureMarks {
    bool value = false;
    bool badge = false;
};

const QColor pillMint(221, 245, 232);

// Where the drawn content lies in a picture, in pixels, and the share of the square it spans
// across and down.
struct Coverage {
    QRect box;
    double across = 0;
    double down = 0;
};

Coverage coverageOf(const QImage& picture)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) >= 32)
                box |= QRect(x, y, 1, 1);
        }
    }
    return {box, double(box.width()) / picture.width(), double(box.height()) / picture.height()};
}

QImage ofSide(const std::vector<QImage>& pictures, int side)
{
    for (const QImage& picture : pictures) {
        if (picture.width() == side && picture.height() == side)
            return picture;
    }
    return {};
}

// The head's square is the content's height from its left end; the value's pill follows it
// after a gap of 3/28 of the head, mint at its left end, at mid-height. The badge, a due dot or
// a break's pie (faint until the break gets going), turns the ring green at the head's top
// right corner, where it is otherwise grey.
bool shows(const QImage& picture, const PictureMarks& marks)
{
    const QRect box = coverageOf(picture).box;
    if (box.isEmpty())
        return false;
    const double head = box.height();
    const QPoint pillEnd(int(box.left() + head * 33 / 28), box.center().y());
    const QColor pillColour = picture.pixelColor(pillEnd);
    const bool pill = box.width() > head * 1.5 && pillColour.alpha() == 255 && nearColour(pillColour, pillMint, 10);
    const QColor corner = picture.pixelColor(int(box.left() + head * 52 / 64), int(box.top() + head * 11 / 64));
    const bool dot = corner.alpha() == 255 && corner.green() - corner.red() > 45;
    return pill == marks.value && dot == marks.badge;
}

// The pictures the item exports, 22 and 64 pixels as Qt sends them: Qt letterboxes a wide
// picture into the square, so the head with a value beside it spans the square's width and
// less than half its height, the head alone fills it; the value and the break mark where they
// belong. Left in the build folder as tray-<mode>-<size>.png, with the panel as tray-panel.png.
void checkPictures(DesktopRig& rig, const TrayHost::Item& item, const std::string& mode, const PictureMarks& marks)
{
    SCOPED_TRACE(mode);
    const std::vector<QImage> pictures = rig.picturesWhen(item, [&](const std::vector<QImage>& sent) {
        const QImage medium = ofSide(sent, 64);
        return !medium.isNull() && shows(medium, marks);
    });
    ASSERT_FALSE(ofSide(pictures, 22).isNull()) << "no 22-pixel picture";
    ASSERT_FALSE(ofSide(pictures, 64).isNull()) << "no 64-pixel picture";
    EXPECT_EQ(pictures.size(), 2u) << "the two sizes made with the picture, no other";
    EXPECT_TRUE(shows(ofSide(pictures, 64), marks)) << "the value or the mark is missing or misplaced";
    for (const int side : {22, 64}) {
        const QImage picture = ofSide(pictures, side);
        picture.save(QStringLiteral(NULVA_DESKTOP_ARTEFACTS "/tray-%1-%2.png").arg(QString::fromStdString(mode)).arg(side));
        const Coverage coverage = coverageOf(picture);
        EXPECT_GE(coverage.across, 0.9) << side << " px";
        if (marks.value) {
            EXPECT_GE(coverage.down, 0.3) << side << " px";
            EXPECT_LE(coverage.down, 0.6) << side << " px";
        } else {
            EXPECT_GE(coverage.down, 0.9) << side << " px";
        }
    }
}

void stopCleanly(DesktopRig& rig)
{
    const ProgramRig::Result ended = rig.stopPrimary(SIGTERM);
    EXPECT_FALSE(ended.crashed) << rig.primaryLog();
    EXPECT_EQ(ended.status, 0) << rig.primaryLog();
}

TEST(TrayPicturesOnTheDesktop, theHeadAloneFillsTheSquare)
{
    DesktopRig rig;
    rig.seedOnboardedAndCalibrated();
    rig.startWearing(rig.replayOf({{120}}));
    const std::optional<TrayHost::Item> item = rig.trayItem();
    ASSERT_TRUE(item.has_value()) << rig.primaryLog();
    ASSERT_TRUE(rig.waitForLog("state upright")) << rig.primaryLog();
    checkPictures(rig, *item, "head", {});
    // The head at rest: the panel and this test read the same picture again and again, and each
    // read gives the bytes made with it.
    const std::vector<QImage> first = TrayReader::iconPixmaps(*item);
    const std::vector<QImage> again = TrayReader::iconPixmaps(*item);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(again.size(), 2u);
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], again[i]) << first[i].width() << " px";
    // The panel as the user sees it, the item in its status tray at its left end.
    EXPECT_TRUE(spinUntil([] {
        const QImage panel = grabRoot(QStringLiteral(NULVA_DESKTOP_ARTEFACTS "/tray-panel.png")).copy(0, 0, 320, 40);
        return !panel.isNull() && panel.pixelColor(14, 14) != panel.pixelColor(300, 14);
    })) << "the panel shows no item";
    stopCleanly(rig);
}

TEST(TrayPicturesOnTheDesktop, theScoreStandsBesideTheHead)
{
    DesktopRig rig;
    rig.seedOnboardedAndCalibrated();
    rig.seedDefaults({{"nulva.statusText", "score"}});
    rig.seedToday(40, 10, 10);
    rig.startWearing(rig.replayOf({{120}}));
    const std::optional<TrayHost::Item> item = rig.trayItem();
    ASSERT_TRUE(item.has_value()) << rig.primaryLog();
    checkPictures(rig, *item, "score", {true, false});
    stopCleanly(rig);
}

// The angle with a due break's dot, then with the running break's pie.
TEST(TrayPicturesOnTheDesktop, theAngleAndTheBreakMarksStayOnTheHead)
{
    DesktopRig rig;
    rig.seedOnboardedAndCalibrated();
    rig.seedDefaults({{"nulva.statusText", "angle"}, {"nulva.breakLevel", "early"}});
    rig.seedNeckLoad(0.6);
    rig.startWearing(rig.replayOf({{120}}));
    const std::optional<TrayHost::Item> item = rig.trayItem();
    ASSERT_TRUE(item.has_value()) << rig.primaryLog();
    ASSERT_TRUE(rig.waitForLog("break due=true")) << rig.primaryLog();
    checkPictures(rig, *item, "angle-due", {true, true});

    const ProgramRig::Result started = rig.run({QStringLiteral("intent"), QStringLiteral("start-neck-break")});
    EXPECT_EQ(started.status, 0) << started.err;
    // No angle during a break: the pie alone.
    checkPictures(rig, *item, "break", {false, true});
    stopCleanly(rig);
}

} // namespace
} // namespace nulva::test
