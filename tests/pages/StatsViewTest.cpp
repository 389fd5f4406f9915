// The statistics page offscreen over a real history store: its loads, its texts and what it
// draws for today, a week and a month.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>
#include <QButtonGroup>
#include <QCoreApplication>

#include "PageViewRig.h"
#include "RecordingDaysLoader.h"
#include "nudges/PopoverRouter.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "posture/HistoryStore.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/qt/VirtualAnimationDriver.h"
#include "tests/ui/DayFixtures.h"
#include "pages/HourHeatModel.h"
#include "exercises/views/FadeOverlay.h"
#include "pages/views/ContentSwap.h"
#include "pages/views/DayTimeline.h"
#include "pages/views/HourHeat.h"
#include "pages/views/ScoreBars.h"
#include "pages/views/ScoreRing.h"
#include "pages/views/StatsView.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/NulvaIconButton.h"
#include "ui/theme/PopoverPageHeader.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {
namespace {

using fixtures::dayOf;
using fixtures::scoredDay;

using test::L;

// Opens the page in a window over a history store in a temporary folder, with a loader that
// answers only when a test tells it to. Members are destroyed in reverse order, so the window, and
// the page in it, goes before the loader, router and history the page refers to; keep it declared
// after them.
class StatsViewTest : public ::testing::Test {
protected:
    StatsViewTest()
    {
        // The options are shared by the whole process, so the destructor has to put this back for
        // the tests that follow.
        AccessibilityOptions::shared().reduceMotion = true;
    }
    ~StatsViewTest() override { AccessibilityOptions::shared().reduceMotion = false; }

    // May be called again in one test: the new window replaces the old one, which takes its page
    // along, so references from an earlier call are then dangling.
    StatsView& open(StatsRange range)
    {
        view = new StatsView(router, history, loader, range);
        window.reset(test::popoverWindow(view));
        // Showing is what makes the page ask for its days, so a week or month has one open request
        // when this returns.
        window->show();
        test::finishAnimations(*window);
        return *view;
    }

    // Tuesday 2026-12-08 at 10:00 UTC.
    test::ScopedEnv zone{"TZ", "UTC"};
    platform::VirtualRunLoop loop{platform::Date(1796724000.0)};
    test::TempFolder dir;
    HistoryStore history{dir.path(), platform::Calendar::withTimeZone("UTC")};
    test::RecordingCoordinator coordinator{log};
    std::vector<std::string> log;
    PopoverRouter router{coordinator};
    test::RecordingDaysLoader loader;
    std::unique_ptr<QWidget> window;
    // Owned by the window, not by the fixture; not to be used once the window is reset.
    StatsView* view = nullptr;
};

// Five scored days and two empty ones. The scores add up to 390, and 390 / 5 is the 78% the tests
// expect; counting the empty days as zero would give 56%.
std::vector<DayLog> week()
{
    return {scoredDay("2026-12-02", 90), scoredDay("2026-12-03", 85), DayLog::empty("2026-12-04"),
            scoredDay("2026-12-05", 50), scoredDay("2026-12-06", 95), scoredDay("2026-12-07", 70),
            DayLog::empty("2026-12-08")};
}

TEST_F(StatsViewTest, OpeningOnAWeekLoadsSevenOnceThenThirtyOnSwitchingAndTodayNothing)
{
    open(StatsRange::week);
    EXPECT_EQ(loader.counts, std::vector<int>{7}) << "once when shown";
    EXPECT_EQ(view->rangeStats()->bars()->columns().size(), 0u) << "nothing until the days come";
    // Index 0 is the request made on showing the page; the month's request below becomes index 1.
    loader.answer(0, week());
    test::finishAnimations(*window);
    // The view is asked for its content again, because an answer may put another widget in place
    // of the one seen before.
    ASSERT_TRUE(view->rangeStats());
    EXPECT_EQ(view->rangeStats()->bars()->columns().size(), 7u);

    view->rangeButton(StatsRange::month)->click();
    EXPECT_EQ(loader.counts, (std::vector<int>{7, 30}));
    EXPECT_EQ(view->rangeStats()->bars()->columns().size(), 7u) << "the week stays until the month comes";
    view->rangeButton(StatsRange::today)->click();
    EXPECT_EQ(loader.counts, (std::vector<int>{7, 30}));
    ASSERT_TRUE(view->todayStats());
    EXPECT_EQ(router.statsRange().value(), StatsRange::today) << "never written back: it was today already";
    // Answers the month's request while today is chosen.
    loader.answer(1, std::vector<DayLog>(30));
    EXPECT_TRUE(view->todayStats()) << "a month that comes back late changes nothing";
}

TEST_F(StatsViewTest, AWeekIsASnapshotTakenWhenLoaded)
{
    open(StatsRange::week);
    loader.answer(0, week());
    ThemedLabel* score = view->rangeStats()->scoreLabel();
    EXPECT_EQ(score->text(), "78%");
    EXPECT_EQ(score->role(), ThemeColor::drifting);
    // Today is the empty last day of the week, so a page that followed the store would now have a
    // sixth day to count, and a bad one.
    history.modifyToday([](DayLog& day) { day.minutes["600"] = fixtures::bucket(0, 0, 6000); });
    test::finishAnimations(*window);
    EXPECT_EQ(view->rangeStats()->scoreLabel()->text(), "78%") << "the live day is not followed";
    auto* grid = view->rangeStats()->grid();
    ASSERT_TRUE(grid->tile("stats.bestDay"));
    // Sunday is 6 December, the day with 95.
    EXPECT_EQ(grid->metrics()[1].value, "Sun \u00B7 95%");
    EXPECT_EQ(grid->metrics()[0].value, "0 in a row") << "an empty today is passed over, 70% ends the run";
}

TEST_F(StatsViewTest, TodayFollowsTheLiveDay)
{
    open(StatsRange::today);
    EXPECT_TRUE(loader.counts.empty());
    TodayStats* today = view->todayStats();
    ASSERT_TRUE(today);
    // No day has been recorded yet, so the page shows its empty text and a ring without a score.
    EXPECT_EQ(today->headline()->text(), L("today.empty"));
    EXPECT_FALSE(today->ring()->model().score());
    EXPECT_EQ(today->ring()->size(), QSize(86, 86));
    EXPECT_EQ(today->timeline()->height(), 24);
    // The character before AM is a narrow no-break space; an ordinary space would not match.
    EXPECT_EQ(today->startLabel()->text(), "8:00\u202FAM") << "two hours back";

    // Minute 590 is 9:50, ten minutes before the clock of the test. 1700 + 100 seconds make the 30
    // minutes expected below, and the 100% shows that the second figure does not lower the score.
    // The widgets fetched above are read again without a new lookup, so they have to be updated in
    // place.
    history.modifyToday([](DayLog& day) { day.minutes["590"] = fixtures::bucket(1700, 100, 0); });
    EXPECT_EQ(today->headline()->text(), L("today.quality.great"));
    EXPECT_EQ(today->ring()->model().label(), "100%");
    EXPECT_EQ(today->grid()->metrics()[0].value, "30 min");
}

TEST_F(StatsViewTest, TheFirstWeekShowsItsFrameWithoutFiguresUntilItsDays)
{
    open(StatsRange::week);
    // Stands for the page before any answer: the layout and titles are there, the values are empty
    // strings. A dash would claim that the days were read and held no score.
    RangeStats* frame = view->rangeStats();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->bars()->columns().size(), 0u);
    EXPECT_EQ(frame->scoreLabel()->text(), "") << "no \"-\" for days not read yet";
    ASSERT_EQ(frame->grid()->metrics().size(), 6u);
    for (const auto& metric : frame->grid()->metrics())
        EXPECT_EQ(metric.value, "") << metric.titleKey;
    EXPECT_TRUE(frame->grid()->tile("stats.streak")) << "the titles stand";
    EXPECT_EQ(frame->heat()->verdictLabel()->text(), "");

    loader.answer(0, week());
    test::finishAnimations(*window);
    // Read through the view again, not through frame, which need not outlive the answer.
    EXPECT_EQ(view->rangeStats()->scoreLabel()->text(), "78%");
    EXPECT_EQ(view->rangeStats()->bars()->columns().size(), 7u);
    EXPECT_EQ(view->rangeStats()->grid()->metrics()[0].value, "0 in a row");
}

TEST_F(StatsViewTest, ANewRangeTakesOverOnceItsDaysAreInWithTheCardsSpring)
{
    // Set before the page opens, since this test is about the movement the fixture otherwise turns
    // off.
    AccessibilityOptions::shared().reduceMotion = false;
    // Ties Qt's animations to the virtual loop, so they move only when pass() steps them and the
    // progress checks do not depend on the machine's speed.
    test::VirtualAnimationDriver animations(loop);
    const auto pass = [&](double seconds) {
        // Steps of 0.02 seconds: pass(0.1) makes five. The small margin keeps a rounding error in
        // t from adding a step.
        for (double t = 0; t < seconds - 1e-9; t += 0.02) {
            // Qt starts an animation on a posted call, then times it from the next step.
            QCoreApplication::sendPostedEvents();
            loop.advance(0.02);
            animations.step();
            QCoreApplication::sendPostedEvents();
            // Outside a running event loop Qt holds deferred deletes back from a plain call, so
            // they are asked for by type. Otherwise a widget given to deleteLater would still be
            // found by findChild.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    open(StatsRange::today);
    ContentSwap* body = view->body();
    // Taken before the switch, as one end of the range the height must pass through.
    const int todayHeight = body->height();

    view->rangeButton(StatsRange::week)->click();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(view->todayStats()) << "today stays while the week loads";
    loader.answer(0, week());
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(view->rangeStats());
    EXPECT_EQ(view->rangeStats()->bars()->model().spacing(), 8) << "a week's layout";
    const QWidget* content = body->content();
    // The height the new content wants at the body's width, which is where the movement must end.
    const int weekHeight =
        content->hasHeightForWidth() ? content->heightForWidth(body->width()) : content->sizeHint().height();
    // Without a clear difference between the two heights the checks for a value in between would
    // prove nothing.
    ASSERT_GT(std::abs(weekHeight - todayHeight), 10);
    EXPECT_TRUE(body->findChild<FadeOverlay*>()) << "today fades out over the week";

    // Far enough to have left the start, too short to have arrived.
    pass(0.1);
    EXPECT_GT(body->progress(), 0.2);
    EXPECT_LT(body->progress(), 0.9);
    EXPECT_GT(body->height(), std::min(todayHeight, weekHeight)) << "on its way";
    EXPECT_LT(body->height(), std::max(todayHeight, weekHeight));
    // Long enough for the spring to settle, so progress and height can be compared with their
    // exact ends.
    pass(1.5);
    EXPECT_DOUBLE_EQ(body->progress(), 1.0);
    EXPECT_EQ(body->height(), weekHeight);
    EXPECT_FALSE(body->findChild<FadeOverlay*>());

    // A month picked: the week, in its own layout, until the month's days are in.
    view->rangeButton(StatsRange::month)->click();
    // Time passes with the month's request unanswered; the finished swap must stay at 1.0.
    pass(0.2);
    EXPECT_EQ(view->rangeStats()->bars()->columns().size(), 7u);
    EXPECT_EQ(view->rangeStats()->bars()->model().spacing(), 8);
    EXPECT_DOUBLE_EQ(body->progress(), 1.0) << "nothing moves before the days come";

    // Under Reduce Motion the change is all but instant.
    AccessibilityOptions::shared().reduceMotion = true;
    // Today needs no days, so the swap begins with the click and no answer is given.
    view->rangeButton(StatsRange::today)->click();
    pass(0.06); // a few frames: Qt starts its timer on posted calls
    EXPECT_DOUBLE_EQ(body->progress(), 1.0);
    EXPECT_TRUE(view->todayStats());
}

// The share of the icon's inked pixels that only one of two tiles inks: 0 for the same
// drawing, 1 for drawings that do not overlap.
double iconDifference(QWidget* first, QWidget* second)
{
    const QImage a = first->grab().toImage();
    const QImage b = second->grab().toImage();
    // The icon is taken as a 26 pixel square, 8 pixels from the left and centred in height: in a
    // tile 48 high it starts at row 11. These are image pixels, so the numbers hold for a device
    // pixel ratio of 1.
    constexpr int icon = 26;
    const QColor fill = Theme::color(ThemeColor::greenSoft, false);
    const auto inked = [&fill](const QImage& image, int x, int y) {
        const QColor c = image.pixelColor(8 + x, (image.height() - icon) / 2 + y);
        // The three channel distances are added up. A pixel 30 away in each gives exactly 90 and
        // does not count yet, which leaves out the faint edges of smoothed lines.
        return std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) + std::abs(c.blue() - fill.blue())
            > 90;
    };
    int either = 0;
    int one = 0;
    for (int y = 0; y < icon; ++y) {
        for (int x = 0; x < icon; ++x) {
            const bool inA = inked(a, x, y);
            const bool inB = inked(b, x, y);
            // Each bool adds 0 or 1. A pixel inked in both tiles counts in either but not in one.
            either += inA || inB;
            one += inA != inB;
        }
    }
    // Two blank icons would divide by zero. They give 0, which the test below rejects as too
    // alike. With 200 pixels inked in either and 50 in only one, the result is 0.25.
    return either == 0 ? 0 : double(one) / either;
}

TEST_F(StatsViewTest, UprightTimeAndNeckBreaksTellApartAtTheirSize)
{
    open(StatsRange::today);
    MetricGrid* grid = view->todayStats()->grid();
    QWidget* upright = grid->tile("stats.uprightTime");
    QWidget* breaks = grid->tile("stats.breaks");
    ASSERT_TRUE(upright && breaks);
    // Both tiles come from the same grid, so they are compared at the size and in the colours the
    // page gives them.
    const double difference = iconDifference(upright, breaks);
    EXPECT_GT(difference, 0.3) << "two figures that look alike (the same two drawn alike differ by 0.03)";
    EXPECT_EQ(grid->metrics()[5].symbol, "figure.cooldown") << "a break keeps the symbol it has everywhere";
}

TEST_F(StatsViewTest, HeaderRangePickerFootnoteAndBack)
{
    open(StatsRange::month);
    EXPECT_EQ(view->objectName(), "popover.page.stats");
    auto* back = view->findChild<NulvaIconButton*>("stats.back");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toolTip(), L("common.back"));
    EXPECT_EQ(back->symbol(), "chevron.left");
    auto* title = view->header()->findChild<QLabel*>("popover.header.title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), L("stats.title"));
    EXPECT_TRUE(view->findChild<QWidget*>("stats.range"));
    EXPECT_TRUE(view->rangeButton(StatsRange::month)->isChecked());
    EXPECT_EQ(view->rangeButton(StatsRange::week)->text(), L("stats.range.week"));
    EXPECT_EQ(view->footnote()->text(), L("stats.footnote"));

    // 22 scored days, 9 to 30 November with 69 to 90, and 8 empty ones up to today make the 30 the
    // month asks for.
    std::vector<DayLog> month;
    for (int d = 9; d <= 30; ++d)
        month.push_back(scoredDay(platform::makeDayKey(2026, 11, d), 60 + d));
    for (int d = 1; d <= 8; ++d)
        month.push_back(DayLog::empty(platform::makeDayKey(2026, 12, d)));
    loader.answer(0, month);
    ScoreBars* bars = view->rangeStats()->bars();
    EXPECT_EQ(bars->height(), 96);
    EXPECT_EQ(bars->columns().size(), 30u);
    // The last column is today, 8 December, labelled and emphasised although it has no score.
    EXPECT_EQ(bars->columns()[29].label, "8");
    EXPECT_TRUE(bars->columns()[29].isEmphasised);
    // Every day's seconds fall at 9:00, a third of them slouched.
    EXPECT_TRUE(view->rangeStats()->heat()->verdictLabel()->text().contains(
        QString::fromStdString(HourHeatModel::axisLabel(9))));

    // The page does not close itself: the button is judged by the route it sets on the router.
    back->click();
    EXPECT_EQ(router.route().value(), PopoverRoute::home);
}

// A click, the keyboard's Space and an assistive tool's Toggle (what a checkable segment offers):
// each way of choosing a segment chooses its range, not only the segment's look.
TEST_F(StatsViewTest, EveryWayOfChoosingASegmentChoosesItsRange)
{
    // Goes through the interface an assistive tool would use. A failed ASSERT leaves only this
    // lambda, so the checks in the loop still run and name the way that failed.
    const auto accessible = [](QAbstractButton* button, const QString& action) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(face && face->actionInterface());
        ASSERT_TRUE(face->actionInterface()->actionNames().contains(action));
        face->actionInterface()->doAction(action);
    };
    const struct {
        const char* way;
        std::function<void(QAbstractButton*)> choose;
    } ways[] = {
        {"click", [](QAbstractButton* button) { button->click(); }},
        {"Space",
         [](QAbstractButton* button) {
             // Focus comes first, as it would for someone using the keyboard.
             button->setFocus();
             QTest::keyClick(button, Qt::Key_Space);
         }},
        {"accessible Toggle",
         [&](QAbstractButton* button) { accessible(button, QAccessibleActionInterface::toggleAction()); }},
    };
    for (const auto& way : ways) {
        // Each way starts from a new page on today, so the segment it picks is not checked
        // beforehand.
        open(StatsRange::today);
        // The loader is shared by all rounds; without this the second would see the first one's 30
        // as well.
        loader.counts.clear();
        way.choose(view->rangeButton(StatsRange::month));
        EXPECT_TRUE(view->rangeButton(StatsRange::month)->isChecked()) << way.way;
        EXPECT_FALSE(view->rangeButton(StatsRange::today)->isChecked()) << way.way;
        // Exactly one request: a way that told the page twice would fail here just like one that
        // only moved the check mark.
        EXPECT_EQ(loader.counts, std::vector<int>{30}) << way.way << ": the month is asked for";
        EXPECT_EQ(view->state().range(), StatsRange::month) << way.way;
        // Takes the page down before the next round, which sets view anew.
        window.reset();
    }
}

// The ring's accessible name is the text it shows, "-" before any score.
TEST(ScoreRingTest, TheAccessibleNameIsTheTextShown)
{
    ScoreRing ring(4, true, Theme::captionFont());
    EXPECT_EQ(ring.accessibleName(), "-");
    ring.setScore(0.8);
    EXPECT_EQ(ring.accessibleName(), "80%");
    // Clearing the score must bring the dash back and not leave the last percentage to be read
    // out.
    ring.setScore(std::nullopt);
    EXPECT_EQ(ring.accessibleName(), "-");
}

} // namespace
} // namespace nulva
