/*
 * Runs the first calibration from three widgets: a row describing the headphones, a countdown
 * badge and the step that joins them to a live head. The button merely starts the countdown, which
 * in turn has one callback to start the calibrator and one to cancel it. The services report back
 * through follow(), and those reports run refresh(), refreshHead() or both. These read the current
 * values afresh and leave the choice of texts and states to functions such as
 * calibrateStatusLine() and calibrateButton().
 */
#include "windows/views/CalibrateStep.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "exercises/HeadStage.h"
#include "exercises/views/HeadStageView.h"
#include "posture/CalibrationStore.h"
#include "posture/Calibrator.h"
#include "posture/HeadphoneRoute.h"
#include "posture/MotionHub.h"
#include "pages/views/CalibrationFeedback.h"
#include "pages/views/SymbolView.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/NulvaCard.h"
#include "ui/theme/NulvaPrimaryButton.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"
#include "ui/theme/ThemedLabel.h"
#include "windows/OnboardingPages.h"
#include "windows/PostureControls.h"
#include "windows/views/ActivitySpinner.h"
#include "windows/views/Bindings.h"
#include "windows/views/Localized.h"
#include "windows/views/OnboardingSteps.h"
#include "windows/views/FramedSymbol.h"

namespace nulva {

namespace {

constexpr int calibrateContentWidth = 460;

// A framed symbol whose colour follows a state.
SymbolView* headphoneSymbol(const char* symbol, qreal size, ThemeColor role, QSize frame)
{
    // framedSymbol() has to return a SymbolView here: the cast gives null for any other type, and
    // HeadphoneRow calls setRole() and setVisible() on the result.
    return qobject_cast<SymbolView*>(framedSymbol(symbol, size, role, frame));
}

HeadStage liveHeadStage(double pitch, bool connected)
{
    // The connection decides both the tint and the fading, so a head without headphones looks idle
    // at whatever pitch it is given.
    HeadStage stage = profileStage(pitch, connected ? HeadTint::upright : HeadTint::idle);
    stage.isFaded = !connected;
    stage.smoothing = 0.08;
    return stage;
}

} // namespace

HeadphoneRow::HeadphoneRow(const WindowServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_symbol(headphoneSymbol("airpods.gen3", 18, ThemeColor::tertiaryText, QSize(20, 24)))
    , m_name(new ThemedLabel(Theme::labelFont(), ThemeColor::primaryText))
    , m_detail(new ThemedLabel(Theme::captionFont(), ThemeColor::secondaryText))
    , m_spinner(new ActivitySpinner)
    , m_check(headphoneSymbol("checkmark.circle.fill", 16, ThemeColor::accent, QSize(18, 18)))
{
    ThemeGround::set(this, ThemeColor::surface);
    setObjectName(QStringLiteral("onboarding.airpods"));
    // Equal maximum and minimum fix the width, while the height still follows the texts.
    setMaximumWidth(calibrateContentWidth);
    setMinimumWidth(calibrateContentWidth);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(m_symbol);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_name);
    texts->addWidget(m_detail);
    layout->addLayout(texts, 1);
    layout->addWidget(m_spinner);
    layout->addWidget(m_check);

    // The subscriptions come after the layout, because refresh() runs at once and may show the
    // spinner, which needs its parent by then.
    follow(this, services.hub.isConnected(), [this](bool) { refresh(); });
    follow(this, services.route.outputName, [this](const auto&) { refresh(); });
    // refresh() does not use this flag itself; its change is a cue to read hub.users() again.
    follow(this, services.hub.isRequestingAccess(), [this](bool) { refresh(); });
    // The model takes its hold a turn after the authorization: the row looks again after it.
    keepWhileAlive(this, services.hub.authorization().publisher().receiveOnMain().sink(
                             [this](MotionAuthorization) { refresh(); }));
}

void HeadphoneRow::refresh()
{
    const bool connected = m_services.hub.isConnected().value();
    const HeadphoneRowContent row = headphoneRow(connected, m_services.hub.users(), m_services.route.outputName.value());
    m_symbol->setRole(connected ? ThemeColor::accent : ThemeColor::tertiaryText);
    m_name->setText(QString::fromStdString(row.name));
    m_detail->setText(QString::fromStdString(row.detail));
    // trailing holds a single value, so the spinner and the check mark are never shown together.
    m_spinner->setVisible(row.trailing == HeadphoneRowContent::Trailing::spinner);
    m_check->setVisible(row.trailing == HeadphoneRowContent::Trailing::check);
    // One element for assistive technologies: both lines.
    setAccessibleName(m_name->text() + QStringLiteral(", ") + m_detail->text());
}

void HeadphoneRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen of width 1 is centred on its path, so the half-pixel inset puts the border exactly on
    // the outermost pixels: 0.5 to 459.5 in a row 460 wide.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = ContinuousCorners::path(box, NulvaCard::cornerRadius);
    painter.fillPath(path, Theme::color(ThemeColor::surface, this));
    painter.setPen(QPen(Theme::color(ThemeColor::border, this), 1));
    painter.drawPath(path);
}

CountdownBadge::CountdownBadge(QWidget* parent)
    : QWidget(parent)
    , m_scale(this, 0, [this] { update(); })
{
    setObjectName(QStringLiteral("onboarding.countdown"));
    // The badge covers the whole head, so mouse events have to pass through to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CountdownBadge::setNumber(std::optional<int> number)
{
    // A repeated number must not restart the animation that is already bringing it in.
    if (number == m_number)
        return;
    m_number = number;
    setAccessibleName(number ? QString::number(*number) : QString());
    if (number) {
        // Each number comes in afresh from a point.
        m_drawn = *number;
        // Below the 0.001 at which paintEvent() starts to draw, so the old size does not flash up
        // with the new number.
        m_scale.set(0.00001);
        m_scale.springTo(1, AnimatedValue::Spring::quick);
    } else {
        // m_drawn is left alone here: after 1, m_number is empty at once while the 1 is still
        // painted as it shrinks.
        m_scale.animateTo(0, 200);
    }
}

void CountdownBadge::paintEvent(QPaintEvent*)
{
    const double scale = m_scale.value();
    if (scale <= 0.001)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Opacity stops at 1 even if the scale goes beyond it; at 0.5 the badge is half its size and
    // half opaque.
    painter.setOpacity(std::min(1.0, scale));
    const QString text = QString::number(m_drawn);
    const QFontMetricsF metrics(Theme::displayFont());
    // The diameter follows the longer side of the text plus 32. A digit 30 wide in a font 48 high
    // gives 80, and a narrower digit gives the same, so the badge keeps its size through the
    // countdown.
    const double side = std::max(metrics.horizontalAdvance(text), metrics.height()) + 32;
    // With the origin in the middle before scaling, the badge grows from its centre and not from
    // the corner. The shapes below are therefore laid out around zero.
    painter.translate(QRectF(rect()).center());
    painter.scale(scale, scale);
    QColor fill = Theme::color(ThemeColor::background, this);
    fill.setAlphaF(0.85f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(-side / 2, -side / 2, side, side));
    painter.setFont(Theme::displayFont());
    painter.setPen(Theme::color(ThemeColor::primaryText, this));
    painter.drawText(QRectF(-side / 2, -side / 2, side, side), Qt::AlignCenter, text);
}

// The countdown's callbacks capture the calibrator by reference, not the services parameter, which
// may be gone when they run. The calibrator has to outlive the step.
CalibrateStep::CalibrateStep(const WindowServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_countdown([&calibrator = services.calibrator] { calibrator.start(); },
                  [&calibrator = services.calibrator] { calibrator.cancel(); })
    , m_row(new HeadphoneRow(services))
    , m_head(new HeadStageView(liveHeadStage(0, false), 0, false))
    , m_badge(new CountdownBadge)
    , m_status(new QStackedWidget)
    , m_feedback(new CalibrationFeedback)
    , m_done(new QWidget)
    , m_later(new ThemedLabel(Theme::captionFont(), ThemeColor::tertiaryText))
    , m_button(new NulvaPrimaryButton(QString()))
{
    setObjectName(QStringLiteral("onboarding.step.calibrate"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(makeOnboardingStepHeader("onboarding.calibrate.title", "onboarding.calibrate.body"));
    column->addWidget(m_row, 0, Qt::AlignHCenter);

    auto* stage = new QWidget;
    // The stage has no layout, so its fixed size is what keeps the geometry set once for the head
    // and badge correct.
    stage->setFixedSize(240, 124);
    m_head->setParent(stage);
    m_head->setGeometry(stage->rect());
    m_head->setUnderlay(ThemeColor::background);
    // Given its parent after the head, so it is stacked above it.
    m_badge->setParent(stage);
    m_badge->setGeometry(stage->rect());
    column->addWidget(stage, 0, Qt::AlignHCenter);

    // The status line: the calibrator's feedback, done, or the hint for later.
    m_status->setMinimumHeight(32);
    m_status->setMaximumWidth(calibrateContentWidth);
    m_status->addWidget(m_feedback);
    auto* done = new QHBoxLayout(m_done);
    done->setContentsMargins(0, 0, 0, 0);
    done->setSpacing(6);
    done->addStretch(1);
    done->addWidget(framedSymbol("checkmark.circle.fill", 14, ThemeColor::accent, QSize(16, 16)));
    auto* doneText = new ThemedLabel(Theme::captionStrongFont(), ThemeColor::accent);
    doneText->setText(localized("onboarding.calibrate.done"));
    done->addWidget(doneText);
    done->addStretch(1);
    m_done->setObjectName(QStringLiteral("onboarding.calibrate.done"));
    m_status->addWidget(m_done);
    // m_later is declared as a plain QWidget but made as a ThemedLabel in the initializer list.
    // The cast is unchecked, so the two places have to change together.
    auto* later = static_cast<ThemedLabel*>(m_later);
    later->setText(localized("onboarding.calibrate.later"));
    later->setWordWrap(true);
    later->setAlignment(Qt::AlignCenter);
    m_later->setObjectName(QStringLiteral("onboarding.calibrate.later"));
    m_status->addWidget(m_later);
    column->addWidget(m_status, 0, Qt::AlignHCenter);
    m_status->setMinimumWidth(calibrateContentWidth);

    m_button->setObjectName(QStringLiteral("onboarding.calibrate"));
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    connect(m_button, &QPushButton::clicked, this, [this] { m_countdown.start(); });

    // The connection and the baseline affect the texts as well as the head, so both refreshes run
    // for them.
    follow(this, services.hub.isConnected(), [this](bool) {
        refresh();
        refreshHead();
    });
    // The attitude moves just the head; the status line and button do not depend on it and are not
    // redone with each movement.
    follow(this, services.hub.attitude(), [this](const auto&) { refreshHead(); });
    follow(this, services.calibration.baseline(), [this](const auto&) {
        refresh();
        refreshHead();
    });
    follow(this, services.calibrator.status(), [this](const CalibrationStatus&) { refresh(); });
    // The button depends on whether a countdown is running, so it is refreshed along with the
    // badge.
    follow(this, m_countdown.number(), [this](const std::optional<int>& number) {
        m_badge->setNumber(number);
        refresh();
    });
}

CalibrateStep::~CalibrateStep()
{
    // Leaving the step: no capture may start or run on after it.
    m_countdown.cancel();
}

QWidget* CalibrateStep::statusLine() const
{
    return m_status->currentWidget();
}

// A spontaneous hide, such as minimizing, lets the countdown go on; a hide from within the
// application cancels it.
void CalibrateStep::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The window closing.
    if (!event->spontaneous())
        m_countdown.cancel();
}

void CalibrateStep::refresh()
{
    const CalibrationStatus status = m_services.calibrator.status().value();
    const bool hasBaseline = m_services.calibration.baseline().value().has_value();
    const bool connected = m_services.hub.isConnected().value();
    switch (calibrateStatusLine(status, hasBaseline, connected)) {
    case CalibrateStatusLine::feedback:
        // Set before the switch, so that the feedback does not come up with an earlier status.
        m_feedback->setStatus(status);
        m_status->setCurrentWidget(m_feedback);
        break;
    case CalibrateStatusLine::done:
        m_status->setCurrentWidget(m_done);
        break;
    case CalibrateStatusLine::later:
        m_status->setCurrentWidget(m_later);
        break;
    }
    // The inputs used here all have a follow() in the constructor. A further input needs one too,
    // or the button would go stale until something else changes.
    const CalibrateButton button = calibrateButton(hasBaseline, connected, m_countdown.isCounting(), status.isCapturing());
    m_button->setText(localized(button.titleKey));
    m_button->setEnabled(button.enabled);
}

void CalibrateStep::refreshHead()
{
    const bool connected = m_services.hub.isConnected().value();
    // The baseline may be empty before the first calibration and is passed on that way, so
    // calibrateHeadPitch() has to cope with it.
    m_head->setStage(
        liveHeadStage(calibrateHeadPitch(m_services.calibration.baseline().value(), m_services.hub.attitude().value()),
                      connected));
}

} // namespace nulva
