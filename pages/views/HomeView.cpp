/*
 * Builds the popover's home page and keeps it in step with the services. The constructor lays out
 * the header and the cards first and calls followServices() last, since the subscriptions made
 * there drive widgets that must already exist. From then on published changes arrive in the update
 * methods, which reveal cards, swap or enable buttons and mostly read the current values back from
 * the services. Clicks go the other way, straight to the pause controller, the calibrator, the
 * router or the settings presenter, and any visible result returns through the subscriptions or a
 * change of route.
 */
#include "pages/views/HomeView.h"

#include <cmath>

#include <QBoxLayout>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QSvgRenderer>

#include "exercises/HeadMirror.h"
#include "nudges/BreakScheduling.h"
#include "nudges/PopoverRouter.h"
#include "nudges/views/BreakCard.h"
#include "platform/foundation/Bundle.h"
#include "posture/Calibrator.h"
#include "posture/HistoryStore.h"
#include "posture/MotionHub.h"
#include "posture/PauseController.h"
#include "posture/PostureEngine.h"
#include "posture/PostureSettings.h"
#include "pages/HomeModel.h"
#include "pages/SettingsPresenting.h"
#include "pages/views/FadingWidget.h"
#include "pages/views/NeckLoadCard.h"
#include "pages/views/PageStyle.h"
#include "pages/views/RevealBox.h"
#include "pages/views/ShapeView.h"
#include "pages/views/StageCard.h"
#include "pages/views/TodayStrip.h"
#include "ui/theme/NulvaDivider.h"
#include "ui/theme/NulvaIconButton.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {

namespace {

constexpr qreal symbolSize = 15;
constexpr int separatorHeight = 18;
constexpr int actionsPadding = 2;
constexpr qreal dotSide = 7;
constexpr qreal dotRing = 1.5;
// Gap between the due dot and the top and right edges of its button.
constexpr int dotInset = 2;

// The brand mark, fitted to its height. The drawing gives only its shape: it is inked in the
// accent of the window's appearance, so that it stands out on the dark header as on the light.
class BrandGlyph final : public QWidget {
public:
    explicit BrandGlyph(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("popover.brandGlyph"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        if (const auto path = platform::Bundle::main().resourcePath("BrandGlyph.svg"))
            m_renderer.load(QString::fromStdString(path->string()));
        // A drawing that is missing or fails to load counts as 1 by 1, so the header keeps a
        // square place for it and paintEvent() leaves that empty.
        const QSizeF size = m_renderer.isValid() ? QSizeF(m_renderer.defaultSize()) : QSizeF(1, 1);
        const int height = HomeModel::glyphHeight;
        // The width follows the drawing's proportions: 30 by 20 becomes one and a half times
        // glyphHeight wide. The lower bound of 1 keeps a drawing of no height from dividing by
        // zero.
        setFixedSize(int(std::lround(height * size.width() / std::max(size.height(), 1.0))), height);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_renderer.isValid())
            return;
        const qreal ratio = devicePixelRatioF();
        // Sized in device pixels to stay sharp: at a ratio of 2, a 20 by 20 widget gets a 40 by 40
        // image. Setting the same ratio on the image lets the painting below use widget
        // coordinates.
        QImage shape(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        shape.setDevicePixelRatio(ratio);
        shape.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the image is drawn to the widget.
            QPainter ink(&shape);
            ink.setRenderHint(QPainter::Antialiasing);
            m_renderer.render(&ink, QRectF(rect()));
            // SourceIn keeps the alpha already drawn and replaces the colour, so the fill lands
            // only where the drawing has ink, with its soft edges intact.
            ink.setCompositionMode(QPainter::CompositionMode_SourceIn);
            ink.fillRect(rect(), Theme::color(ThemeColor::accent, this));
        }
        QPainter painter(this);
        painter.drawImage(QPointF(0, 0), shape);
    }

private:
    QSvgRenderer m_renderer;
};

// The header bar: 52 high, its divider along the bottom edge.
class HeaderBar final : public QWidget {
public:
    explicit HeaderBar(QWidget* parent)
        : QWidget(parent)
        , m_divider(new NulvaDivider(this))
    {
        setObjectName(QStringLiteral("popover.header"));
        setFixedHeight(HomeModel::headerHeight);
        m_divider->setIncreasedContrast(PageStyle::increasedContrast());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_divider->setGeometry(0, height() - 1, width(), 1);
        // The divider is created before the header's other children, which would otherwise be
        // stacked above it.
        m_divider->raise();
    }

private:
    NulvaDivider* m_divider;
};

// The help key supplies both the tooltip and the accessible name, so the two cannot differ. The
// identifier is only the object name and is not localized.
NulvaIconButton* iconButton(const char* symbol, ThemeColor tint, ThemeColor hoverTint, const char* help,
                            const char* identifier, QWidget* parent)
{
    auto* button = new NulvaIconButton(symbol, HomeModel::iconSide, symbolSize, tint, hoverTint, parent);
    button->setObjectName(QString::fromLatin1(identifier));
    button->setToolTip(PageStyle::localized(help));
    button->setAccessibleName(button->toolTip());
    return button;
}

} // namespace

// The accent dot on the exercises button while a break is due; it grows in and fades.
class HomeView::DueDot final : public FadingWidget {
public:
    explicit DueDot(QWidget* parent)
        : FadingWidget(0, parent)
    {
        setObjectName(QStringLiteral("popover.exercises.due"));
        setFixedSize(int(dotSide), int(dotSide));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The spring may pass 1, and the dot grows with it up to one and a half times its size,
        // while the opacity below stops at 1.
        const double shown = std::clamp(presence(), 0.0, 1.5);
        if (shown <= 0.0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(std::min(shown, 1.0));
        // With the origin at the centre, the scale makes the dot grow from its middle rather than
        // from a corner.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(shown, shown);
        const QRectF dot(-dotSide / 2, -dotSide / 2, dotSide, dotSide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(ThemeColor::accent, this));
        painter.drawEllipse(dot);
        painter.setPen(QPen(Theme::color(ThemeColor::surface, this), dotRing));
        painter.setBrush(Qt::NoBrush);
        // A pen straddles its path, so the ring is moved in by half its width: 0.75 on each side
        // keeps the 1.5 stroke within the 7 wide dot.
        painter.drawEllipse(dot.adjusted(dotRing / 2, dotRing / 2, -dotRing / 2, -dotRing / 2));
    }
};

HomeView::HomeView(HomeServices services, QWidget* banner, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_banner(banner)
{
    setObjectName(QStringLiteral("popover.page.home"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(makeHeader());

    auto* content = new QVBoxLayout;
    content->setContentsMargins(16, 12, 16, 16);
    content->setSpacing(HomeModel::contentSpacing);
    if (m_banner) {
        // The page becomes the banner's parent and so deletes it; whoever passed it in must not.
        m_banner->setParent(this);
        content->addWidget(m_banner);
    }
    m_breakCard = new BreakCard(m_services.breaks, m_services.engine.load(), m_services.router, m_breakLength);
    m_breakBox = new RevealBox(m_breakCard, RevealBox::Entrance::moveFromTop, this);
    content->addWidget(m_breakBox);
    m_stageCard = new StageCard({m_services.engine, m_services.calibrator, m_services.settings, m_services.mirror,
                                 m_services.pause},
                                this);
    content->addWidget(m_stageCard);
    m_neckLoadCard = new NeckLoadCard(m_services.engine);
    m_neckLoadBox = new RevealBox(m_neckLoadCard, RevealBox::Entrance::fade, this);
    content->addWidget(m_neckLoadBox);
    m_todayStrip = new TodayStrip(m_services.history, m_services.router, this);
    content->addWidget(m_todayStrip);
    page->addLayout(content);

    m_settingsShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    // Works wherever the focus is within the page's window, as long as that window is active.
    m_settingsShortcut->setContext(Qt::WindowShortcut);
    connect(m_settingsShortcut, &QShortcut::activated, this, [this] { openSettings(); });

    // Must stay last: the update methods use the boxes, buttons and dot made above without null
    // checks.
    followServices();
}

HomeView::~HomeView()
{
    // Each subscription's action is wrapped in this lifetime. It ends before the subscriptions are
    // dropped, and both happen before the QWidget destructor deletes the children that those
    // actions touch.
    m_lifetime.end();
    m_subscriptions.clear();
}

QWidget* HomeView::makeHeader()
{
    auto* header = new HeaderBar(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(8);
    row->addWidget(new BrandGlyph(header), 0, Qt::AlignVCenter);
    auto* name = new ThemedLabel(Theme::headlineFont(), ThemeColor::primaryText, header);
    name->setObjectName(QStringLiteral("popover.brand"));
    name->setText(QStringLiteral("Nulva"));
    row->addWidget(name, 0, Qt::AlignVCenter);
    // The stretch takes up the spare width, which keeps the brand at the left and the buttons at
    // the right.
    row->addStretch(1);
    row->addWidget(makeActions(header), 0, Qt::AlignVCenter);
    row->addSpacing(2);
    auto* separator = new ShapeView(0, ThemeColor::hairline, std::nullopt, header);
    separator->setFixedSize(1, separatorHeight);
    row->addWidget(separator, 0, Qt::AlignVCenter);
    row->addSpacing(2);
    m_settings = iconButton("gearshape", ThemeColor::secondaryText, ThemeColor::primaryText, "footer.settings",
                            "popover.settings", header);
    connect(m_settings, &QAbstractButton::clicked, this, [this] { openSettings(); });
    row->addWidget(m_settings, 0, Qt::AlignVCenter);
    m_quit = iconButton("power", ThemeColor::secondaryText, ThemeColor::dangerText, "footer.quit", "popover.quit",
                        header);
    connect(m_quit, &QAbstractButton::clicked, this, [this] {
        // The function may be empty, and calling an empty std::function throws.
        if (m_services.quit)
            m_services.quit();
    });
    row->addWidget(m_quit, 0, Qt::AlignVCenter);
    return header;
}

QWidget* HomeView::makeActions(QWidget* parent)
{
    auto* capsule = new ShapeView(ShapeView::capsule, ThemeColor::surface, ThemeColor::hairline, parent);
    capsule->setObjectName(QStringLiteral("popover.actions"));
    auto* row = new QHBoxLayout(capsule);
    row->setContentsMargins(actionsPadding, actionsPadding, actionsPadding, actionsPadding);
    row->setSpacing(0);

    m_exercises = iconButton("figure.cooldown", ThemeColor::accent, ThemeColor::accent, "quickMenu.break",
                             "popover.exercises", capsule);
    connect(m_exercises, &QAbstractButton::clicked, this, [this] { startExercises(); });
    row->addWidget(m_exercises);
    // A child of the button but in no layout, so it is placed by hand at the top right: with a
    // side of 28, x is 28 - 7 - 2 = 19 and y is 2. It lets mouse events through, so the button
    // stays clickable under it.
    m_dueDot = new DueDot(m_exercises);
    m_dueDot->move(HomeModel::iconSide - int(dotSide) - dotInset, dotInset);

    m_pause = iconButton("pause.circle", ThemeColor::secondaryText, ThemeColor::primaryText, "footer.pause",
                         "popover.pause", capsule);
    m_pauseMenu = new QMenu(m_pause);
    m_pauseMenu->setObjectName(QStringLiteral("popover.pause.menu"));
    // The entries come from the enumeration itself, so a new duration appears here without a
    // change, provided that title() and rawValue() cover it.
    for (const PauseController::Duration duration : allCases<PauseController::Duration>()) {
        QAction* action = m_pauseMenu->addAction(QString::fromStdString(title(duration)));
        action->setObjectName(QStringLiteral("popover.pause.") + QString::fromLatin1(rawValue(duration).data()));
        connect(action, &QAction::triggered, this, [this, duration] { m_services.pause.pause(duration); });
    }
    // popup() returns at once, unlike exec(), so no nested event loop runs inside the click. The
    // menu opens at the button's lower left corner, in screen coordinates.
    connect(m_pause, &QAbstractButton::clicked, this,
            [this] { m_pauseMenu->popup(m_pause->mapToGlobal(QPoint(0, m_pause->height()))); });
    row->addWidget(m_pause);
    // Pause and resume both sit in the row, and updatePause() shows one of them at a time. A
    // hidden widget takes no room in the layout, so they appear to share one place.
    m_resume = iconButton("play.circle.fill", ThemeColor::accent, ThemeColor::accent, "popover.resume",
                          "popover.resume", capsule);
    connect(m_resume, &QAbstractButton::clicked, this, [this] { m_services.pause.resume(); });
    row->addWidget(m_resume);

    m_calibrate = iconButton("scope", ThemeColor::secondaryText, ThemeColor::primaryText, "action.calibrate.help",
                             "popover.recalibrate", capsule);
    connect(m_calibrate, &QAbstractButton::clicked, this, [this] { m_services.calibrator.start(); });
    row->addWidget(m_calibrate);
    return capsule;
}

void HomeView::followServices()
{
    // Marks values that are delivered while subscribing. They describe the state the page opens
    // with and are applied without animation; changes after the flag is cleared are animated.
    m_following = true;
    auto whileAlive = [this](auto action) { return m_lifetime.whileAlive(std::move(action)); };
    m_subscriptions.push_back(
        m_services.breaks.isDue().sink(whileAlive([this](bool due) { updateDue(due, !m_following); })));
    // One action serves both publishers, because the card depends on the state and the load
    // together. It ignores the delivered value and lets updateNeckLoad() read both from the
    // engine.
    auto neckLoad = whileAlive([this](const auto&) { updateNeckLoad(!m_following); });
    m_subscriptions.push_back(m_services.engine.state().sink(neckLoad));
    m_subscriptions.push_back(m_services.engine.load().sink(neckLoad));
    m_subscriptions.push_back(
        m_services.pause.pausedUntil().sink(whileAlive([this](const auto&) { updatePause(); })));
    // Shared in the same way: either the authorization or the calibration status can change
    // whether the button is enabled.
    auto calibrate = whileAlive([this](const auto&) { updateCalibrate(); });
    m_subscriptions.push_back(m_services.hub.authorization().sink(calibrate));
    m_subscriptions.push_back(m_services.calibrator.status().sink(calibrate));
    m_following = false;
}

// The break card and the dot on the exercises button follow the same flag, so they come and go
// together.
void HomeView::updateDue(bool due, bool animated)
{
    m_breakBox->setRevealed(due, animated);
    m_dueDot->setWanted(due, animated);
}

void HomeView::updateNeckLoad(bool animated)
{
    const PostureEngine& engine = m_services.engine;
    m_neckLoadBox->setRevealed(HomeModel::showsNeckLoad(engine.state().value(), engine.load().value()), animated);
}

void HomeView::updatePause()
{
    const bool paused = m_services.pause.isPaused();
    m_resume->setVisible(paused);
    m_pause->setVisible(!paused);
    // The pause can begin while the menu is open; its button has just been hidden, so the menu
    // must not stay behind.
    if (paused)
        m_pauseMenu->hide();
}

// Takes no account of which publisher called it: both values are read anew, so the order of the
// calls does not matter.
void HomeView::updateCalibrate()
{
    m_calibrate->setEnabled(
        HomeModel::canCalibrate(m_services.hub.authorization().value(), m_services.calibrator.status().value()));
}

void HomeView::openSettings()
{
    // Closing the popover may take this page with it.
    SettingsPresenting& presenter = m_services.presenter;
    if (const auto& close = m_services.router.onClose())
        close();
    // Runs after the close, so nothing from here on may use a member of the page.
    presenter.show(SettingsTab::general);
}

void HomeView::startExercises()
{
    PopoverRouter& router = m_services.router;
    // Started before the route changes, so the popover turns to the player with the exercises
    // already begun.
    router.exercises().start();
    router.go(PopoverRoute::player);
}

// Defined here because DueDot is only declared in the header, and the conversion to QWidget needs
// the complete class.
QWidget* HomeView::dueDot() const
{
    return m_dueDot;
}

} // namespace nulva
