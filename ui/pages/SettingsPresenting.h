#pragma once

namespace nulva {

enum class SettingsTab {
    general,
    posture,
    veil,
    exercises,
    permissions,
    about,
};

// The settings window presenter as the shell uses it.
class SettingsPresenting {
public:
    virtual ~SettingsPresenting() = default;
    virtual bool hasWindow() const = 0;
    virtual void closeWindow() = 0;
    // Does nothing until onboarding is completed.
    virtual void show(SettingsTab tab) = 0;
};

} // namespace nulva
