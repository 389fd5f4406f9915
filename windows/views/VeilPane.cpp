/*
 * Assembles the pane from four sections added in turn: the veil switch, its speed, the slouch
 * sound and the quiet times. Only the veil switch is wired here; the other sections receive the
 * settings and the service they need and do their own binding. services is read only during
 * construction, but the settings it refers to are kept by the switch's setter.
 */
#include "windows/views/VeilPane.h"

#include <QVBoxLayout>

#include "nudges/views/VeilSpeedSection.h"
#include "posture/PostureSettings.h"
#include "ui/theme/NulvaSwitch.h"
#include "ui/theme/SettingRow.h"
#include "ui/theme/SettingsSection.h"
#include "windows/views/Localized.h"
#include "windows/views/QuietSection.h"
#include "windows/views/SettingsToggle.h"
#include "windows/views/SoundSection.h"

namespace nulva {

VeilPane::VeilPane(const WindowServices& services, InstalledApplications& applications, QWidget* parent)
    : PaneScaffold(localized("settings.tab.veil"), localized("settings.alerts.subtitle"), parent)
{
    setObjectName(QStringLiteral("settings.pane.veil"));
    // Taken as a reference to the shared settings object, which the lambda below captures, so that
    // object must outlive the pane.
    PostureSettings& settings = services.settings;
    auto* veil = new SettingsSection(localized("settings.section.veil"), localized("settings.veil.subtitle"), true);
    m_veil = makeSettingsToggle(localized("settings.veil.enabled"), QStringLiteral("settings.veil.enabled"),
                                settings.veilEnabled, [&settings](bool on) { settings.setVeilEnabled(on); });
    veil->contentLayout()->addWidget(new SettingRow("rectangle.tophalf.inset.filled", localized("settings.veil.enabled"),
                                                    localized("settings.veil.enabled.detail"), m_veil));
    addContent(veil);
    m_speed = new VeilSpeedSection(settings, services.veil);
    addContent(m_speed);
    m_sound = new SoundSection(settings, services.sound);
    addContent(m_sound);
    m_quiet = new QuietSection(settings, applications);
    addContent(m_quiet);
}

} // namespace nulva
