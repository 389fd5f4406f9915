#pragma once

#include <functional>
#include <optional>

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "nudges/PopoverRoute.h"
#include "platform/combine/Combine.h"
#include "pages/HistoryRecentDays.h"

class QVariantAnimation;

namespace nulva {

class NulvaEnvironment;
class PopoverRouter;
class SettingsPresenting;

// The popover's content: 360 wide, as high as the page the router chooses, on the window
// colour. A new page slides in from the trailing edge when going deeper and from the
// leading edge when going back (a cross-fade with Reduce Motion).
class PopoverRootView final : public QWidget {
    Q_OBJECT

public:
    enum class Transition {
        none,
        slideFromTrailing,
        slideFromLeading,
        crossFade,
    };

    static constexpr int contentWidth = 360;
    static constexpr int playerHeight = 572;
    static constexpr int transitionMilliseconds = 220;

    PopoverRootView(PopoverRouter& router, NulvaEnvironment& environment, QWidget* parent = nullptr);
    // settings: what the home page's settings button opens (outlives the view); quit: the
    // program's orderly quit.
    PopoverRootView(PopoverRouter& router, NulvaEnvironment& environment, SettingsPresenting& settings,
                    std::function<void()> quit, QWidget* parent = nullptr);
    ~PopoverRootView() override;

    PopoverRootView(const PopoverRootView&) = delete;
    PopoverRootView& operator=(const PopoverRootView&) = delete;

    // What the home page's permissions button opens (Nulva's permissions settings); nothing
    // until set.
    void setOpenPermissionsSettings(std::function<void()> open);

    PopoverRoute shownRoute() const { return m_shownRoute; }
    QWidget* currentPage() const { return m_page; }
    // How the last page change was drawn; none for the first page and while unseen.
    Transition lastTransition() const { return m_lastTransition; }
    bool isTransitioning() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Overlay;

    void showRoute(PopoverRoute route);
    QWidget* makePage(PopoverRoute route);
    void followContentHeight();
    int contentHeight() const;
    void finishTransition();

    PopoverRouter& m_router;
    NulvaEnvironment& m_environment;
    SettingsPresenting& m_settings;
    std::function<void()> m_quit;
    HistoryRecentDays m_recentDays;
    std::function<void()> m_openPermissionsSettings;
    std::optional<PopoverRoute> m_hasShown;
    PopoverRoute m_shownRoute = PopoverRoute::home;
    QPointer<QWidget> m_page;
    Transition m_lastTransition = Transition::none;
    Overlay* m_overlay;
    QVariantAnimation* m_animation;
    platform::AnyCancellable m_routeSubscription;
};

} // namespace nulva
