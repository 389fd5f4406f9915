/*
 * Builds the content of four onboarding steps: a welcome, basic settings, permissions and
 * preferences. Each step is a column that starts its text with the shared header and centres what
 * follows at a fixed width. The steps hold little logic of their own: controls write through
 * callbacks into the model or the settings, and the permission cards follow their own sources. The
 * model, the settings and the shell are taken by reference, and callbacks keep those to the model
 * and the settings, so these two must outlive the steps.
 */
#include "windows/views/OnboardingSteps.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/appkit/AppPort.h"
#include "posture/MotionHub.h"
#include "posture/PostureSettings.h"
#include "ui/theme/NulvaCard.h"
#include "ui/theme/NulvaSwitch.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"
#include "windows/OnboardingModel.h"
#include "windows/WindowServices.h"
#include "windows/views/Bindings.h"
#include "windows/views/GeneralSections.h"
#include "windows/views/Localized.h"
#include "windows/views/OnboardingDemoHead.h"
#include "windows/views/PermissionCard.h"
#include "windows/views/SensitivityDemo.h"
#include "windows/views/SensitivityPicker.h"
#include "windows/views/SettingsToggle.h"
#include "windows/views/FramedSymbol.h"

namespace nulva {

namespace {

// One width for sections, cards, picker and veil row, so that their edges line up from step to
// step.
constexpr int stepContentWidth = 460;
// The welcome step's points: wider than the other steps' content, so most languages say each
// in one line.
constexpr int welcomePointsWidth = 520;

QVBoxLayout* stepColumn(QWidget* owner, int spacing)
{
    // Passing the owner installs the layout on it, so the owner must not have a layout yet.
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// A column of the steps' content width, centred.
QWidget* stepContent(int spacing, QVBoxLayout** layout)
{
    // Created without a parent: the layout it is added to gives it one. The caller must add it,
    // and must pass a valid layout pointer, which is written without a check.
    auto* content = new QWidget;
    content->setFixedWidth(stepContentWidth);
    *layout = stepColumn(content, spacing);
    return content;
}

// content centred in column between stretches, not by alignment: the column asks an aligned
// item's height for its own full width, so wrapped text in the narrower content would get too
// few lines.
void addCentred(QVBoxLayout* column, QWidget* content)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(content);
    row->addStretch(1);
    column->addLayout(row);
}

QWidget* welcomePoint(const char* symbol, const char* key)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The fixed frame, 28 wide, starts the texts of all points at the same place whatever the
    // symbol's own width; the top alignment keeps the symbol beside the first line when the text
    // wraps.
    layout->addWidget(framedSymbol(symbol, 20, ThemeColor::accent, QSize(28, 20)), 0, Qt::AlignTop);
    auto* text = new ThemedLabel(Theme::calloutFont(), ThemeColor::primaryText);
    text->setText(localized(key));
    // Wrapped within the step's width: some languages say it in more than one line.
    text->setWordWrap(true);
    // The text takes all the width left over: in a list 520 wide that is 520 - 28 - 12 = 480.
    layout->addWidget(text, 1);
    return row;
}

} // namespace

QWidget* makeOnboardingStepHeader(const char* titleKey, const char* bodyKey)
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("onboarding.stepHeader"));
    auto* column = stepColumn(header, 8);
    auto* title = new ThemedLabel(Theme::titleFont(), ThemeColor::primaryText);
    title->setText(localized(titleKey));
    title->setAlignment(Qt::AlignCenter);
    title->setObjectName(QStringLiteral("onboarding.stepTitle"));
    auto* body = new ThemedLabel(Theme::calloutFont(), ThemeColor::secondaryText);
    body->setText(localized(bodyKey));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    // A fixed width, so the wrapped lines take the height they need.
    body->setFixedWidth(444);
    // The height is worked out once, from the font, text and wrapping set above, so those must
    // come first. A text set later would keep this minimum.
    body->setMinimumHeight(body->heightForWidth(444));
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(body, 0, Qt::AlignHCenter);
    return header;
}

WelcomeStep::WelcomeStep(QWidget* parent)
    : QWidget(parent)
    , m_head(new OnboardingDemoHead)
{
    setObjectName(QStringLiteral("onboarding.step.welcome"));
    auto* column = stepColumn(this, 24);
    column->addWidget(m_head, 0, Qt::AlignHCenter);
    column->addWidget(makeOnboardingStepHeader("onboarding.welcome.title", "onboarding.welcome.body"));
    auto* points = new QWidget;
    auto* list = stepColumn(points, 8);
    list->addWidget(welcomePoint("menubar.rectangle", "onboarding.welcome.point1"));
    list->addWidget(welcomePoint("rectangle.bottomhalf.inset.filled", "onboarding.welcome.point2"));
    list->addWidget(welcomePoint("figure.cooldown", "onboarding.welcome.point3"));
    // Fixing the width of the whole list, not of each point, keeps the symbols in one column when
    // the texts differ in length.
    points->setFixedWidth(welcomePointsWidth);
    addCentred(column, points);
}

BasicsStep::BasicsStep(OnboardingModel& model, WindowShell& shell, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("onboarding.step.basics"));
    auto* column = stepColumn(this, 24);
    column->addWidget(makeOnboardingStepHeader("onboarding.basics.title", "onboarding.basics.subtitle"));
    // Filled in by stepContent: content is the widget to centre, sections the layout inside it
    // that takes the rows.
    QVBoxLayout* sections = nullptr;
    QWidget* content = stepContent(16, &sections);
    const QString prefix = QStringLiteral("onboarding.basics");
    m_display = new GeneralDisplaySection(prefix, shell);
    // The switch starts from model.opensAtLogin and writes back only there, so turning it on and
    // off here changes nothing but the model. The callback holds the model by reference.
    m_startup = new GeneralStartupSection(
        prefix, PendingSwitch{model.opensAtLogin, [&model](bool on) { model.opensAtLogin = on; }}, shell);
    sections->addWidget(m_display);
    sections->addWidget(m_startup);
    addCentred(column, content);
}

// The motion card is made with OnAppear::wait, so showing this step does not itself read the
// motion permission again; the card does so when the application becomes active. The services are
// used only while constructing, but the motion card keeps a reference to the hub, which must
// outlive it.
PermissionsStep::PermissionsStep(const WindowServices& services, QWidget* parent)
    : QWidget(parent)
    , m_motion(new MotionPermissionCard(services.hub, MotionPermissionCard::OnAppear::wait))
    , m_notifications(new NotificationPermissionCard(services.notifications))
{
    setObjectName(QStringLiteral("onboarding.step.permissions"));
    auto* column = stepColumn(this, 24);
    column->addWidget(makeOnboardingStepHeader("onboarding.permissions.title", "onboarding.permissions.body"));
    QVBoxLayout* cards = nullptr;
    QWidget* content = stepContent(8, &cards);
    cards->addWidget(m_motion);
    cards->addWidget(m_notifications);
    addCentred(column, content);
}

// The demo starts from the threshold in force. Whether the picker offers custom is decided once,
// here, from the preset at the time of construction: a later change of the setting does not alter
// that argument.
PreferencesStep::PreferencesStep(PostureSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_demo(new SensitivityDemo(settings.effectiveThreshold()))
    , m_picker(new SensitivityPicker(
          settings.sensitivity, [&settings](SensitivityPreset preset) { settings.setSensitivity(preset); },
          settings.sensitivity.value() == SensitivityPreset::custom))
{
    setObjectName(QStringLiteral("onboarding.step.preferences"));
    auto* column = stepColumn(this, 16);
    column->addWidget(makeOnboardingStepHeader("onboarding.preferences.title", "onboarding.preferences.body"));
    m_demo->setFixedSize(200, 140);
    column->addWidget(m_demo, 0, Qt::AlignHCenter);
    // Equal maximum and minimum widths fix the width at 460 and leave the height to the layout.
    m_picker->setMaximumWidth(stepContentWidth);
    m_picker->setMinimumWidth(stepContentWidth);
    column->addWidget(m_picker, 0, Qt::AlignHCenter);

    // The card is made with 0 and the row brings its own margins of 12 left and right; the height
    // comes from the minimum of 52, within which the row's items are centred.
    auto* veil = new NulvaCard(0);
    veil->setObjectName(QStringLiteral("onboarding.preferences.veilRow"));
    veil->setMaximumWidth(stepContentWidth);
    veil->setMinimumWidth(stepContentWidth);
    veil->setMinimumHeight(52);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    const QString title = localized("onboarding.preferences.veil");
    row->addWidget(framedSymbol("rectangle.tophalf.inset.filled", 16, ThemeColor::accent, QSize(20, 20)));
    auto* label = new ThemedLabel(Theme::bodyFont(), ThemeColor::primaryText);
    label->setText(title);
    row->addWidget(label, 1);
    // Unlike the start-up switch of the basics step, this one writes to the settings at once.
    m_veil = makeSettingsToggle(title, QStringLiteral("onboarding.preferences.veil"), settings.veilEnabled,
                                [&settings](bool on) { settings.setVeilEnabled(on); });
    row->addWidget(m_veil);
    veil->contentLayout()->addLayout(row);
    column->addWidget(veil, 0, Qt::AlignHCenter);

    // The demo is not told by the picker but follows the setting, so a change made elsewhere
    // reaches it too. The handler ignores the preset it is given and asks the settings for the
    // effective threshold, the same source the demo started from.
    follow(this, settings.sensitivity,
           [this, &settings](SensitivityPreset) { m_demo->setThreshold(settings.effectiveThreshold()); });
}

} // namespace nulva
