/*
 * Shows one page at a time for the router's current route and sizes itself to that page. Each
 * route change builds a new page, hides the old one and leaves its deletion to the event loop.
 * When a page was already on show, pictures of both pages are taken and an overlay animates them
 * above the new page, which is already live underneath. Later layout requests from the page come
 * back through an event filter and adjust the height.
 */
#include "app/views/popover/PopoverRootView.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QVariantAnimation>

#include "app/AppLog.h"
#include "app/NulvaEnvironment.h"
#include "app/views/popover/StatusBanner.h"
#include "exercises/views/ExercisePlayerView.h"
#include "nudges/PopoverRouter.h"
#include "pages/SettingsPresenting.h"
#include "pages/views/HomeView.h"
#include "pages/views/StatsView.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/Theme.h"

namespace nulva {

// contentHeight() answers playerHeight for the player without asking the page, so these sizes have
// to agree or the player would be cut off or leave a gap.
static_assert(ExercisePlayerView::width == PopoverRootView::contentWidth
              && ExercisePlayerView::height == PopoverRootView::playerHeight);

namespace {

// Where settings go when nobody presents them (a popover on its own, in tests).
class NoSettings final : public SettingsPresenting {
public:
    bool hasWindow() const override { return false; }
    void closeWindow() override {}
    void show(SettingsTab) override {}
};

SettingsPresenting& noSettings()
{
    // A function-local static, because the view keeps only a reference and the object has to
    // outlive it.
    static NoSettings none;
    return none;
}

// The page as drawn on the window colour (its own background would be the toolkit's).
QPixmap snapshot(QWidget* page)
{
    // The picture is made in device pixels and tagged with the ratio: a 360 x 572 page at ratio 2
    // gives 720 x 1144 pixels, still drawn as 360 x 572.
    const qreal ratio = page->devicePixelRatioF();
    QPixmap picture(page->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Theme::color(ThemeColor::background, page));
    // DrawChildren without DrawWindowBackground leaves the fill above in place behind the page's
    // contents.
    page->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

} // namespace

// Draws the page change over the live new page: the old page's picture leaving and the new
// one's arriving, both fading.
class PopoverRootView::Overlay final : public QWidget {
public:
    explicit Overlay(QWidget* parent)
        : QWidget(parent)
    {
        hide();
    }

    // Covers the whole parent, so the parent must already have the new page's height. Raising is
    // needed each time, since the new page is created after the overlay and would otherwise be
    // stacked above it.
    void begin(Transition transition, QPixmap from, QPixmap to)
    {
        m_transition = transition;
        m_from = std::move(from);
        m_to = std::move(to);
        m_progress = 0;
        setGeometry(parentWidget()->rect());
        raise();
        QWidget::show();
        update();
    }

    void setProgress(double progress)
    {
        m_progress = progress;
        update();
    }

    void end()
    {
        hide();
        // Drops the pictures, so no page-sized pixmaps are held between transitions.
        m_from = QPixmap();
        m_to = QPixmap();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::color(ThemeColor::background, this));
        // The two pictures move side by side. At width 360 and progress 0.25 the shift is 90:
        // going forward, the old page is at -90 and the new one at 270; going back, they are at 90
        // and -270. A cross-fade leaves both at 0.
        const double shift = width() * m_progress;
        double fromX = 0;
        double toX = 0;
        switch (m_transition) {
        case Transition::slideFromTrailing:
            fromX = -shift;
            toX = width() - shift;
            break;
        case Transition::slideFromLeading:
            fromX = shift;
            toX = -width() + shift;
            break;
        case Transition::crossFade:
        case Transition::none:
            break;
        }
        // The opacities are complementary: at progress 0.25 the old picture is drawn at 0.75 and
        // the new one at 0.25.
        painter.setOpacity(1.0 - m_progress);
        painter.drawPixmap(QPointF(fromX, 0), m_from);
        painter.setOpacity(m_progress);
        painter.drawPixmap(QPointF(toX, 0), m_to);
    }

private:
    Transition m_transition = Transition::none;
    QPixmap m_from;
    QPixmap m_to;
    double m_progress = 0;
};

PopoverRootView::PopoverRootView(PopoverRouter& router, NulvaEnvironment& environment, QWidget* parent)
    : PopoverRootView(router, environment, noSettings(), {}, parent)
{
}

PopoverRootView::PopoverRootView(PopoverRouter& router, NulvaEnvironment& environment, SettingsPresenting& settings,
                                 std::function<void()> quit, QWidget* parent)
    : QWidget(parent)
    , m_router(router)
    , m_environment(environment)
    , m_settings(settings)
    , m_quit(std::move(quit))
    , m_recentDays(environment.history())
    , m_overlay(new Overlay(this))
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("popover.root"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_animation->setObjectName(QStringLiteral("popover.transition"));
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_overlay->setProgress(value.toDouble());
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] { m_overlay->end(); });

    // Subscribed last, because showRoute() uses the overlay and the animation and may be called as
    // soon as the sink is attached.
    m_routeSubscription = m_router.route().sink([this](PopoverRoute route) { showRoute(route); });
}

PopoverRootView::~PopoverRootView()
{
    // Cancelled first, so that no route change can start building a page while the view is being
    // torn down.
    m_routeSubscription.cancel();
    m_animation->stop();
}

void PopoverRootView::setOpenPermissionsSettings(std::function<void()> open)
{
    m_openPermissionsSettings = std::move(open);
}

bool PopoverRootView::isTransitioning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QWidget* PopoverRootView::makePage(PopoverRoute route)
{
    QWidget* page = nullptr;
    switch (route) {
    case PopoverRoute::home: {
        NulvaEnvironment& env = m_environment;
        // Read when pressed: the pages live inside this view.
        auto* banner = new StatusBanner(env, [this] {
            if (m_openPermissionsSettings)
                m_openPermissionsSettings();
        });
        page = new HomeView({env.engine(), env.calibrator(), env.hub(), env.pause(), env.breaks(), env.history(),
                             env.settings(), env.mirror(), m_router, m_settings,
                             [this] {
                                 if (m_quit)
                                     m_quit();
                             }},
                            banner, this);
        break;
    }
    case PopoverRoute::stats:
        // The range is read once, when the page is made. m_recentDays belongs to this view and so
        // outlasts the single stats pages that use it.
        page = new StatsView(m_router, m_environment.history(), m_recentDays, m_router.statsRange().value(), this);
        break;
    case PopoverRoute::player:
        page = new ExercisePlayerView(m_environment.exerciseCoordinator(), m_router, this);
        break;
    }
    // Lets eventFilter() see the page's layout requests; this view has no layout of its own that
    // would react to them.
    page->installEventFilter(this);
    return page;
}

void PopoverRootView::showRoute(PopoverRoute route)
{
    // A repeated route keeps the current page and its state. m_page is a QPointer, so a page
    // destroyed elsewhere reads as null and is built again.
    if (m_hasShown && route == m_shownRoute && m_page)
        return;
    // A change in the middle of a transition ends that one at once; the next starts from the
    // current page in its final place, not from the half-moved pictures.
    finishTransition();

    // The first page, and changes made while the view is not visible, appear without a transition.
    const bool animate = m_hasShown.has_value() && m_page && isVisible();
    Transition transition = Transition::none;
    if (animate) {
        if (AccessibilityOptions::shared().reduceMotion.value())
            transition = Transition::crossFade;
        else
            transition = m_router.isForward() ? Transition::slideFromTrailing : Transition::slideFromLeading;
    }

    QPixmap from;
    const QPointer<QWidget> old = m_page;
    if (old) {
        if (animate)
            from = snapshot(old);
        // The old page may be the sender of the change (its back button): it goes once
        // control is back in the event loop.
        old->removeEventFilter(this);
        old->hide();
        old->deleteLater();
    }

    m_hasShown = route;
    m_shownRoute = route;
    m_page = makePage(route);
    appLogger().debug("popover shows " + m_page->objectName().toStdString());
    // The view takes its new size before the overlay copies its rectangle and before the new page
    // is pictured.
    followContentHeight();
    m_page->show();
    m_lastTransition = transition;

    if (!animate)
        return;
    // Layouts normally settle in a later event; activating this one now puts the children in place
    // before the picture is taken.
    if (QLayout* layout = m_page->layout())
        layout->activate();
    m_overlay->begin(transition, from, snapshot(m_page));
    // With Reduce Motion the cross-fade lasts 1 ms, so the page changes practically at once.
    m_animation->setDuration(AccessibilityOptions::shared().reduceMotion.value() ? 1 : transitionMilliseconds);
    m_animation->start();
}

void PopoverRootView::finishTransition()
{
    if (m_animation->state() == QAbstractAnimation::Running)
        m_animation->stop();
    // Stopping an animation midway does not emit finished, so the overlay is ended explicitly.
    // With nothing running this is harmless.
    m_overlay->end();
}

// The player has a fixed height. Other pages are asked for their height at the fixed width if they
// wrap, and for their size hint otherwise.
int PopoverRootView::contentHeight() const
{
    if (!m_page)
        return 0;
    if (m_shownRoute == PopoverRoute::player)
        return playerHeight;
    if (m_page->hasHeightForWidth())
        return m_page->heightForWidth(contentWidth);
    return m_page->sizeHint().height();
}

void PopoverRootView::followContentHeight()
{
    // At least 1, since there may be no page (0) and a widget without a layout hints at -1.
    const int height = qMax(1, contentHeight());
    if (size() != QSize(contentWidth, height))
        setFixedSize(contentWidth, height);
    if (m_page)
        m_page->setGeometry(0, 0, contentWidth, height);
    updateGeometry();
}

QSize PopoverRootView::sizeHint() const
{
    return {contentWidth, qMax(1, contentHeight())};
}

QSize PopoverRootView::minimumSizeHint() const
{
    return sizeHint();
}

// Only the current page counts, so a replaced page awaiting deletion cannot change the height. The
// event is passed on, not swallowed.
bool PopoverRootView::eventFilter(QObject* watched, QEvent* event)
{
    // The page's content changed its size (the banner came or went).
    if (watched == m_page && event->type() == QEvent::LayoutRequest)
        followContentHeight();
    return QWidget::eventFilter(watched, event);
}

void PopoverRootView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // WA_OpaquePaintEvent promises that every pixel is painted here, so the whole rectangle has to
    // be filled.
    painter.fillRect(rect(), Theme::color(ThemeColor::background, this));
}

} // namespace nulva
