/*
 * Turns the current values of several services into an optional piece of content and shows it as a
 * card with an icon, texts, a progress bar and a button. Every publisher but Reduce Motion leads
 * to reevaluate(), which gathers fresh inputs, has the content computed from them and applies it
 * only if it differs. The button performs the action held in the current content. The icon's pulse
 * is decided separately, because it also depends on visibility and Reduce Motion.
 */
#include "app/views/popover/StatusBanner.h"

#include <QBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

#include "app/NulvaEnvironment.h"
#include "app/views/popover/BannerProgressBar.h"
#include "platform/foundation/RunLoop.h"
#include "posture/Calibrator.h"
#include "posture/MeetingMonitor.h"
#include "posture/MotionHub.h"
#include "posture/PauseController.h"
#include "posture/PostureEngine.h"
#include "ui/style/AccessibilityOptions.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/NulvaPrimaryButton.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {

namespace {

constexpr int padding = 12;
constexpr int iconSide = 34;
constexpr qreal symbolSize = 20;
constexpr qreal cornerRadius = 16;
constexpr int pulseMilliseconds = 1400;
constexpr double pulseLowest = 0.35;

} // namespace

// The symbol on its tinted circle; its opacity breathes while pulsing.
class StatusBanner::Icon final : public QWidget {
public:
    explicit Icon(QWidget* parent)
        : QWidget(parent)
        , m_pulse(new QVariantAnimation(this))
    {
        setFixedSize(iconSide, iconSide);
        setAccessibleName(QString());
        m_pulse->setDuration(pulseMilliseconds);
        m_pulse->setLoopCount(-1);
        m_pulse->setStartValue(1.0);
        // One loop goes from 1.0 down to 0.35 at 700 ms and back to 1.0 at 1400 ms. Start and end
        // are equal, so the endless repetition shows no jump.
        m_pulse->setKeyValueAt(0.5, pulseLowest);
        m_pulse->setEndValue(1.0);
        m_pulse->setEasingCurve(QEasingCurve::InOutSine);
        connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_opacity = value.toDouble();
            update();
        });
    }

    void setSymbol(std::string symbol, bool isWarning)
    {
        m_symbol = std::move(symbol);
        m_isWarning = isWarning;
        update();
    }

    void setPulsing(bool pulsing)
    {
        if (pulsing) {
            // updatePulse() asks for this after each evaluation; a pulse already under way goes on
            // from where it is.
            if (m_pulse->state() != QAbstractAnimation::Running)
                m_pulse->start();
            return;
        }
        m_pulse->stop();
        // A stopped animation leaves its last value behind, for instance 0.5, so full opacity is
        // restored by hand.
        m_opacity = 1.0;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(m_isWarning ? ThemeColor::noticeBorder : ThemeColor::greenBorder, this));
        const QRectF square(0, 0, iconSide, iconSide);
        painter.drawEllipse(square);
        // Set after the circle is drawn, so only the symbol fades and the circle stays steady.
        painter.setOpacity(m_opacity);
        Symbols::paint(painter, square, m_symbol, symbolSize,
                       Theme::color(m_isWarning ? ThemeColor::noticeText : ThemeColor::greenStrong, this));
    }

private:
    QVariantAnimation* m_pulse;
    std::string m_symbol;
    bool m_isWarning = false;
    double m_opacity = 1.0;
};

// m_buttonRow is declared before m_button, so the row exists when it becomes the button's parent.
StatusBanner::StatusBanner(NulvaEnvironment& environment, std::function<void()> openPermissionsSettings,
                           QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_openPermissionsSettings(std::move(openPermissionsSettings))
    , m_icon(new Icon(this))
    , m_title(new ThemedLabel(Theme::headlineFont(), ThemeColor::primaryText, this))
    , m_body(new ThemedLabel(Theme::captionFont(), ThemeColor::secondaryText, this))
    , m_progress(new BannerProgressBar(this))
    , m_buttonRow(new QWidget(this))
    , m_button(new NulvaPrimaryButton(QString(), m_buttonRow))
{
    setObjectName(QStringLiteral("popover.banner"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_title->setWordWrap(true);
    m_body->setWordWrap(true);
    m_progress->setObjectName(QStringLiteral("popover.learning.progress"));
    m_button->setObjectName(QStringLiteral("popover.fix"));
    // The action is looked up at the moment of the click, so one connection serves whatever
    // content is showing.
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_content)
            perform(m_content->action);
    });

    auto* buttonLayout = new QHBoxLayout(m_buttonRow);
    buttonLayout->setContentsMargins(0, 4, 0, 0);
    buttonLayout->setSpacing(0);
    buttonLayout->addWidget(m_button);
    buttonLayout->addStretch(1);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_title);
    column->addWidget(m_body);
    column->addWidget(m_progress);
    column->addWidget(m_buttonRow);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(12);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addLayout(column, 1);

    subscribe();
}

StatusBanner::~StatusBanner() = default;

void StatusBanner::subscribe()
{
    // Each publishes its current value at once: one evaluation after all of them.
    m_subscribing = true;
    // Ignores the published value, since inputs() reads all of them again. That lets one generic
    // lambda serve publishers of different types.
    auto changed = [this](const auto&) {
        if (!m_subscribing)
            reevaluate();
    };
    PostureEngine& engine = m_environment.engine();
    MotionHub& hub = m_environment.hub();
    m_subscriptions.push_back(engine.state().sink(changed));
    m_subscriptions.push_back(hub.authorization().sink(changed));
    m_subscriptions.push_back(hub.isRequestingAccess().sink(changed));
    m_subscriptions.push_back(m_environment.calibrator().status().sink(changed));
    m_subscriptions.push_back(m_environment.pause().pausedUntil().sink(changed));
    m_subscriptions.push_back(engine.learning().progress().sink(changed));
    m_subscriptions.push_back(m_environment.meeting().reason.sink(changed));
    // Reduce Motion affects the pulse but is not among the inputs, so the content need not be
    // computed again.
    m_subscriptions.push_back(AccessibilityOptions::shared().reduceMotion.sink([this](bool) {
        if (!m_subscribing)
            updatePulse();
    }));
    m_subscribing = false;
    reevaluate();
}

// Collects the values as they stand at the time of the call, including the clock, which is
// compared with nothing here. Calling it changes nothing.
StatusBannerInputs StatusBanner::inputs() const
{
    StatusBannerInputs inputs;
    PostureEngine& engine = m_environment.engine();
    MotionHub& hub = m_environment.hub();
    inputs.state = engine.state().value();
    inputs.authorization = hub.authorization().value();
    inputs.isRequestingAccess = hub.isRequestingAccess().value();
    inputs.calibrator = m_environment.calibrator().status().value().kind();
    inputs.learningProgress = engine.learning().progress().value();
    inputs.quietReason = m_environment.meeting().reason.value();
    inputs.pausedUntil = m_environment.pause().pausedUntil().value();
    inputs.now = platform::RunLoop::main().now();
    return inputs;
}

bool StatusBanner::isPulsing() const
{
    return m_pulsing;
}

void StatusBanner::reevaluate()
{
    apply(statusBannerContent(inputs()));
}

void StatusBanner::apply(const std::optional<StatusBannerContent>& content)
{
    // Equal content leaves the labels and the layout alone, which matters because publishers such
    // as the learning progress can fire without changing what is shown. The pulse is still
    // refreshed, as it depends on more than the content.
    if (content == m_content) {
        // A banner made with nothing to say must not show its empty card.
        if (!m_content)
            hide();
        updatePulse();
        return;
    }
    m_content = content;
    // Hiding is enough to give up the card's space, because layouts skip hidden widgets. The old
    // texts may stay, since they are set again before the next show.
    if (!m_content) {
        hide();
        updatePulse();
        return;
    }
    m_icon->setSymbol(m_content->symbol, m_content->isWarning);
    m_title->setText(QString::fromStdString(m_content->title));
    m_body->setText(QString::fromStdString(m_content->body));
    setAccessibleName(QString::fromStdString(m_content->title));
    setAccessibleDescription(QString::fromStdString(m_content->body));

    // Presence decides, not the amount: a progress of 0.0 shows an empty bar, while no progress
    // hides the bar.
    m_progress->setVisible(m_content->progress.has_value());
    if (m_content->progress)
        m_progress->setProgress(*m_content->progress);

    // The whole row is hidden rather than the button alone, so its 4 px top margin goes too. The
    // title is read only when there is a button.
    m_buttonRow->setVisible(m_content->hasButton());
    if (m_content->hasButton())
        m_button->setText(QString::fromStdString(*m_content->actionTitle));
    m_button->updateGeometry();

    // Without a parent, show() would open the banner as a window of its own.
    if (parentWidget())
        show();
    // Comes after show(), because the pulse runs only if the banner is visible by then.
    updatePulse();
    update();
}

void StatusBanner::updatePulse()
{
    // m_pulsing records whether the state calls for a pulse, while the animation also needs the
    // banner to be visible. isPulsing() can therefore be true for a hidden banner whose icon
    // stands still.
    m_pulsing = m_content && m_environment.engine().state().value() == PostureState::notConnected &&
                !AccessibilityOptions::shared().reduceMotion.value();
    // Nothing ticks while nobody sees it.
    m_icon->setPulsing(m_pulsing && isVisible());
}

// Only passes the request on and leaves the banner as it is; the content changes when a subscribed
// service publishes.
void StatusBanner::perform(StatusBannerAction action)
{
    switch (action) {
    case StatusBannerAction::none:
        return;
    case StatusBannerAction::openSettings:
        if (m_openPermissionsSettings)
            m_openPermissionsSettings();
        return;
    case StatusBannerAction::requestAccess:
        m_environment.hub().requestAccess();
        return;
    case StatusBannerAction::calibrate:
        m_environment.calibrator().start();
        return;
    case StatusBannerAction::resume:
        m_environment.pause().resume();
        return;
    }
}

void StatusBanner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The content may have been applied while an ancestor was hidden, when isVisible() was false;
    // the pulse that was held back starts here.
    updatePulse();
}

void StatusBanner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Stops only the animation. m_pulsing keeps its value, and showEvent() works it out again when
    // the banner returns.
    m_icon->setPulsing(false);
}

void StatusBanner::paintEvent(QPaintEvent*)
{
    // Colours depend on the content, so without any there is no card to draw.
    if (!m_content)
        return;
    QPainter painter(this);
    const bool warning = m_content->isWarning;
    ContinuousCorners::paint(painter, QRectF(rect()), cornerRadius,
                             Theme::color(warning ? ThemeColor::noticeBackground : ThemeColor::greenSoft, this),
                             Theme::color(warning ? ThemeColor::noticeBorder : ThemeColor::greenBorder, this));
}

} // namespace nulva
