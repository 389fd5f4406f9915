#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "platform/foundation/NotificationCenter.h"
#include "windows/PermissionRows.h"

class QHideEvent;
class QShowEvent;

namespace ravozozerir {
class NotificationAuthorizationCenter;
}

namespace nulva {

class ActivitySpinner;
class MotionHub;
class NulvaPrimaryButton;
class NulvaSecondaryButton;
class ThemedLabel;

// A permission on a card: its symbol and name, the status and the one action that fits it,
// and below them what the permission is for. The identifier names the card and prefixes its
// parts (".granted", ".allow", ".openSettings").
class PermissionCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 12;
    static constexpr int lineHeight = 26;

    // Texts already localised.
    PermissionCard(const char* symbol, const QString& name, const QString& description, const QString& identifier,
                   QWidget* parent = nullptr);

    void setStatus(const PermissionStatus& status);
    // The action's button runs run.
    void setAction(PermissionAction action, std::function<void()> run);
    void setRow(const PermissionRow& row, std::function<void()> allow, std::function<void()> openSettings);

    const PermissionStatus& status() const { return m_status; }
    PermissionAction action() const { return m_action; }
    QWidget* grantedView() const { return m_granted; }
    ThemedLabel* deniedLabel() const { return m_denied; }
    ActivitySpinner* spinner() const { return m_spinner; }
    NulvaPrimaryButton* allowButton() const { return m_allow; }
    NulvaSecondaryButton* openSettingsButton() const { return m_openSettings; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PermissionStatus m_status;
    PermissionAction m_action = PermissionAction::none;
    std::function<void()> m_run;
    QWidget* m_granted;
    ThemedLabel* m_denied;
    ThemedLabel* m_custom;
    ActivitySpinner* m_spinner;
    NulvaPrimaryButton* m_allow;
    NulvaSecondaryButton* m_openSettings;
};

// Head motion: granted, refused, or to be asked for (a spinner while asking). Follows the
// hub's authorization and its request in flight. Linux has no motion privacy page: a refused
// permission shows no settings button.
// Head motion, from the hub. While the card is on screen the permission is read again each time
// the application becomes active (the user may have changed it elsewhere) and, with
// `OnAppear::read`, also as the card appears.
class MotionPermissionCard final : public PermissionCard {
    Q_OBJECT

public:
    enum class OnAppear { read, wait };
    MotionPermissionCard(MotionHub& hub, OnAppear onAppear, QWidget* parent = nullptr);
    ~MotionPermissionCard() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    MotionHub& m_hub;
    OnAppear m_onAppear;
    std::optional<platform::ObserverToken> m_activation;
};

// Notifications, from the centre's status and the card's own request; the centre polls while
// the card is on screen.
class NotificationPermissionCard final : public PermissionCard {
    Q_OBJECT

public:
    explicit NotificationPermissionCard(ravozozerir::NotificationAuthorizationCenter& center,
                                        QWidget* parent = nullptr);
    ~NotificationPermissionCard() override;

    NotificationPermissionModel& model() { return *m_model; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    std::unique_ptr<NotificationPermissionModel> m_model;
};

} // namespace nulva
