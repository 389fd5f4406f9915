#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "platform/combine/Combine.h"
#include "platform/foundation/NotificationCenter.h"

class QHideEvent;
class QShowEvent;

namespace nulva {

class NulvaDropdown;
class NulvaSecondaryButton;
class NulvaSwitch;
class SettingRow;
class SettingsSection;
class WindowShell;

// The display section: appearance and interface language, each stored by the shell as the
// user chooses it. Its controls are named after the prefix (".appearancePicker",
// ".languagePicker"); the settings window and onboarding both show it.
class GeneralDisplaySection final : public QWidget {
    Q_OBJECT

public:
    GeneralDisplaySection(const QString& idPrefix, WindowShell& shell, QWidget* parent = nullptr);

    NulvaDropdown* appearancePicker() const { return m_appearance; }
    NulvaDropdown* languagePicker() const { return m_language; }

private:
    NulvaDropdown* m_appearance;
    NulvaDropdown* m_language;
};

// A switch's value kept elsewhere (onboarding's choice, applied when it finishes).
struct PendingSwitch {
    const platform::Published<bool>& value;
    std::function<void(bool)> set;
};

// The start-up section: launch at login. Without a pending switch it shows the login item as
// the system reports it, with the service's message as its detail and the approval button
// while approval is needed, and reads the login item again when shown and at each activation;
// with one, the switch edits only that. Its controls are named after the prefix
// (".launchAtLogin", ".openLoginItems").
class GeneralStartupSection final : public QWidget {
    Q_OBJECT

public:
    GeneralStartupSection(const QString& idPrefix, std::optional<PendingSwitch> pendingIsOn, WindowShell& shell,
                          QWidget* parent = nullptr);
    ~GeneralStartupSection() override;

    NulvaSwitch* launchAtLogin() const { return m_switch; }
    NulvaSecondaryButton* openLoginItems() const { return m_open; }
    SettingRow* row() const { return m_row; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshRow();

    WindowShell& m_shell;
    bool m_pending;
    NulvaSwitch* m_switch;
    NulvaSecondaryButton* m_open;
    SettingRow* m_row;
    std::optional<platform::ObserverToken> m_activation;
};

} // namespace nulva
