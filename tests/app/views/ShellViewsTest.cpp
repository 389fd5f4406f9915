/*
 * Tests the widget side of the app shell: window palettes for each appearance mode, the menu
 * commands, and the localized root that rebuilds its content. The appearance host, the standard
 * defaults and the UI language are global to the process, so the fixtures swap in their own and
 * put the earlier ones back. Nothing here spins an event loop: each effect must be complete when
 * the call that causes it returns.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QStatusBar>
#include <QWidget>

#include "app/AppWindowShell.h"
#include "app/Appearance.h"
#include "app/UILanguage.h"
#include "app/views/MenuCommandActions.h"
#include "app/views/QtAppearanceHost.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "pages/SettingsPresenting.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/style/AppearanceMode.h"
#include "ui/style/CurrentUILanguage.h"
#include "ui/theme/NulvaLocalizedRoot.h"
#include "windows/views/WindowLanguage.h"

namespace nulva {
namespace {

// Reads the palette, not painted pixels, so no repaint is needed before checking.
QColor windowColour(const QWidget& widget)
{
    return widget.palette().color(QPalette::Window);
}

class QtAppearanceHostTest : public testing::Test {
protected:
    QtAppearanceHostTest()
        : m_previous(setAppearanceHost(&m_host))
    {
        window.show();
        tray.show();
    }
    // Light and mode 0 are applied while m_host is still installed and the widgets are alive. The
    // earlier host returns last, before m_host is destroyed.
    ~QtAppearanceHostTest() override
    {
        setSystemAppearanceIsDark(false);
        applyAppearance(0);
        setAppearanceHost(m_previous);
    }

    // Declared before m_previous, whose initializer installs it: members are built in declaration
    // order. With nullptr it has no portal settings to follow.
    QtAppearanceHost m_host{nullptr};
    AppearanceHost* m_previous;
    QWidget window;
    // Its class name holds "StatusBar": a window of the tray, left alone.
    QStatusBar tray;
};

// Mode 2 is dark, 1 is light and 0 follows the system flag.
TEST_F(QtAppearanceHostTest, EachWindowButTheTraysTakesTheMode)
{
    const QColor trayBefore = windowColour(tray);
    const QColor light(0xFFFFFF);
    const QColor dark(0x141516);

    applyAppearance(2);
    EXPECT_EQ(windowColour(window), dark);
    applyAppearance(1);
    EXPECT_EQ(windowColour(window), light);

    setSystemAppearanceIsDark(true);
    applyAppearance(0);
    EXPECT_EQ(windowColour(window), dark);
    // In mode 0 this call alone recolours the window, with no further applyAppearance.
    systemAppearanceChanged(false);
    EXPECT_EQ(windowColour(window), light);
    // Compared after four changes of look, so a change that touched the tray and was not undone
    // would show.
    EXPECT_EQ(windowColour(tray), trayBefore);

    // A window made later takes the applied look when it is given it (on activation).
    QWidget later;
    applyAppearance(2);
    QtAppearanceHost::applyTo(&later, appliedAppearanceMode());
    EXPECT_EQ(windowColour(later), dark);
}

// Notes the tabs asked for, in order, and opens no window.
class RecordingPresenter final : public SettingsPresenting {
public:
    bool hasWindow() const override { return false; }
    void closeWindow() override {}
    void show(SettingsTab tab) override { tabs.push_back(tab); }
    std::vector<SettingsTab> tabs;
};

TEST(MenuCommandActionsTest, AboutSettingsAndHelpOpenTheirTabs)
{
    QWidget window;
    RecordingPresenter presenter;
    const auto actions = installMenuCommands(&window, presenter);
    // Fatal on a mismatch, because the lines below index into the list.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(window.actions().size(), 3);
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    EXPECT_TRUE(actions[0]->shortcut().isEmpty());
    EXPECT_EQ(actions[0]->text().toStdString(), platform::Bundle::main().localizedString("menu.about"));
    for (QAction* action : actions)
        action->trigger();
    // The order is About, Settings, Help. Help opens the about tab as well, so that tab appears
    // twice.
    EXPECT_EQ(presenter.tabs, (std::vector{SettingsTab::about, SettingsTab::general, SettingsTab::about}));
}

class LocalizedRootTest : public testing::Test {
protected:
    LocalizedRootTest()
        : m_previous(platform::UserDefaults::setStandard(&defaults))
    {
    }
    ~LocalizedRootTest() override
    {
        // Runs while the fixture's defaults are still the standard ones. They are replaced next,
        // since they die with the fixture.
        applyUILanguageOverride("en");
        platform::UserDefaults::setStandard(m_previous);
    }

    // Must stay above m_previous, whose initializer hands out its address.
    platform::UserDefaults defaults;

private:
    platform::UserDefaults* m_previous;
};

// The identity is the language code and a count of display option changes. Builds add up to four:
// one for de, one for fr, and one for each of the two sends that lead to fr-2.
TEST_F(LocalizedRootTest, RebuildsInTheStoredLanguageOnEachChange)
{
    // Stored before the root is made, because its constructor already builds the content once.
    defaults.set(uiLanguageKey, "de");
    std::vector<std::string> builds;
    NulvaLocalizedRoot root(windowLanguage(AppWindowShell::shared()), [&](const QLocale& locale) {
        // Looked up without naming a language, so the entry shows that the bundle had switched
        // before the builder ran.
        builds.push_back(locale.name().toStdString() + " " + platform::Bundle::main().localizedString("menu.about"));
        return new QLabel;
    });
    EXPECT_EQ(root.identity(), QStringLiteral("de-0"));
    EXPECT_EQ(currentUILanguageCode(), "de");
    ASSERT_EQ(builds.size(), 1u);
    EXPECT_EQ(builds[0], "de_DE " + platform::Bundle::main().localizedString("menu.about", "de"));
    // A QPointer turns null when its widget is deleted, so the check below also proves that the
    // old content is gone at once.
    QPointer<QWidget> first = root.content();

    defaults.set(uiLanguageKey, "fr");
    // The root rebuilds inside this call, so the new code has to be stored first.
    platform::NotificationCenter::defaultCenter().post(languageChangedNotification);
    EXPECT_EQ(root.identity(), QStringLiteral("fr-0"));
    EXPECT_TRUE(first.isNull()) << "the whole content is made anew";
    // The builder sets no locale on its label, so fr_FR has to come from the root.
    EXPECT_EQ(root.content()->locale().name(), QStringLiteral("fr_FR"));

    // Two sends in a row are not merged: each raises the count and builds again.
    AccessibilityOptions::shared().displayOptionsChanged.send(platform::Unit{});
    AccessibilityOptions::shared().displayOptionsChanged.send(platform::Unit{});
    EXPECT_EQ(root.identity(), QStringLiteral("fr-2"));
    EXPECT_EQ(builds.size(), 4u);
}

} // namespace
} // namespace nulva
