// Every popover page, the player's phases, every settings pane with the quiet-app chooser and
// every onboarding step, in each of the six languages and both appearances, walked for texts
// that do not fit, widgets that spill out and too little contrast (ViewWalker says what
// counts). The walked pictures are left in the build folder as walk-<lang>-<place>-<look>.png.
// The 3-D heads are not drawn (their windows are never exposed): under the texts and marks on
// a stage lies its backdrop, and the walk stays within its time.
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QAbstractAnimation>
#include <QApplication>
#include <QScrollArea>

#include "tests/app/views/walk/ViewWalker.h"
#include "tests/windows/views/WindowsRig.h"
#include "app/views/QtAppearanceHost.h"
#include "app/views/popover/PopoverRootView.h"
#include "exercises/ExerciseCoordinator.h"
#include "nudges/BreakScheduling.h"
#include "nudges/PopoverRouter.h"
#include "pages/views/StatsView.h"
#include "platform/appkit/FakeAppPort.h"
#include "platform/foundation/Bundle.h"
#include "platform/motion/FakeHeadphoneMotionManager.h"
#include "posture/CalibrationStore.h"
#include "posture/InstalledApplicationsIndex.h"
#include "posture/PostureEngine.h"
#include "services/ActivationPolicyCoordinator.h"
#include "tests/exercises/ScriptedWearer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"
#include "windows/OnboardingWindowController.h"
#include "windows/SettingsWindowPresenter.h"
#include "windows/views/OnboardingWindowView.h"
#include "windows/views/QuietSection.h"
#include "windows/views/SettingsRootView.h"
#include "windows/views/SettingsWindow.h"

namespace nulva {
namespace {

using Phase = ExerciseSession::Phase;

// Each code picks a string table, is stored as the interface language and goes into the names of
// findings and pictures.
const char* const languages[] = {"en", "de", "es", "fr", "ja", "tr"};

// All the texts of one language's table, from which the walker learns which of them end in an
// ellipsis of their own. A missing or malformed file, or a value that is not a string, throws and
// so fails the test.
QStringList tableTexts(const std::string& language)
{
    QStringList texts;
    std::ifstream in(platform::Bundle::main().resourceDir() / "strings" / (language + ".json"));
    const nlohmann::json table = nlohmann::json::parse(in);
    for (const auto& [key, value] : table.items())
        texts << QString::fromStdString(value.get<std::string>());
    return texts;
}

// The first visible top-level window of type T, passing over hidden ones, or null. The callers
// below dereference the result at once, so the window has to be shown before they ask for it.
template<class T>
T* shownWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<T*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// One language's walk: the program's services over fakes on virtual time, and its windows.
class Walk {
public:
    explicit Walk(const std::string& language)
        : m_language(language)
        , m_walker(tableTexts(language))
    {
        m_previousApp = platform::AppPort::setShared(&m_app);
        // The language is stored and applied before any popover, chooser or onboarding window
        // exists; those are built on first use and so come up in it.
        rig.shell.stored = language;
        rig.shell.applyStoredUILanguage();
        // The two entries the chooser finds. The file name without its ending is the id that
        // chooser() picks.
        m_applications.write("applications/org.example.Calls.desktop",
                             "[Desktop Entry]\nType=Application\nName=Calls\n");
        m_applications.write("applications/org.example.Meeting.desktop",
                             "[Desktop Entry]\nType=Application\nName=Meeting Room\n");
    }

    ~Walk()
    {
        // The windows go before the services they show. Closing the exercises and stopping the
        // engine may leave work queued, which settle() runs while everything still lives; the
        // earlier app port comes back last, before the fake is destroyed with the other members.
        m_chooser.reset();
        m_onboarding.reset();
        m_presenter.closeWindow();
        m_popover.reset();
        rig.env().exercises().close();
        rig.env().engine().stop();
        rig.settle();
        platform::AppPort::setShared(m_previousApp);
    }

    // The window makers and the presenter hold lambdas that capture this, so a copied or moved
    // walk would call into the old one.
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // Everything queued runs and every eased change is at its end.
    void settle()
    {
        // Ending an animation can queue work or start another one, so the round is repeated to
        // follow such chains a few links deep.
        for (int i = 0; i < 3; ++i) {
            rig.settle();
            for (QWidget* window : QApplication::topLevelWidgets()) {
                for (auto* animation : window->findChildren<QAbstractAnimation*>()) {
                    // An animation that loops for ever has a total duration of -1 and no end to
                    // jump to, so it is left alone.
                    if (animation->state() == QAbstractAnimation::Running && animation->totalDuration() >= 0)
                        animation->setCurrentTime(animation->totalDuration());
                }
            }
        }
    }

    // window in both appearances, walked under place's name; a settings window again as tall
    // as its pane, so that nothing is scrolled away.
    void look(QWidget& window, const std::string& place)
    {
        lookOnce(window, place);
        auto* settings = qobject_cast<SettingsWindowView*>(&window);
        auto* pane = settings ? qobject_cast<QScrollArea*>(settings->rootView()->currentPane()) : nullptr;
        // Stays 0 for any window but a settings window with a scrolling pane, so the second look
        // is skipped. A pane wanting 900 in a window 600 high gives 902 and is walked again at
        // that height; one wanting 500 gives 502 and is not.
        const int whole = pane ? pane->widget()->sizeHint().height() + 2 : 0;
        if (whole > window.height()) {
            const QSize size = window.size();
            window.resize(size.width(), whole);
            settle();
            lookOnce(window, place + "-whole");
            // The same settings window serves the next tab, so it gets its size back.
            window.resize(size);
            settle();
        }
    }

    void lookOnce(QWidget& window, const std::string& place)
    {
        for (const bool dark : {false, true}) {
            // Settling after the switch lets colour changes reach their end before the walker
            // grabs the window; a picture taken midway would be measured with blended colours.
            QtAppearanceHost::applyTo(&window, dark ? AppearanceMode::dark : AppearanceMode::light);
            settle();
            const std::string name = m_language + " " + place + (dark ? " dark" : " light");
            m_walker.walk(window, name);
            // The walker keeps just the picture of its latest walk, so it is saved before the next
            // one. The finding's name reads like "de settings-veil dark".
            m_walker.picture().save(QString::fromStdString(std::string(NULVA_TEST_OUTPUT "/walk-") + m_language + "-"
                                                           + place + (dark ? "-dark" : "-light") + ".png"));
        }
    }

    // The head at pitch, roll and yaw degrees, now.
    void sample(const HeadAttitude& head)
    {
        constexpr double radians = std::numbers::pi / 180;
        // Motion is reported in radians, so 90 degrees go in as about 1.571, stamped with the
        // virtual clock rather than real time.
        rig.motion->emitMotion(platform::DeviceMotion{head.pitch * radians, head.roll * radians, head.yaw * radians,
                                                      rig.loop.uptime()});
    }

    // Virtual time passes, the head sampled 25 times a second while worn.
    void run(double seconds, const std::function<bool()>& until = {})
    {
        // The condition is tested before each step, so if it already holds no time passes, and
        // otherwise the run stops at the first step that meets it.
        for (double t = 0; t < seconds && !(until && until()); t += test::sampleInterval) {
            rig.loop.advance(test::sampleInterval);
            // Asked for anew at every step, because advancing the loop can start, change or end a
            // session.
            const auto running = session();
            // During an active session the scripted wearer moves as the exercise asks; otherwise
            // the head is held level at zero. With wearing off, time still passes but no samples
            // arrive.
            if (wearing)
                sample(running && running->isActive() ? wearer.step(*running, rig.loop.uptime()) : HeadAttitude{});
        }
        settle();
    }

    // Gives up after the given virtual seconds. The phase is read again after settling, so the
    // result tells where the session stands now and not merely that the phase was passed.
    bool runUntil(Phase phase, double seconds = 30)
    {
        run(seconds, [&] { return this->phase() == phase; });
        return this->phase() == phase;
    }

    std::shared_ptr<ExerciseSession> session() { return rig.env().exerciseCoordinator()->session().value(); }
    // Empty without a session, so comparing it with any phase is then false.
    std::optional<Phase> phase()
    {
        const auto running = session();
        return running ? std::optional(running->phase().value()) : std::nullopt;
    }

    QWidget& popover()
    {
        // Built on the first call and kept until closeSettings(), so places that follow one
        // another show the same window as the router changes its page.
        if (!m_popover) {
            m_popover = std::make_unique<PopoverRootView>(router, rig.env());
            m_popover->show();
        }
        settle();
        return *m_popover;
    }

    // The statistics page on range, once its days are in (they load off the main thread).
    QWidget& statsRange(StatsRange range)
    {
        // Makes sure the popover exists and has settled on its route. The router must already be
        // on the statistics page, or the cast below yields null; the place before the ranges takes
        // it there.
        QWidget& root = popover();
        auto* stats = qobject_cast<StatsView*>(m_popover->currentPage());
        stats->selectRange(range);
        // Qt's own events wait: they would expose the windows, and the heads would then draw
        // at every step of virtual time, which the walk does not look at and cannot afford.
        EXPECT_TRUE(test::waitUntil([&] { return !stats->state().isLoading(); },
                                    [&] {
                                        // The load runs on a real thread, so real time has to pass
                                        // for it; draining then runs what it has handed back to
                                        // the loop.
                                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                        rig.loop.drain();
                                    }));
        settle();
        return root;
    }

    QWidget& settings(SettingsTab tab)
    {
        // One presenter serves all tabs, so a call while the window is open moves on to another
        // tab.
        m_presenter.show(tab);
        settle();
        return *shownWindow<SettingsWindowView>();
    }

    QWidget& chooser()
    {
        // Only the temporary folder is scanned, so the list is the same whatever is installed on
        // the machine. One of its two entries is then chosen and the other left as it is.
        m_chooser = std::make_unique<QuietAppChooser>(
            InstalledApplicationsIndex::scan({m_applications / "applications"}, m_language));
        m_chooser->choose("org.example.Calls");
        m_chooser->resize(420, 480);
        m_chooser->show();
        settle();
        return *m_chooser;
    }

    OnboardingWindowController& onboarding()
    {
        // The controller is made and shown once; later calls return it at the step it has reached,
        // which is what lets nextStep() go forward one at a time.
        if (!m_onboarding) {
            m_onboarding = makeOnboardingWindowController(
                rig.services(), rig.shell, onboardingWindowMaker([this] { return rig.services(); }, rig.shell, {}),
                nullptr);
            m_onboarding->show();
            settle();
        }
        return *m_onboarding;
    }

    QWidget& onboardingWindow() { return *shownWindow<OnboardingWindowView>(); }

    QWidget& nextStep()
    {
        onboarding().model().advance();
        settle();
        return onboardingWindow();
    }

    // Closes the popover and the chooser as well as the settings window, so the next call to
    // popover() builds a new one from the services' present state. An onboarding window is left
    // open.
    void closeSettings()
    {
        m_chooser.reset();
        m_presenter.closeWindow();
        m_popover.reset();
        settle();
    }

    // Declared first and so destroyed last: the router, the presenter and the window makers below
    // all refer to it.
    test::WindowsRig rig;
    PopoverRouter router{rig.env().exercises()};
    test::Wearer wearer;
    // Read by run() at each step. It only stops the samples; a lost connection has to be reported
    // to the motion manager separately.
    bool wearing = true;
    test::ViewWalker& walker() { return m_walker; }

private:
    std::string m_language;
    test::ViewWalker m_walker;
    platform::FakeAppPort m_app;
    platform::AppPort* m_previousApp = nullptr;
    test::TempFolder m_applications;
    std::unique_ptr<PopoverRootView> m_popover;
    ravozozerir::ActivationPolicyCoordinator m_policy;
    // Holds a pointer to the policy, which is declared above it and therefore outlives it.
    SettingsWindowPresenter m_presenter{rig.shell, settingsWindowMaker([this] { return rig.services(); }, rig.shell, {}),
                                        &m_policy};
    std::unique_ptr<QuietAppChooser> m_chooser;
    std::unique_ptr<OnboardingWindowController> m_onboarding;
};

// Where the walk goes, in order: each place is reached from the one before.
struct Place {
    // Goes into findings and picture file names, so it has to be unique: a second place of the
    // same name would overwrite the first one's pictures.
    const char* name;
    std::function<QWidget&(Walk&)> reach;
};

// Built once and shared by all languages, which works because the lambdas capture nothing and act
// on the walk they are given. A place added or moved changes the state that the later ones start
// from.
const std::vector<Place>& places()
{
    static const std::vector<Place> table = {
        {"home-start",
         [](Walk& w) -> QWidget& {
             w.rig.env().engine().start();
             return w.popover();
         }},
        {"stats-today",
         [](Walk& w) -> QWidget& {
             w.router.go(PopoverRoute::stats);
             return w.popover();
         }},
        {"stats-week", [](Walk& w) -> QWidget& { return w.statsRange(StatsRange::week); }},
        {"stats-month", [](Walk& w) -> QWidget& { return w.statsRange(StatsRange::month); }},
        {"home-tracking",
         [](Walk& w) -> QWidget& {
             w.router.go(PopoverRoute::home);
             w.run(1);
             // A second of level samples comes first, then level is saved as the calibration, and
             // two more seconds are measured against it.
             w.rig.env().calibration().save(HeadAttitude{0, 0, 0});
             w.run(2);
             // Load and trend are set by hand after the last run(), so no head sample comes
             // between them and the picture; publishLoad() then passes them on.
             w.rig.env().engine().neck().load = 0.8;
             // Rising: the forecast says when it overloads.
             w.rig.env().engine().neck().trend = 0.03;
             w.rig.env().engine().publishLoad(true);
             w.rig.env().breaks().setDue(true);
             return w.popover();
         }},
        {"player-countdown",
         [](Walk& w) -> QWidget& {
             // Takes back the due break set for the place before. There is no run() here, so the
             // countdown is walked before the wearer has sent any sample.
             w.rig.env().breaks().setDue(false);
             w.rig.env().exercises().start();
             w.router.go(PopoverRoute::player);
             return w.popover();
         }},
        {"player-centering",
         [](Walk& w) -> QWidget& {
             w.runUntil(Phase::centering);
             return w.popover();
         }},
        {"player-moving",
         [](Walk& w) -> QWidget& {
             w.runUntil(Phase::moving);
             return w.popover();
         }},
        {"player-holding",
         [](Walk& w) -> QWidget& {
             w.runUntil(Phase::holding);
             // Walks the hold a second in, not at its very start.
             w.run(1);
             return w.popover();
         }},
        {"player-done",
         [](Walk& w) -> QWidget& {
             w.runUntil(Phase::done);
             return w.popover();
         }},
        {"player-paused",
         [](Walk& w) -> QWidget& {
             w.rig.env().exerciseCoordinator()->session().value()->pause();
             return w.popover();
         }},
        {"player-waiting",
         [](Walk& w) -> QWidget& {
             // The session was left paused, so it is resumed and brought to a movement first; the
             // tracker is then lost in the middle of an exercise. Samples stop before the loss is
             // reported, or run() would go on sending them.
             w.rig.env().exerciseCoordinator()->session().value()->resume();
             w.runUntil(Phase::moving);
             w.wearing = false;
             w.rig.motion->reportDisconnected();
             w.runUntil(Phase::waitingForAirPods, 2);
             return w.popover();
         }},
        {"player-finished",
         [](Walk& w) -> QWidget& {
             w.rig.motion->reportConnected();
             w.wearing = true;
             w.run(1);
             // Skips ahead step by step rather than playing the whole session through. The bound
             // of eight ends the loop even if the finish is never reached.
             for (int i = 0; i < 8 && w.phase() != Phase::finished; ++i) {
                 w.rig.env().exerciseCoordinator()->session().value()->skip();
                 w.settle();
             }
             w.run(1);
             return w.popover();
         }},
        {"settings-general", [](Walk& w) -> QWidget& { return w.settings(SettingsTab::general); }},
        {"settings-posture", [](Walk& w) -> QWidget& { return w.settings(SettingsTab::posture); }},
        {"settings-veil", [](Walk& w) -> QWidget& { return w.settings(SettingsTab::veil); }},
        {"settings-exercises", [](Walk& w) -> QWidget& { return w.settings(SettingsTab::exercises); }},
        {"settings-permissions", [](Walk& w) -> QWidget& { return w.settings(SettingsTab::permissions); }},
        {"settings-about", [](Walk& w) -> QWidget& { return w.settings(SettingsTab::about); }},
        {"settings-quiet-chooser", [](Walk& w) -> QWidget& { return w.chooser(); }},
        // The head tracker gone: what the popover, the posture pane and onboarding say then.
        {"home-no-tracker",
         [](Walk& w) -> QWidget& {
             // The popover is closed here and built anew once the tracker is gone.
             w.closeSettings();
             w.wearing = false;
             w.rig.motion->reportDisconnected();
             w.run(1);
             w.router.go(PopoverRoute::home);
             return w.popover();
         }},
        {"settings-posture-no-tracker", [](Walk& w) -> QWidget& { return w.settings(SettingsTab::posture); }},
        {"onboarding-welcome",
         [](Walk& w) -> QWidget& {
             w.closeSettings();
             // Shows onboarding at its first step; each of the four places after this one advances
             // it by one, so they have to stay in the flow's order.
             w.onboarding();
             return w.onboardingWindow();
         }},
        {"onboarding-basics", [](Walk& w) -> QWidget& { return w.nextStep(); }},
        {"onboarding-permissions", [](Walk& w) -> QWidget& { return w.nextStep(); }},
        {"onboarding-calibrate", [](Walk& w) -> QWidget& { return w.nextStep(); }},
        {"onboarding-preferences", [](Walk& w) -> QWidget& { return w.nextStep(); }},
    };
    return table;
}

TEST(EveryView, TextsFitWidgetsStayInsideAndEverythingStandsOut)
{
    std::vector<std::string> findings;
    for (const char* language : languages) {
        // A new walk for each language, destroyed at the end of the round, so no window or service
        // carries over into the next language.
        Walk walk(language);
        for (const Place& place : places())
            walk.look(place.reach(walk), place.name);
        // Findings are copied out before the walk and its walker go, and reported only after the
        // last language, so one run lists them all.
        for (const std::string& finding : walk.walker().findings())
            findings.push_back(finding);
    }
    for (const std::string& finding : findings)
        ADD_FAILURE() << finding;
    EXPECT_TRUE(findings.empty()) << findings.size() << " findings";
}

} // namespace
} // namespace nulva
