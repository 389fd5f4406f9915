#pragma once

#include <optional>

#include <QWidget>

#include "platform/foundation/NotificationCenter.h"

class QShowEvent;
class QHideEvent;

namespace nulva {

class GeneralDisplaySection;
class GeneralStartupSection;
class MotionHub;
class MotionPermissionCard;
class NotificationPermissionCard;
class NulvaSwitch;
class OnboardingDemoHead;
class OnboardingModel;
class PostureSettings;
class SensitivityDemo;
class SensitivityPicker;
class WindowShell;
struct WindowServices;

// A step's title and the lines under it, centred.
QWidget* makeOnboardingStepHeader(const char* titleKey, const char* bodyKey);

// What Nulva does: the nodding head and three points.
class WelcomeStep final : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeStep(QWidget* parent = nullptr);
    OnboardingDemoHead* demoHead() const { return m_head; }

private:
    OnboardingDemoHead* m_head;
};

// The settings window's display and start-up sections; the start-up switch only records the
// choice in the model, which applies it when the step is left forward.
class BasicsStep final : public QWidget {
    Q_OBJECT

public:
    BasicsStep(OnboardingModel& model, WindowShell& shell, QWidget* parent = nullptr);
    GeneralDisplaySection* display() const { return m_display; }
    GeneralStartupSection* startup() const { return m_startup; }

private:
    GeneralDisplaySection* m_display;
    GeneralStartupSection* m_startup;
};

// The two permission cards; the motion permission is read again each time the application
// becomes active (the user may have changed it elsewhere), not as the step appears.
class PermissionsStep final : public QWidget {
    Q_OBJECT

public:
    PermissionsStep(const WindowServices& services, QWidget* parent = nullptr);
    MotionPermissionCard* motion() const { return m_motion; }
    NotificationPermissionCard* notifications() const { return m_notifications; }

private:
    MotionPermissionCard* m_motion;
    NotificationPermissionCard* m_notifications;
};

// Sensitivity (its demo and the presets; custom only when already chosen) and the veil.
class PreferencesStep final : public QWidget {
    Q_OBJECT

public:
    PreferencesStep(PostureSettings& settings, QWidget* parent = nullptr);
    SensitivityDemo* demo() const { return m_demo; }
    SensitivityPicker* picker() const { return m_picker; }
    NulvaSwitch* veil() const { return m_veil; }

private:
    SensitivityDemo* m_demo;
    SensitivityPicker* m_picker;
    NulvaSwitch* m_veil;
};

} // namespace nulva
