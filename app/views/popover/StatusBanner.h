#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "app/statusitem/StatusBannerContent.h"
#include "platform/combine/Combine.h"

class QHBoxLayout;
class QVariantAnimation;

namespace nulva {

class BannerProgressBar;
class NulvaEnvironment;
class NulvaPrimaryButton;
class ThemedLabel;

// The card at the top of the home page that speaks only when something needs the user: a
// missing permission, missing or unsuitable headphones, the upright posture being learnt,
// a pause or a quiet time. It re-reads the services whenever one of them publishes, and
// takes no space while it has nothing to say.
class StatusBanner final : public QWidget {
    Q_OBJECT

public:
    // openPermissionsSettings opens Nulva's own permissions settings (Linux has no system
    // page for head motion); empty: that button does nothing.
    explicit StatusBanner(NulvaEnvironment& environment, std::function<void()> openPermissionsSettings = {},
                          QWidget* parent = nullptr);
    ~StatusBanner() override;

    StatusBanner(const StatusBanner&) = delete;
    StatusBanner& operator=(const StatusBanner&) = delete;

    const std::optional<StatusBannerContent>& content() const { return m_content; }
    // What the services say now.
    StatusBannerInputs inputs() const;
    // The icon pulses while the headphones are awaited, unless Reduce Motion is on.
    bool isPulsing() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Icon;

    void subscribe();
    void reevaluate();
    void apply(const std::optional<StatusBannerContent>& content);
    void updatePulse();
    void perform(StatusBannerAction action);

    NulvaEnvironment& m_environment;
    std::function<void()> m_openPermissionsSettings;
    std::optional<StatusBannerContent> m_content;
    bool m_subscribing = false;
    bool m_pulsing = false;

    Icon* m_icon;
    ThemedLabel* m_title;
    ThemedLabel* m_body;
    BannerProgressBar* m_progress;
    QWidget* m_buttonRow;
    NulvaPrimaryButton* m_button;
    std::vector<platform::AnyCancellable> m_subscriptions;
};

} // namespace nulva
