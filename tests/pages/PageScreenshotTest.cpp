// The home and statistics pages as a desktop draws them (Xvfb, through qt_env.sh xvfb), from
// a seeded month of history at a fixed clock, light and dark. Each picture is left in the
// build tree (pages-*.png) and checked at a few pixels: the window colour, the score ring's
// arc, a score bar's colour and height.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>

#include "PageViewRig.h"
#include "SeededHistory.h"
#include "app/NulvaEnvironment.h"
#include "exercises/HeadRig.h"
#include "exercises/views/HeadStageView.h"
#include "nudges/PopoverRouter.h"
#include "posture/HistoryStore.h"
#include "posture/PostureEngine.h"
#include "tests/app/views/popover/PopoverRig.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/qt/Pixels.h"
#include "pages/HistoryRecentDays.h"
#include "pages/ScoreBarsModel.h"
#include "pages/views/HomeView.h"
#include "pages/views/ScoreBars.h"
#include "pages/views/ScoreRing.h"
#include "pages/views/StageCard.h"
#include "pages/views/StatsView.h"
#include "pages/views/TodayStrip.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/style/DayScore.h"
#include "ui/theme/Theme.h"

namespace nulva {
namespace {

// Tuesday 10 November 2026, 16:30 in Berlin; the month before it holds the clock change of
// Sunday 25 October.
constexpr double fixedNow = 1794324600.0;

// The window colour behind a page, as the popover draws it.
class Backdrop final : public QWidget {
public:
    explicit Backdrop(QWidget* page)
    {
        setFixedWidth(360);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(page);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::color(ThemeColor::background, this));
    }
};

std::string describe(QColor color)
{
    return color.name().toStdString();
}

class PageScreenshotTest : public ::testing::Test {
protected:
    PageScreenshotTest()
    {
        AccessibilityOptions::shared().reduceMotion = true;
        const platform::Date now(fixedNow);
        rig.loop.setNow(now);
        HistoryStore& history = rig.env().history();
        days = test::seededDays(history.calendar(), now);
        test::writeDayFiles(history.directory(), days);
        history.rollOver(now);
        rig.startTracking();
        rig.env().engine().neck().load = 0.46;
        rig.env().engine().publishLoad(true);
        rig.loop.drain();
    }
    ~PageScreenshotTest() override { AccessibilityOptions::shared().reduceMotion = false; }

    // Shows page on the display, light or dark (with the window palette the program would
    // give it), lets the head draw, and takes its picture.
    QImage shoot(Backdrop& window, bool dark, const std::string& name)
    {
        window.setProperty(Theme::darkAppearanceProperty, dark);
        QPalette palette;
        palette.setColor(QPalette::Window, Theme::color(ThemeColor::background, dark));
        window.setPalette(palette);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        test::finishAnimations(window);
        window.adjustSize();
        test::finishAnimations(window);
        for (int step = 0; step < 30; ++step) {
            QApplication::processEvents();
            rig.loop.advance(0.05);
        }
        window.update();
        QApplication::processEvents();
        const QImage image = window.grab().toImage();
        image.save(QString::fromStdString(std::string(NULVA_TEST_OUTPUT "/pages-") + name + (dark ? "-dark" : "")
                                          + ".png"));
        // The window colour at the bottom corner, below every card.
        const QColor corner = image.pixelColor(2, image.height() - 3);
        EXPECT_TRUE(test::nearColour(corner, Theme::color(ThemeColor::background, dark), 6))
            << name << " background " << describe(corner);
        return image;
    }

    // The arc of ring 20 degrees clockwise from twelve o'clock, on the middle of its line.
    static void expectArc(const QImage& image, Backdrop& window, ScoreRing* ring, bool dark, const std::string& name)
    {
        const QPointF centre = ring->mapTo(&window, QPointF(ring->width() / 2.0, ring->height() / 2.0));
        const double radius = (ring->width() - ring->lineWidth()) / 2.0;
        const double angle = 20 * M_PI / 180;
        const QPoint at(int(std::lround(centre.x() + radius * std::sin(angle))),
                        int(std::lround(centre.y() - radius * std::cos(angle))));
        const QColor expected = Theme::color(ring->model().arcRole(), dark);
        const QColor seen = image.pixelColor(at * image.devicePixelRatio());
        EXPECT_TRUE(test::nearColour(seen, expected, 24)) << name << " arc " << describe(seen) << " for " << describe(expected);
    }

    test::ScopedEnv zone{"TZ", "Europe/Berlin"};
    test::PopoverRig rig{3, "Europe/Berlin"};
    std::vector<DayLog> days;
    std::vector<std::string> log;
    test::RecordingCoordinator coordinator{log};
    PopoverRouter router{coordinator};
    test::RecordingPresenter presenter{log};
};

TEST_F(PageScreenshotTest, TheHomePage)
{
    NulvaEnvironment& env = rig.env();
    auto* home = new HomeView({env.engine(), env.calibrator(), env.hub(), env.pause(), env.breaks(), env.history(),
                               env.settings(), env.mirror(), router, presenter, [] {}},
                              nullptr);
    Backdrop window(home);
    for (const bool dark : {false, true}) {
        const QImage image = shoot(window, dark, "home");
        EXPECT_EQ(image.width(), 360 * image.devicePixelRatio());
        ScoreRing* ring = home->todayStrip()->ring();
        ASSERT_TRUE(ring->model().score()) << "today's seeded hours are scored";
        expectArc(image, window, ring, dark, "home");
        // The head drawn on the raised backdrop of the window's appearance.
        HeadStageView* stage = home->stageCard()->stageView();
        EXPECT_GT(stage->frameCount(), 0u);
        const QPoint corner = stage->mapTo(&window, QPoint(12, stage->height() - 12)) * image.devicePixelRatio();
        const platform::Color backdrop = HeadRig::backdropColor(HeadBackdrop::elevated, dark);
        EXPECT_TRUE(test::nearColour(image.pixelColor(corner), QColor::fromRgbF(backdrop.r, backdrop.g, backdrop.b), 16))
            << "stage backdrop " << describe(image.pixelColor(corner));
    }
}

TEST_F(PageScreenshotTest, TheStatisticsPageForTodayAWeekAndAMonth)
{
    HistoryRecentDays loader(rig.env().history());
    for (const StatsRange range : {StatsRange::today, StatsRange::week, StatsRange::month}) {
        const std::string name = std::string("stats-") + StatsPageModel::rangeTitle(range).key.substr(12);
        auto* view = new StatsView(router, rig.env().history(), loader, range);
        Backdrop window(view);
        window.show();
        ASSERT_TRUE(test::waitUntil(rig.loop, [&] {
            QApplication::processEvents();
            return !view->state().isLoading();
        })) << name;
        for (const bool dark : {false, true}) {
            const QImage image = shoot(window, dark, name);
            if (range == StatsRange::today) {
                expectArc(image, window, view->todayStats()->ring(), dark, name);
                continue;
            }
            // A scored day before today: its bar in its score's colour, as high as its score.
            ScoreBars* bars = view->rangeStats()->bars();
            const auto columns = bars->columns();
            ASSERT_EQ(columns.size(), std::size_t(StatsPageModel::dayCount(range)));
            const std::size_t index = columns.size() - 2;
            ASSERT_EQ(columns[index].kind, ScoreBarsModel::Kind::scored) << name;
            const QRectF bar = bars->barRect(int(index));
            const auto score = DayScore::of(days[days.size() - 2]).score();
            ASSERT_TRUE(score);
            EXPECT_NEAR(bar.height(), ScoreBarsModel::barHeight(*score, bars->height() - 17.0), 1e-6);
            const QColor fill = Theme::color(DayScore::role(score), dark);
            const auto pixel = [&](double x, double y) {
                return image.pixelColor((bars->mapTo(&window, QPointF(x, y)) * image.devicePixelRatio()).toPoint());
            };
            EXPECT_TRUE(test::nearColour(pixel(bar.center().x(), bar.center().y()), fill, 6)) << name << " bar colour";
            EXPECT_TRUE(test::nearColour(pixel(bar.center().x(), bar.top() + 2), fill, 6)) << name << " bar top";
            EXPECT_FALSE(test::nearColour(pixel(bar.center().x(), bar.top() - 2), fill, 6)) << name << " above the bar";
        }
    }
}

} // namespace
} // namespace nulva
