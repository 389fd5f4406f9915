// The windows' scroll bars offscreen: each handle stands out from the window, light and dark.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include "posture/InstalledApplicationsIndex.h"
#include "tests/support/TempFolder.h"
#include "tests/support/qt/Pixels.h"
#include "ui/theme/Theme.h"
#include "windows/views/PaneScaffold.h"
#include "windows/views/QuietSection.h"

namespace nulva {
namespace {

// The part of bar its handle takes, as its style lays it out.
QRect handleOf(const QScrollBar& bar)
{
    // QScrollBar keeps its own initStyleOption protected, so the option is filled here field by
    // field. Range, page step and position decide where the handle lies and how long it is, so a
    // field left at its default could give a rectangle other than the painted one.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    // The rectangle is in the bar's own coordinates; the caller moves it into the window's.
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
}

// A window holding what scrolls, with more in it than fits, and its scroll area.
struct Scrolling {
    std::unique_ptr<QWidget> window;
    // Not owned: it points at the window itself or at something inside it, so it is good only as
    // long as window lives.
    QAbstractScrollArea* area = nullptr;
};

struct ScrollCase {
    const char* name;
    // Its picture's name: scroll-bar-<file>-<look>.png in the build tree.
    const char* file;
    std::function<Scrolling(const test::TempFolder&)> make;
};

Scrolling settingsPane(const test::TempFolder&)
{
    // The pane asks for 1500 pixels of height in a window of 400, so well over 1000 are left to
    // scroll.
    auto window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    auto* pane = new PaneScaffold(QStringLiteral("Pane"), std::nullopt);
    auto* tall = new QWidget;
    tall->setMinimumHeight(1500);
    pane->addContent(tall);
    column->addWidget(pane);
    window->resize(500, 400);
    return {std::move(window), pane};
}

Scrolling quietAppChooser(const test::TempFolder& folder)
{
    // Forty rows overflow the list. Numbering from 100 gives App 100 to App 139, all of one
    // length, so order by text and order by number agree.
    for (int i = 0; i < 40; ++i) {
        const std::string name = "App " + std::to_string(100 + i);
        folder.write("applications/app" + std::to_string(i) + ".desktop",
                     "[Desktop Entry]\nType=Application\nName=" + name + "\n");
    }
    // The chooser lists what the index holds when it is made.
    const auto index = InstalledApplicationsIndex::scan({folder / "applications"}, "en");
    auto chooser = std::make_unique<QuietAppChooser>(index);
    // Taken before the return, because the move there leaves chooser null.
    QListWidget* list = chooser->list();
    return {std::move(chooser), list};
}

TEST(ScrollBarsTest, EachHandleStandsOutInBothAppearances)
{
    const ScrollCase cases[] = {{"settings pane", "pane", settingsPane},
                                {"quiet-app chooser", "chooser", quietAppChooser}};
    for (const ScrollCase& c : cases) {
        // Declared before the window, so the files are removed only after the window is gone.
        test::TempFolder folder;
        Scrolling scrolling = c.make(folder);
        QWidget& window = *scrolling.window;
        window.show();
        // Lets the show and layout events run; the bar's visibility and range are read straight
        // afterwards.
        QApplication::processEvents();
        QScrollBar* bar = scrolling.area->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible()) << c.name;
        // A maximum of 0 would mean that everything fits and there is nothing to scroll.
        ASSERT_GT(bar->maximum(), 0) << c.name;
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dark ? " dark" : " light"));
            const QColor background = Theme::color(ThemeColor::background, dark);
            window.setProperty(Theme::darkAppearanceProperty, dark);
            QPalette palette = window.palette();
            // Plain widgets fill with Window and item views with Base. Both get the theme's
            // background, so the colour the handle is measured against is the one around it in
            // either case.
            palette.setColor(QPalette::Window, background);
            palette.setColor(QPalette::Base, background);
            window.setPalette(palette);
            const QImage image = window.grab().toImage();
            image.save(QStringLiteral(NULVA_TEST_OUTPUT "/scroll-bar-%1-%2.png")
                           .arg(QString::fromLatin1(c.file), QLatin1String(dark ? "dark" : "light")));
            // The picture is of the whole window, so the handle is shifted by the bar's place in
            // it.
            const QRect handle = handleOf(*bar).translated(bar->mapTo(&window, QPoint(0, 0)));
            // An empty rectangle would hold no pixels to measure.
            ASSERT_FALSE(handle.isEmpty());
            EXPECT_GE(test::strongestContrast(image, handle, background), 3.0);
        }
    }
}

} // namespace
} // namespace nulva
