/*
 * Builds one settings section of three rows, each pairing a control with a title and a detail
 * text. A control is given the setting it shows and a lambda that passes the user's choice to the
 * matching setter, so the pane keeps no copy of the values. All the work is done in the
 * constructor; afterwards the member pointers serve the accessors.
 */
#include "windows/views/ExercisesPane.h"

#include <QVBoxLayout>

#include "posture/PostureSettings.h"
#include "ui/theme/NulvaDropdown.h"
#include "ui/theme/NulvaSwitch.h"
#include "ui/theme/SettingRow.h"
#include "ui/theme/SettingsSection.h"
#include "windows/SettingsOptions.h"
#include "windows/views/Localized.h"
#include "windows/views/SettingsDropdown.h"
#include "windows/views/SettingsToggle.h"

namespace nulva {

ExercisesPane::ExercisesPane(const WindowServices& services, QWidget* parent)
    : PaneScaffold(localized("settings.tab.exercises"), localized("settings.exercises.subtitle"), parent)
{
    setObjectName(QStringLiteral("settings.pane.exercises"));
    // The setter lambdas below refer to this settings object directly, not through the pane, so it
    // must outlive the controls that call them.
    PostureSettings& settings = services.settings;
    auto* section = new SettingsSection(std::nullopt, localized("player.disclaimer"), true);
    m_level = makeSettingsDropdown<BreakLevel>(breakLevelOptions(), QStringLiteral("settings.exercises.level"),
                                               settings.breakLevel,
                                               [&settings](BreakLevel level) { settings.setBreakLevel(level); });
    section->contentLayout()->addWidget(new SettingRow("gauge.with.dots.needle.67percent",
                                                       localized("settings.exercises.level"),
                                                       localized("settings.exercises.level.detail"), m_level));
    // Dividers go between rows: there is none above the first row or below the last, so a new row
    // needs its own divider.
    section->contentLayout()->addWidget(new SettingsDivider);
    m_notify = makeSettingsToggle(localized("settings.exercises.notify"), QStringLiteral("settings.exercises.notify"),
                                  settings.breakNotifications, [&settings](bool on) { settings.setBreakNotifications(on); });
    section->contentLayout()->addWidget(new SettingRow("bell.badge", localized("settings.exercises.notify"),
                                                       localized("settings.exercises.notify.detail"), m_notify));
    section->contentLayout()->addWidget(new SettingsDivider);
    m_voice = makeSettingsToggle(localized("exercises.voice"), QStringLiteral("settings.exercises.voice"),
                                 settings.voiceGuidance, [&settings](bool on) { settings.setVoiceGuidance(on); });
    section->contentLayout()->addWidget(new SettingRow("speaker.wave.2", localized("exercises.voice"),
                                                       localized("settings.exercises.voice.detail"), m_voice));
    // The section was created without a parent and is handed to the pane here, with its rows
    // already in place.
    addContent(section);
}

} // namespace nulva
