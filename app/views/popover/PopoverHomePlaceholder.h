#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "platform/combine/Combine.h"

namespace nulva {

class NulvaEnvironment;
class StatusBanner;
class ThemedLabel;

// The home page until the real one exists: the status banner and the status line, nothing
// made up.
class PopoverHomePlaceholder final : public QWidget {
    Q_OBJECT

public:
    PopoverHomePlaceholder(NulvaEnvironment& environment, std::function<void()> openPermissionsSettings,
                           QWidget* parent = nullptr);
    ~PopoverHomePlaceholder() override;

    StatusBanner* banner() const { return m_banner; }
    ThemedLabel* statusLine() const { return m_statusLine; }

private:
    void updateStatusLine();

    NulvaEnvironment& m_environment;
    StatusBanner* m_banner;
    ThemedLabel* m_statusLine;
    bool m_subscribing = false;
    std::vector<platform::AnyCancellable> m_subscriptions;
};

} // namespace nulva
