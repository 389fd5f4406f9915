// Each pane of the settings window light and dark, and one in Japanese, saved in the build tree
// (settings-<tab>-<look>.png) to be looked at, with a few pixels checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QScrollArea>
#include <QTest>

#include "SettingsWindowFixture.h"
#include "app/views/QtAppearanceHost.h"
#include "platform/foundation/Xdg.h"
#include "tests/support/qt/Pixels.h"
#include "tests/support/qt/SpinUntil.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/NulvaSecondaryButton.h"
#include "ui/theme/Theme.h"
#include "windows/InstalledApplications.h"
#include "windows/views/QuietSection.h"
#include "windows/views/SettingsRootView.h"
#include "windows/views/SettingsSidebar.h"
#include "windows/views/SettingsWindow.h"

namespace nulva {
namespace {

// The colour at a point, as drawn.
QColor at(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

class SettingsScreenshots : public test::SettingsWindowFixture {
protected:
    // The option is held by a shared object, so it is set here, before a test opens its window; a
    // transition still running could otherwise be caught half way in a grab.
    SettingsScreenshots() { AccessibilityOptions::shared().reduceMotion = true; }

    // The window at tab, tall enough for the whole pane, in a look; saved and returned.
    QImage shoot(SettingsTab tab, bool dark, const QString& name)
    {
        // view() finds only a visible window, so the pane is shown and events run for a while
        // before it is asked for.
        presenter.show(tab);
        test::spinFor(std::chrono::milliseconds(100));
        SettingsWindowView* window = view();
        QtAppearanceHost::applyTo(window, dark ? AppearanceMode::dark : AppearanceMode::light);
        // The pane's own height decides the window's: a hint of 850 makes 852, one of 400 is
        // raised to 600, and a pane that is no scroll area gets 600 too.
        auto* pane = qobject_cast<QScrollArea*>(window->rootView()->currentPane());
        const int height = pane ? std::max(600, pane->widget()->sizeHint().height() + 2) : 600;
        window->resize(900, height);
        // The new look and size reach the pixels only after events have run, so the grab waits for
        // them.
        test::spinFor(std::chrono::milliseconds(300));
        QImage image = window->grab().toImage();
        image.save(QStringLiteral(NULVA_TEST_OUTPUT "/settings-%1.png").arg(name));
        return image;
    }
};

TEST_F(SettingsScreenshots, EachPaneLightAndDark)
{
    for (SettingsTab tab : allSettingsTabs) {
        for (const bool dark : {false, true}) {
            const QString name = QString::fromLatin1(rawValue(tab).data()) + (dark ? "-dark" : "-light");
            SCOPED_TRACE(name.toStdString());
            const QImage image = shoot(tab, dark, name);
            ASSERT_FALSE(image.isNull());
            const QColor surface = Theme::color(ThemeColor::surface, dark);
            const QColor background = Theme::color(ThemeColor::background, dark);
            EXPECT_TRUE(test::nearColour(at(image, 100, image.height() - 80), surface)) << "the sidebar";
            // Either answer will do at this column: the hairline's own colour, or just something
            // other than the sidebar's surface. With a height of 600 the point is (196, 300).
            EXPECT_TRUE(test::nearColour(at(image, 196, image.height() / 2), Theme::color(ThemeColor::hairline, dark)) ||
                        !test::nearColour(at(image, 196, image.height() / 2), surface))
                << "the hairline after the sidebar";
            EXPECT_TRUE(test::nearColour(at(image, 210, image.height() - 4), background)) << "the detail area";
            // The selected row's fill and its bar.
            SidebarRow* row = view()->rootView()->sidebar()->row(tab);
            // Row coordinates are turned into window coordinates, because the image is a grab of
            // the whole window. The point lies 30 pixels in from the row's right end and half way
            // down.
            const QPoint inRow = row->mapTo(view(), QPoint(row->width() - 30, row->height() / 2));
            EXPECT_TRUE(test::nearColour(at(image, inRow.x(), inRow.y()), Theme::color(ThemeColor::greenSoft, dark)));
            const QPoint bar = row->mapTo(view(), QPoint(SidebarRow::outerPadding + 1, row->height() / 2));
            EXPECT_TRUE(test::nearColour(at(image, bar.x(), bar.y()), Theme::color(ThemeColor::accent, dark)));
            EXPECT_TRUE(test::drawnIn(image, QRect(221, 14, 200, 24), background)) << "the pane's title";
        }
    }
}

// The quiet-app chooser over the desktop's own applications, one of them ticked and the pointer
// on another, light and dark (settings-quiet-chooser-<look>.png); the ticked row's box and icon
// are drawn.
TEST_F(SettingsScreenshots, TheQuietAppChooser)
{
    const std::filesystem::path applications = platform::xdg::dataHome() / "applications";
    std::filesystem::create_directories(applications);
    // The stream is a temporary and closes at the end of the statement, so the entry is whole
    // before the pane opens. It has no Icon key, so what is drawn in the icon's place cannot come
    // from the entry.
    std::ofstream(applications / "org.example.Bare.desktop")
        << "[Desktop Entry]\nType=Application\nName=A call program without an icon\n";
    presenter.show(SettingsTab::veil);
    // The index is awaited before the chooser opens, since choose() below needs the entry to be
    // known.
    ASSERT_TRUE(test::spinUntil([] { return InstalledApplications::shared().index().value()->find("org.example.Bare"); }));
    auto* quiet = view()->findChild<QuietSection*>(QStringLiteral("settings.quiet"));
    ASSERT_TRUE(quiet);
    QTest::mouseClick(quiet->addButton(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return quiet->chooser() != nullptr; }));
    QuietAppChooser* chooser = quiet->chooser();
    chooser->choose("org.example.Bare");
    // The pointer on the second row, to see its hover.
    const QRect second = chooser->list()->visualRect(chooser->list()->model()->index(1, 0));
    QTest::mouseMove(chooser->list()->viewport(), second.center());
    for (const bool dark : {false, true}) {
        QtAppearanceHost::applyTo(chooser, dark ? AppearanceMode::dark : AppearanceMode::light);
        test::spinFor(std::chrono::milliseconds(100));
        const QImage image = chooser->grab().toImage();
        image.save(QStringLiteral(NULVA_TEST_OUTPUT "/settings-quiet-chooser-%1.png").arg(dark ? "dark" : "light"));
        // The area checked runs from the row's left edge to the icon's right edge: with 10 and 70
        // it is 60 wide. The name is left out, as its text could give enough contrast by itself.
        const QRect row = chooser->list()->visualItemRect(chooser->item("org.example.Bare"));
        const QPoint at = chooser->list()->viewport()->mapTo(chooser, row.topLeft());
        const QRect beforeName(at, QSize(int(QuietAppChooser::iconRect(row).right()) - row.left(), row.height()));
        EXPECT_GE(test::strongestContrast(image, beforeName, Theme::color(ThemeColor::background, dark)), 3.0)
            << (dark ? "dark" : "light");
    }
    chooser->reject();
}

TEST_F(SettingsScreenshots, JapaneseUsesTheCjkFallback)
{
    // Set before shoot opens the window, so the title and the pane are first shown in Japanese.
    preferences.setLanguage("ja");
    const QImage image = shoot(SettingsTab::general, false, "general-ja");
    EXPECT_EQ(view()->windowTitle(), QStringLiteral("Nulva 設定"));
    const QColor background = Theme::color(ThemeColor::background, false);
    EXPECT_TRUE(test::drawnIn(image, QRect(221, 14, 60, 24), background)) << "「一般」 drawn";
    // General is the tab shown, so its row's background is the selected fill and not the sidebar's
    // surface.
    EXPECT_TRUE(test::drawnIn(image, QRect(48, 18, 40, 20), Theme::color(ThemeColor::greenSoft, false))) << "the sidebar's row";
    // The fixture's preferences sit on the standard defaults, which a later test in the same
    // process reads too.
    preferences.setLanguage("system");
}

} // namespace
} // namespace nulva
