/*
 * Lays out the slouch sound settings and keeps them in step with PostureSettings. The enabling
 * switch sits outside m_group, while the choice, volume and repeat rows sit inside it, so
 * OffDimming can disable and fade them together without locking the switch itself. Each control
 * writes through a setter and follows the matching published value. The settings and the sound
 * player are captured by reference in the connections, so both must outlive the section.
 */
#include "windows/views/SoundSection.h"

#include <cmath>

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

#include "nudges/SlouchSoundPlaying.h"
#include "posture/PostureSettings.h"
#include "ui/style/Formatting.h"
#include "ui/theme/NulvaDropdown.h"
#include "ui/theme/NulvaSecondaryButton.h"
#include "ui/theme/NulvaSwitch.h"
#include "ui/theme/SettingRow.h"
#include "ui/theme/SettingsSection.h"
#include "windows/SettingsOptions.h"
#include "windows/views/Bindings.h"
#include "windows/views/ControlGroup.h"
#include "windows/views/Localized.h"
#include "windows/views/SettingsDropdown.h"
#include "windows/views/SettingsSlider.h"
#include "windows/views/SettingsToggle.h"

namespace nulva {

namespace {

// Converts a volume to slider steps: 0.55 becomes 550. NaN and infinity become full volume, as
// lround has no usable result for them.
int thousandths(double volume)
{
    return std::isfinite(volume) ? int(std::lround(volume * SoundSection::volumeScale)) : SoundSection::volumeScale;
}

} // namespace

OffDimming::OffDimming(QWidget* group)
    : QObject(group)
    , m_group(group)
    , m_effect(new QGraphicsOpacityEffect(group))
    , m_opacity(this, 1.0, [this] { apply(); })
{
    // The group takes ownership of the effect here, so nothing else may delete it.
    m_group->setGraphicsEffect(m_effect);
    apply();
}

// Use is blocked or allowed at once; only the opacity eases. A group that is not visible jumps
// straight to the target, so it first appears in its settled state.
void OffDimming::setOff(bool off)
{
    m_group->setEnabled(!off);
    const double target = off ? SoundSection::dimmedOpacity : 1.0;
    if (m_group->isVisible())
        m_opacity.animateTo(target, milliseconds);
    else
        m_opacity.set(target);
}

void OffDimming::apply()
{
    m_effect->setOpacity(m_opacity.value());
    // At full opacity the effect is switched off, so the group is painted directly instead of
    // through an offscreen pixmap.
    m_effect->setEnabled(m_opacity.value() < 1.0);
}

SoundSection::SoundSection(PostureSettings& settings, SlouchSoundPlaying& sound, QWidget* parent)
    : QWidget(parent)
    , m_group(new QWidget)
    , m_play(new NulvaSecondaryButton(localized("settings.sound.play")))
    , m_volume(new SettingsSlider)
{
    setObjectName(QStringLiteral("settings.sound"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* section = new SettingsSection(localized("settings.section.sound"), std::nullopt, true);
    column->addWidget(section);

    m_enabled = makeSettingsToggle(localized("settings.sound.enabled"), QStringLiteral("settings.sound.enabled"),
                                   settings.slouchSound, [&settings](bool on) { settings.setSlouchSound(on); });
    section->contentLayout()->addWidget(new SettingRow("speaker.wave.2", localized("settings.sound.enabled"),
                                                       localized("settings.sound.enabled.detail"), m_enabled));

    auto* rows = new QVBoxLayout(m_group);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    m_choice = makeSettingsDropdown<SlouchSoundChoice>(
        soundChoiceOptions(), QStringLiteral("settings.sound.choice"), settings.slouchSoundChoice,
        [&settings](SlouchSoundChoice choice) { settings.setSlouchSoundChoice(choice); });
    m_play->setObjectName(QStringLiteral("settings.sound.play"));
    connect(m_play, &QPushButton::clicked, this, [&sound] { sound.play(); });
    rows->addWidget(new SettingsDivider);
    rows->addWidget(
        new SettingRow("music.note", localized("settings.sound.choice"), std::nullopt, controlGroup({m_choice, m_play})));

    m_volume->setObjectName(QStringLiteral("settings.sound.volume"));
    // The slider runs from 100 to 1000, so a tenth of full volume is the lowest the user can pick.
    m_volume->setRange(thousandths(0.1), thousandths(1.0));
    m_volume->setFixedWidth(160);
    // Signals are blocked while the published volume is copied in, so that setValue does not send
    // the rounded or clamped number back to the settings as if the user had chosen it.
    follow(m_volume, settings.slouchSoundVolume, [this](double volume) {
        const QSignalBlocker quiet(m_volume);
        m_volume->setValue(thousandths(volume));
        m_volume->setAccessibleDescription(QString::fromStdString(formatPercent(volume)));
        m_volume->update();
    });
    // The comparison is made in slider steps: with 0.5504 stored, a slider value of 550 counts as
    // equal and the finer stored number is kept. A drag writes at every changed step, not only at
    // its end.
    connect(m_volume, &QSlider::valueChanged, this, [&settings](int value) {
        if (value != thousandths(settings.slouchSoundVolume.value()))
            settings.setSlouchSoundVolume(double(value) / volumeScale);
    });
    // Heard once at the new volume when let go; nothing while dragging.
    connect(m_volume, &QSlider::sliderReleased, this, [&sound] { sound.play(); });
    rows->addWidget(new SettingsDivider);
    rows->addWidget(new SettingRow("speaker.wave.1", localized("settings.sound.volume"), std::nullopt, m_volume));

    m_repeat = makeSettingsDropdown<SlouchSoundRepeat>(
        soundRepeatOptions(), QStringLiteral("settings.sound.repeat"), settings.slouchSoundRepeat,
        [&settings](SlouchSoundRepeat repeat) { settings.setSlouchSoundRepeat(repeat); });
    rows->addWidget(new SettingsDivider);
    rows->addWidget(new SettingRow("repeat", localized("settings.sound.repeat"),
                                   localized("settings.sound.repeat.detail"), m_repeat));
    // m_group was created without a parent; adding it to the section's layout gives it one, and
    // with it an owner.
    section->contentLayout()->addWidget(m_group);

    // The dimming must exist before follow is called, since the callback uses it as soon as the
    // current value is delivered. The group is not yet visible at that point, so a sound that
    // starts off is dimmed without an animation.
    m_dimming = new OffDimming(m_group);
    follow(this, settings.slouchSound, [this](bool on) { m_dimming->setOff(!on); });
}

} // namespace nulva
