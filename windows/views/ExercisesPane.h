#pragma once

#include "windows/WindowServices.h"
#include "windows/views/PaneScaffold.h"

namespace nulva {

class NulvaDropdown;
class NulvaSwitch;

// The neck-break pane: when breaks are suggested, whether a notification says so, and whether
// the exercises speak their cues.
class ExercisesPane final : public PaneScaffold {
    Q_OBJECT

public:
    explicit ExercisesPane(const WindowServices& services, QWidget* parent = nullptr);

    NulvaDropdown* levelPicker() const { return m_level; }
    NulvaSwitch* notifySwitch() const { return m_notify; }
    NulvaSwitch* voiceSwitch() const { return m_voice; }

private:
    NulvaDropdown* m_level;
    NulvaSwitch* m_notify;
    NulvaSwitch* m_voice;
};

} // namespace nulva
