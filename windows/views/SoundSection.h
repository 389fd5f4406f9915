#pragma once

#include <QWidget>

namespace nulva {

class NulvaDropdown;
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

private:
    NulvaSwitch* m_enabled;
    QWidget* m_group;
    NulvaDropdown* m_choice;
    NulvaSecondaryButton* m_play;
    SettingsSlider* m_volume;
    NulvaDropdown* m_repeat;
};

// Draws widget at the dimmed opacity and keeps it from use while off is true.
void dimWhileOff(QWidget* widget, bool off);

} // namespace nulva
