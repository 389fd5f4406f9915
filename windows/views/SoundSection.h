#pragma once

#include <QWidget>

#include "ui/theme/AnimatedValue.h"

class QGraphicsOpacityEffect;

namespace nulva {

class NulvaDropdown;
class OffDimming;
class NulvaSecondaryButton;
class NulvaSwitch;
class PostureSettings;
class SettingsSlider;
class SlouchSoundPlaying;

// The slouch sound: on or off, and, dimmed and out of use while off, the voice or the tone
// with a preview, the volume (heard once when the slider is let go), and the repeat.
class SoundSection final : public QWidget {
    Q_OBJECT

public:
    static constexpr double dimmedOpacity = 0.45;
    // The volume slider counts thousandths.
    static constexpr int volumeScale = 1000;

    SoundSection(PostureSettings& settings, SlouchSoundPlaying& sound, QWidget* parent = nullptr);

    NulvaSwitch* enabledSwitch() const { return m_enabled; }
    QWidget* group() const { return m_group; }
    NulvaDropdown* choicePicker() const { return m_choice; }
    NulvaSecondaryButton* playButton() const { return m_play; }
    SettingsSlider* volumeSlider() const { return m_volume; }
    NulvaDropdown* repeatPicker() const { return m_repeat; }
    const OffDimming* dimming() const { return m_dimming; }

private:
    NulvaSwitch* m_enabled;
    QWidget* m_group;
    OffDimming* m_dimming;
    NulvaDropdown* m_choice;
    NulvaSecondaryButton* m_play;
    SettingsSlider* m_volume;
    NulvaDropdown* m_repeat;
};

// Draws a group at 0.45 and keeps it from use while the switch it depends on is off; the change
// eases over 0.2 s while the group is shown. A child of the group.
class OffDimming final : public QObject {
    Q_OBJECT

public:
    static constexpr int milliseconds = 200;

    explicit OffDimming(QWidget* group);

    void setOff(bool off);
    // The opacity drawn now, and the one it is heading to.
    double opacity() const { return m_opacity.value(); }
    double target() const { return m_opacity.target(); }

private:
    void apply();

    QWidget* m_group;
    QGraphicsOpacityEffect* m_effect;
    AnimatedValue m_opacity;
};

} // namespace nulva
