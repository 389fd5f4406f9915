/*
 * Builds the posture settings pane: a live preview, the sensitivity controls and the calibration
 * controls. Data runs in a loop: a control calls a setter, the store or the calibrator, and the
 * widgets are brought up to date through follow when a published value changes. The preview and
 * the calibration row each depend on several published values, so each has one refresh method that
 * reads them all afresh, whichever of them changed. The callbacks hold references to the services
 * and their values, which therefore have to outlive the widgets.
 */
#include "windows/views/PosturePane.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "exercises/views/HeadStageView.h"
#include "platform/foundation/RunLoop.h"
#include "posture/CalibrationStore.h"
#include "posture/Calibrator.h"
#include "posture/MotionHub.h"
#include "posture/PauseController.h"
#include "posture/PostureEngine.h"
#include "posture/PostureSettings.h"
#include "pages/views/CalibrationFeedback.h"
#include "pages/views/TiltGauge.h"
#include "ui/style/StatusLine.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/NulvaCard.h"
#include "ui/theme/NulvaSecondaryButton.h"
#include "ui/theme/NulvaSwitch.h"
#include "ui/theme/NulvaTertiaryButton.h"
#include "ui/theme/SettingRow.h"
#include "ui/theme/SettingsSection.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"
#include "ui/theme/ThemedLabel.h"
#include "windows/views/Bindings.h"
#include "windows/views/ControlGroup.h"
#include "windows/views/Localized.h"
#include "windows/views/SensitivityPicker.h"
#include "windows/views/SettingsSlider.h"
#include "windows/views/SettingsToggle.h"

namespace nulva {

namespace {

// Takes the profile stage for the look's pitch and tint and sets the preview's own fade, backdrop
// and smoothing on it. The constructor and refresh both build the head through here, so the first
// stage and later ones cannot drift apart.
HeadStage previewStage(const PreviewLook& look)
{
    HeadStage stage = profileStage(look.pitch, look.tint);
    stage.isFaded = look.isFaded;
    stage.backdrop = HeadBackdrop::elevated;
    stage.smoothing = 0.08;
    return stage;
}

} // namespace

// Ties a whole-step slider to a published double in both directions. The value is kept by
// reference in the slider's callback, so it must outlive the row; the spec is copied into both
// callbacks and may be a temporary.
SliderRow::SliderRow(const SliderSpec& spec, const platform::Published<double>& value, std::function<void(double)> set,
                     QWidget* parent)
    : QWidget(parent)
    , m_slider(new SettingsSlider)
    , m_readout(new ThemedLabel(Theme::numberFont(), ThemeColor::primaryText))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* title = new ThemedLabel(Theme::bodyFont(), ThemeColor::secondaryText);
    title->setText(localized(spec.titleKey));
    title->setMinimumWidth(titleWidth);
    row->addWidget(title);
    m_slider->setObjectName(QString::fromLatin1(spec.identifier));
    m_slider->setAccessibleName(title->text());
    m_slider->setRange(spec.minimum, spec.maximum);
    row->addWidget(m_slider, 1);
    m_readout->setMonospacedDigits(true);
    m_readout->setMinimumWidth(readoutWidth);
    m_readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_readout);

    follow(this, value, [this, spec](double current) {
        // Moving the slider to match the value must not count as a user's change. Without the
        // blocker, valueChanged would fire from here and enter the callback below while the value
        // is still being published.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(sliderPosition(spec, current));
        const QString readout = QString::fromStdString(sliderReadout(spec, current));
        m_readout->setText(readout);
        m_slider->setAccessibleDescription(readout);
        m_slider->update();
    });
    connect(m_slider, &QSlider::valueChanged, this, [&value, spec, set = std::move(set)](int position) {
        // The slider knows only whole steps, but the stored value may lie between two. A position
        // that already stands for the value is not written back, so the fraction survives. If 12.4
        // maps to 12, arriving at 12 leaves 12.4 alone, while moving on to 13 stores 13.0.
        if (position != sliderPosition(spec, value.value()))
            set(double(position));
    });
}

// The head needs a stage at construction, so it gets one from the engine's present state and drop.
// The other texts are filled in by refresh, which is reached only through the follow callbacks at
// the end.
PosturePreview::PosturePreview(const WindowServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_head(new HeadStageView(previewStage(previewLook(services.engine.state().value(), services.engine.drop().value())),
                               0, false))
    , m_status(new ThemedLabel(Theme::headlineFont(), ThemeColor::primaryText))
    , m_gauge(new TiltGauge)
    , m_hint(new ThemedLabel(Theme::captionFont(), ThemeColor::secondaryText))
    , m_rule(new ThemedLabel(Theme::captionFont(), ThemeColor::tertiaryText))
{
    ThemeGround::set(this, ThemeColor::surface);
    setObjectName(QStringLiteral("settings.posture.preview"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(16);
    m_head->setFixedSize(headWidth, headHeight);
    row->addWidget(m_head);
    // The texts together, centred beside the head.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addStretch(1);
    m_status->setWordWrap(true);
    texts->addWidget(m_status);
    m_hint->setText(localized("settings.posture.preview.connect"));
    m_hint->setWordWrap(true);
    texts->addWidget(m_gauge);
    texts->addWidget(m_hint);
    m_rule->setMonospacedDigits(true);
    texts->addWidget(m_rule);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    PostureEngine& engine = services.engine;
    PostureSettings& settings = services.settings;
    // These are the inputs of refresh: the engine's three values, the pause, and the settings
    // behind the effective threshold and hold. If refresh starts to read another published value,
    // it needs a follow here too, or the preview goes stale.
    follow(this, engine.state(), [this](PostureState) { refresh(); });
    follow(this, engine.drop(), [this](const auto&) { refresh(); });
    follow(this, engine.slouchingSince(), [this](const auto&) { refresh(); });
    follow(this, services.pause.pausedUntil(), [this](const auto&) { refresh(); });
    follow(this, settings.sensitivity, [this](SensitivityPreset) { refresh(); });
    follow(this, settings.customThreshold, [this](double) { refresh(); });
    follow(this, settings.customHold, [this](double) { refresh(); });
}

// Recomputes the whole preview from the services instead of from the value that changed. State and
// drop are read once at the top, so the head, the status text and the gauge all describe the same
// moment.
void PosturePreview::refresh()
{
    const PostureEngine& engine = m_services.engine;
    const PostureSettings& settings = m_services.settings;
    const PostureState state = engine.state().value();
    const std::optional<double> drop = engine.drop().value();
    m_look = previewLook(state, drop);
    m_head->setStage(previewStage(m_look));
    // The namespace is spelled out because the member statusLine() hides the free function of that
    // name; the same goes for ruleLine below. The current time is passed in, so the text is as of
    // this refresh and does not advance between refreshes.
    m_status->setText(QString::fromStdString(nulva::statusLine(state, drop, engine.slouchingSince().value(),
                                                        platform::RunLoop::main().now(),
                                                        m_services.pause.pausedUntil().value())));
    m_status->setRole(m_look.statusIsSlouching ? ThemeColor::slouching : ThemeColor::primaryText);
    m_gauge->setVisible(m_look.showsGauge);
    m_hint->setVisible(!m_look.showsGauge);
    // The drop is dereferenced without a check of its own. This relies on previewLook asking for
    // the gauge only when there is a drop, so keep that rule if the look changes.
    if (m_look.showsGauge)
        m_gauge->setValues(*drop, settings.effectiveThreshold(), state);
    m_rule->setText(QString::fromStdString(nulva::ruleLine(settings.effectiveThreshold(), settings.effectiveHold())));
    // Composed from the two labels, so it has to come after both texts are set. Assistive
    // technology then gets the status and the rule as one name for the preview.
    setAccessibleName(m_status->text() + QLatin1Char(' ') + m_rule->text());
}

void PosturePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ContinuousCorners::paint(painter, QRectF(rect()), NulvaCard::cornerRadius, Theme::color(ThemeColor::surface, this),
                             Theme::color(ThemeColor::hairline, this));
}

// Puts the sections together first and connects them last, because the follow callbacks at the end
// use the custom card, the restore button and the calibration row, which must exist by then.
PosturePane::PosturePane(const WindowServices& services, QWidget* parent)
    : PaneScaffold(localized("settings.tab.posture"), localized("settings.posture.subtitle"), parent)
    , m_services(services)
    , m_preview(new PosturePreview(services))
    , m_custom(new NulvaCard(12))
    , m_relearn(new NulvaTertiaryButton(localized("settings.posture.relearn")))
    , m_calibrate(new NulvaSecondaryButton(localized("popover.calibrate")))
    , m_feedbackBox(new QWidget)
    , m_feedback(new CalibrationFeedback)
    , m_restore(new NulvaTertiaryButton(localized("settings.posture.restore")))
{
    setObjectName(QStringLiteral("settings.pane.posture"));
    // The bundle is const here yet yields a mutable reference, so its member is itself a
    // reference. Callbacks that capture settings therefore hold the settings object, not the
    // constructor's parameter.
    PostureSettings& settings = services.settings;
    addContent(m_preview);

    auto* sensitivity = new SettingsSection(localized("settings.posture.sensitivity"), std::nullopt, false);
    sensitivity->contentLayout()->setSpacing(12);
    m_picker = new SensitivityPicker(
        settings.sensitivity, [&settings](SensitivityPreset preset) { settings.setSensitivity(preset); }, true);
    sensitivity->contentLayout()->addWidget(m_picker);
    m_custom->setObjectName(QStringLiteral("settings.posture.custom"));
    m_custom->contentLayout()->setSpacing(8);
    m_threshold = new SliderRow(thresholdSlider, settings.customThreshold,
                                [&settings](double value) { settings.setCustomThreshold(value); });
    m_hold = new SliderRow(holdSlider, settings.customHold, [&settings](double value) { settings.setCustomHold(value); });
    m_custom->contentLayout()->addWidget(m_threshold);
    m_custom->contentLayout()->addWidget(m_hold);
    sensitivity->contentLayout()->addWidget(m_custom);
    addContent(sensitivity);

    auto* calibration = new SettingsSection(std::nullopt, std::nullopt, true);
    m_relearn->setObjectName(QStringLiteral("settings.posture.relearn"));
    m_calibrate->setObjectName(QStringLiteral("settings.posture.calibrate"));
    m_calibrationRow = new SettingRow("scope", localized("settings.posture.calibration"), QString(),
                                      controlGroup({m_relearn, m_calibrate}));
    calibration->contentLayout()->addWidget(m_calibrationRow);
    // The feedback tucks under the row above it, from its leading edge.
    auto* feedbackLayout = new QVBoxLayout(m_feedbackBox);
    feedbackLayout->setContentsMargins(50, 0, 12, 8);
    feedbackLayout->addWidget(m_feedback, 0, Qt::AlignLeft);
    calibration->contentLayout()->addWidget(m_feedbackBox);
    calibration->contentLayout()->addWidget(new SettingsDivider);
    m_pauseWhenIdle = makeSettingsToggle(localized("settings.posture.pauseWhenIdle"),
                                         QStringLiteral("settings.posture.pauseWhenIdle"), settings.pauseWhenIdle,
                                         [&settings](bool on) { settings.setPauseWhenIdle(on); });
    calibration->contentLayout()->addWidget(new SettingRow("moon.zzz", localized("settings.posture.pauseWhenIdle"),
                                                           localized("settings.posture.pauseWhenIdle.detail"),
                                                           m_pauseWhenIdle));
    addContent(calibration);

    auto* restore = new QHBoxLayout;
    restore->addStretch(1);
    m_restore->setObjectName(QStringLiteral("settings.posture.restore"));
    restore->addWidget(m_restore);
    contentLayout()->addLayout(restore);

    CalibrationStore& store = services.calibration;
    // The three buttons only act on the services and touch no widget. What they change comes back
    // through the follow callbacks below, as it would if the change came from elsewhere.
    connect(m_relearn, &QPushButton::clicked, this, [&store] { store.forget(); });
    connect(m_calibrate, &QPushButton::clicked, this, [&calibrator = services.calibrator] { calibrator.start(); });
    connect(m_restore, &QPushButton::clicked, this, [&settings] { settings.restorePostureDefaults(); });

    follow(this, settings.sensitivity, [this, &settings](SensitivityPreset preset) {
        m_custom->setVisible(showsCustomValues(preset));
        m_restore->setEnabled(!settings.isPostureAtDefaults());
    });
    follow(this, settings.pauseWhenIdle, [this, &settings](bool) { m_restore->setEnabled(!settings.isPostureAtDefaults()); });
    // Any of these five values can alter the calibration row's text, its buttons or the feedback,
    // so all of them lead to the same full refresh.
    follow(this, store.calibratedAt(), [this](const auto&) { refreshCalibration(); });
    follow(this, store.isLearned(), [this](bool) { refreshCalibration(); });
    follow(this, store.baseline(), [this](const auto&) { refreshCalibration(); });
    follow(this, services.calibrator.status(), [this](const CalibrationStatus&) { refreshCalibration(); });
    follow(this, services.hub.authorization(), [this](MotionAuthorization) { refreshCalibration(); });
}

// Reads the store, the calibrator and the motion authorization, lets calibrationButtons decide
// what is shown and enabled, and copies the result to the widgets. The rules for the buttons
// belong in that function, not here.
void PosturePane::refreshCalibration()
{
    const CalibrationStore& store = m_services.calibration;
    const CalibrationStatus status = m_services.calibrator.status().value();
    const CalibrationButtons buttons =
        calibrationButtons(store.baseline().value().has_value(), status, m_services.hub.authorization().value());
    m_calibrationRow->setDetail(
        QString::fromStdString(calibrationText(store.calibratedAt().value(), store.isLearned().value())));
    m_relearn->setVisible(buttons.showsRelearn);
    m_relearn->setEnabled(buttons.relearnEnabled);
    m_calibrate->setEnabled(buttons.calibrateEnabled);
    m_feedback->setStatus(status);
    // The box is hidden rather than the feedback inside it, because the box's layout has margins
    // of its own: with only the feedback hidden, its 8 pixels at the bottom would stay as a gap.
    m_feedbackBox->setVisible(buttons.showsFeedback);
}

} // namespace nulva
