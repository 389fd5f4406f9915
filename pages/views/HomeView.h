#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "exercises/RoutineBreakLength.h"
#include "platform/combine/Combine.h"
#include "platform/foundation/Lifetime.h"

class QMenu;
class QShortcut;

namespace nulva {

class BreakCard;
class BreakScheduling;
class Calibrator;
class HeadMirror;
class HistoryStore;
class MotionHub;
class NeckLoadCard;
class NulvaIconButton;
class PauseController;
class PopoverRouter;
class PostureEngine;
class PostureSettings;
class RevealBox;
class SettingsPresenting;
class StageCard;
class TodayStrip;

// What the home page works with; every service outlives the page.
struct HomeServices {
    PostureEngine& engine;
    Calibrator& calibrator;
    MotionHub& hub;
    PauseController& pause;
    BreakScheduling& breaks;
    HistoryStore& history;
    PostureSettings& settings;
    HeadMirror& mirror;
    PopoverRouter& router;
    SettingsPresenting& presenter;
    // The program's orderly quit.
    std::function<void()> quit;
};

// The popover's first page: the header with the brand, the quick actions (neck break, pause
// or resume, calibrate), settings and quit; then the status banner, the break card while a
// break is due, the stage card, the neck-load card while it has something to say, and the
// today strip that opens the statistics.
class HomeView final : public QWidget {
    Q_OBJECT

public:
    // banner: the popover's status banner, which the page takes over (may be null).
    HomeView(HomeServices services, QWidget* banner, QWidget* parent = nullptr);
    ~HomeView() override;

    QWidget* banner() const { return m_banner; }
    BreakCard* breakCard() const { return m_breakCard; }
    RevealBox* breakBox() const { return m_breakBox; }
    StageCard* stageCard() const { return m_stageCard; }
    NeckLoadCard* neckLoadCard() const { return m_neckLoadCard; }
    RevealBox* neckLoadBox() const { return m_neckLoadBox; }
    TodayStrip* todayStrip() const { return m_todayStrip; }
    NulvaIconButton* exercisesButton() const { return m_exercises; }
    NulvaIconButton* pauseButton() const { return m_pause; }
    NulvaIconButton* resumeButton() const { return m_resume; }
    NulvaIconButton* calibrateButton() const { return m_calibrate; }
    NulvaIconButton* settingsButton() const { return m_settings; }
    NulvaIconButton* quitButton() const { return m_quit; }
    QMenu* pauseMenu() const { return m_pauseMenu; }
    QShortcut* settingsShortcut() const { return m_settingsShortcut; }
    // The due dot on the exercises button (shown while a break is due).
    QWidget* dueDot() const;

    void openSettings();
    void startExercises();

private:
    class DueDot;

    QWidget* makeHeader();
    QWidget* makeActions(QWidget* parent);
    void followServices();
    void updateDue(bool due, bool animated);
    void updateNeckLoad(bool animated);
    void updatePause();
    void updateCalibrate();

    HomeServices m_services;
    RoutineBreakLength m_breakLength;
    QWidget* m_banner;
    BreakCard* m_breakCard = nullptr;
    RevealBox* m_breakBox = nullptr;
    StageCard* m_stageCard = nullptr;
    NeckLoadCard* m_neckLoadCard = nullptr;
    RevealBox* m_neckLoadBox = nullptr;
    TodayStrip* m_todayStrip = nullptr;
    NulvaIconButton* m_exercises = nullptr;
    NulvaIconButton* m_pause = nullptr;
    NulvaIconButton* m_resume = nullptr;
    NulvaIconButton* m_calibrate = nullptr;
    NulvaIconButton* m_settings = nullptr;
    NulvaIconButton* m_quit = nullptr;
    QMenu* m_pauseMenu = nullptr;
    QShortcut* m_settingsShortcut = nullptr;
    DueDot* m_dueDot = nullptr;
    bool m_following = false;
    std::vector<platform::AnyCancellable> m_subscriptions;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
