#pragma once

#include "windows/WindowServices.h"
#include "windows/views/PaneScaffold.h"

namespace nulva {

class InstalledApplications;
class NulvaSwitch;
class QuietSection;
class SoundSection;
class VeilSpeedSection;

// The nudges pane: the screen veil and its speed, the slouch sound, and the quiet times.
class VeilPane final : public PaneScaffold {
    Q_OBJECT

public:
    VeilPane(const WindowServices& services, InstalledApplications& applications, QWidget* parent = nullptr);

    NulvaSwitch* veilSwitch() const { return m_veil; }
    VeilSpeedSection* speedSection() const { return m_speed; }
    SoundSection* soundSection() const { return m_sound; }
    QuietSection* quietSection() const { return m_quiet; }

private:
    NulvaSwitch* m_veil;
    VeilSpeedSection* m_speed;
    SoundSection* m_sound;
    QuietSection* m_quiet;
};

} // namespace nulva
