// The quiet-app chooser offscreen: clicks on its rows, its add button, the icons of entries
// with and without one, and its boxes in both appearances.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QTest>

#include "posture/InstalledApplicationsIndex.h"
#include "posture/QuietApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/qt/Pixels.h"
#include "ui/theme/Theme.h"
#include "windows/views/QuietSection.h"

namespace nulva {
namespace {

// The window colours the program gives a window in an appearance.
void giveAppearance(QWidget& window, bool dark)
{
    window.setProperty(Theme::darkAppearanceProperty, dark);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Theme::color(ThemeColor::background, dark));
    palette.setColor(QPalette::Base, Theme::color(ThemeColor::background, dark));
    window.setPalette(palette);
}

// An icon theme in a folder of its own, with the generic application icon or without; the
// theme in use while it lives.
class ScopedIconTheme {
public:
    explicit ScopedIconTheme(bool withGenericIcon)
        : m_paths(QIcon::themeSearchPaths())
        , m_name(QIcon::themeName())
    {
        const std::string name = withGenericIcon ? "NulvaTestIcons" : "NulvaTestBare";
        m_folder.write(name + "/index.theme", "[Icon Theme]\nName=" + name
                                                  + "\nDirectories=24x24/apps\n\n[24x24/apps]\nSize=24\nType=Fixed\n");
        if (withGenericIcon) {
            std::filesystem::create_directories(m_folder / (name + "/24x24/apps"));
            QImage generic(24, 24, QImage::Format_ARGB32);
            generic.fill(genericColour());
            generic.save(QString::fromStdString((m_folder / (name + "/24x24/apps/application-x-executable.png")).string()));
        }
        QIcon::setThemeSearchPaths({QString::fromStdString(m_folder.path().string())});
        QIcon::setThemeName(QString::fromStdString(name));
    }
    ~ScopedIconTheme()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_name);
    }

    // The generic icon's one colour.
    static QColor genericColour() { return QColor::fromRgbF(0.1f, 0.3f, 0.9f); }

private:
    test::TempFolder m_folder;
    QStringList m_paths;
    QString m_name;
};

class QuietChooserTest : public ::testing::Test {
protected:
    // Writes a desktop entry named name (shown in that order), with an Icon= line unless icon
    // is empty.
    void entry(const std::string& id, const std::string& name, const std::string& icon = {})
    {
        folder.write("applications/" + id + ".desktop", "[Desktop Entry]\nType=Application\nName=" + name + "\n"
                                                            + (icon.empty() ? "" : "Icon=" + icon + "\n"));
    }

    std::unique_ptr<QuietAppChooser> open()
    {
        index = InstalledApplicationsIndex::scan({folder / "applications"}, "en");
        auto chooser = std::make_unique<QuietAppChooser>(index);
        chooser->resize(420, 480);
        chooser->show();
        QApplication::processEvents();
        return chooser;
    }

    // The list drawn as the window shows it.
    static QImage drawn(QuietAppChooser& chooser, bool dark)
    {
        giveAppearance(chooser, dark);
        QListWidget* list = chooser.list();
        QImage image(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Theme::color(ThemeColor::background, dark));
        list->viewport()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    static QRect rowOf(QuietAppChooser& chooser, const std::string& id)
    {
        return chooser.list()->visualItemRect(chooser.item(id));
    }

    static void click(QuietAppChooser& chooser, const std::string& id, int x)
    {
        const QRect row = rowOf(chooser, id);
        QTest::mouseClick(chooser.list()->viewport(), Qt::LeftButton, {}, QPoint(x, row.center().y()));
    }

    test::TempFolder folder;
    InstalledApplicationsIndex index;
};

// A click anywhere on a row ticks it (the box, the icon or the name) and a second unticks it;
// Add is enabled only while something is ticked, and adds what is, in the order ticked.
TEST_F(QuietChooserTest, AClickOnTheRowTicksItAndAddNeedsSomethingTicked)
{
    entry("org.example.Calls", "Calls");
    entry("org.example.Meet", "Meet");
    entry("org.example.Talk", "Talk");
    auto chooser = open();
    QPushButton* add = chooser->addButton();
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->isEnabled()) << "nothing ticked yet";

    const QRect row = rowOf(*chooser, "org.example.Talk");
    click(*chooser, "org.example.Talk", row.right() - 40);
    EXPECT_EQ(chooser->chosen(), std::vector<std::string>{"org.example.Talk"}) << "a click on the name";
    EXPECT_EQ(chooser->item("org.example.Talk")->checkState(), Qt::Checked);
    EXPECT_TRUE(add->isEnabled());
    click(*chooser, "org.example.Talk", row.right() - 40);
    EXPECT_TRUE(chooser->chosen().empty()) << "a second click unticks";
    EXPECT_FALSE(add->isEnabled());

    click(*chooser, "org.example.Meet", int(QuietAppChooser::iconRect(row).center().x()));
    click(*chooser, "org.example.Calls", int(QuietAppChooser::boxRect(row).center().x()));
    chooser->list()->setCurrentItem(chooser->item("org.example.Talk"));
    QTest::keyClick(chooser->list(), Qt::Key_Space);
    EXPECT_EQ(chooser->chosen(),
              (std::vector<std::string>{"org.example.Meet", "org.example.Calls", "org.example.Talk"}))
        << "the icon, the box and Space tick too";
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(chooser->result(), QDialog::Accepted);
}

// Every row shows an icon: the entry's own, else the icon theme's generic application icon,
// else a drawn stand-in; never a blank.
TEST_F(QuietChooserTest, EveryRowShowsAnIcon)
{
    QImage own(24, 24, QImage::Format_ARGB32);
    own.fill(QColor::fromRgbF(0.9f, 0.1f, 0.1f));
    const std::string ownPath = (folder / "own.png").string();
    own.save(QString::fromStdString(ownPath));
    const std::string brokenPath = folder.write("broken.png", "not an image").string();
    entry("a.own", "A own", ownPath);
    entry("b.missing", "B missing", (folder / "gone.png").string());
    entry("c.broken", "C broken", brokenPath);
    entry("d.unknown", "D unknown", "no-such-icon-anywhere");
    entry("e.none", "E none");

    enum class Shows { own, generic, standIn };
    struct Case {
        const char* id;
        bool themeHasGeneric;
        Shows shows;
    };
    const Case cases[] = {
        {"a.own", true, Shows::own},        {"b.missing", true, Shows::generic},  {"c.broken", true, Shows::generic},
        {"d.unknown", true, Shows::generic}, {"e.none", true, Shows::generic},     {"a.own", false, Shows::own},
        {"b.missing", false, Shows::standIn}, {"c.broken", false, Shows::standIn}, {"d.unknown", false, Shows::standIn},
        {"e.none", false, Shows::standIn},
    };
    for (const bool themeHasGeneric : {true, false}) {
        ScopedIconTheme theme(themeHasGeneric);
        auto chooser = open();
        const QColor background = Theme::color(ThemeColor::background, false);
        const QImage image = drawn(*chooser, false);
        for (const Case& c : cases) {
            if (c.themeHasGeneric != themeHasGeneric)
                continue;
            SCOPED_TRACE(std::string(c.id) + (themeHasGeneric ? " with" : " without") + " the generic icon");
            const QRectF icon = QuietAppChooser::iconRect(rowOf(*chooser, c.id));
            const QColor centre = image.pixelColor(icon.center().toPoint());
            switch (c.shows) {
            case Shows::own:
                EXPECT_TRUE(test::nearColour(centre, own.pixelColor(0, 0), 8)) << centre.name().toStdString();
                break;
            case Shows::generic:
                EXPECT_TRUE(test::nearColour(centre, ScopedIconTheme::genericColour(), 8)) << centre.name().toStdString();
                break;
            case Shows::standIn: {
                // The tile just inside its left edge, and something drawn on it.
                const QColor tile = image.pixelColor(QPointF(icon.left() + 2.5, icon.center().y()).toPoint());
                EXPECT_TRUE(test::nearColour(tile, Theme::color(ThemeColor::track, false), 8)) << tile.name().toStdString();
                EXPECT_GE(test::strongestContrast(image, icon.toAlignedRect(), background), 3.0);
                break;
            }
            }
        }
        // The quiet list's rows show theirs the same way.
        QuietAppRow row(QuietApp{"e.none", "E none", ""}, [] {});
        giveAppearance(row, false);
        row.show();
        const QImage rowImage = row.grab().toImage();
        const QRect rowIcon(row.icon()->mapTo(&row, QPoint(0, 0)), row.icon()->size());
        const QColor centre = rowImage.pixelColor(rowIcon.center());
        EXPECT_TRUE(themeHasGeneric ? test::nearColour(centre, ScopedIconTheme::genericColour(), 8)
                                    : test::strongestContrast(rowImage, rowIcon, background) >= 3.0)
            << "a quiet-list row " << centre.name().toStdString();
    }
}

// The boxes, ticked or not, stand out from the list as a control's mark must (3:1), light and
// dark (quiet-chooser-*.png in the build tree).
TEST_F(QuietChooserTest, TheBoxesShowInBothAppearances)
{
    ScopedIconTheme theme(false);
    entry("org.example.Calls", "Calls");
    entry("org.example.Meet", "Meet");
    entry("org.example.Talk", "Talk", "no-such-icon-anywhere");
    auto chooser = open();
    chooser->choose("org.example.Meet");
    for (const bool dark : {false, true}) {
        giveAppearance(*chooser, dark);
        chooser->grab().save(QStringLiteral(NULVA_TEST_OUTPUT "/quiet-chooser-%1.png").arg(dark ? "dark" : "light"));
        const QImage image = drawn(*chooser, dark);
        const QColor background = Theme::color(ThemeColor::background, dark);
        for (const char* id : {"org.example.Calls", "org.example.Meet"}) {
            // Left of the icon: only the box is drawn there.
            const QRect row = rowOf(*chooser, id);
            const QRect beforeIcon(row.left(), row.top(), int(QuietAppChooser::iconRect(row).left()) - row.left(),
                                   row.height());
            EXPECT_GE(test::strongestContrast(image, beforeIcon, background), 3.0) << id << (dark ? " dark" : " light");
        }
    }
}

} // namespace
} // namespace nulva
