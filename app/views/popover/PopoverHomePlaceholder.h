#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "exercises/RoutineBreakLength.h"
#include "platform/combine/Combine.h"

namespace nulva {

class BreakCard;
class NulvaEnvironment;
class PopoverRouter;
class StatusBanner;
class ThemedLabel;

// The home page until the real one exists: the status banner, the break card under it while a
// break is due, and the status line; nothing made up.
class PopoverHomePlaceholder final : public QWidget {
    Q_OBJECT

public:
    PopoverHomePlaceholder(NulvaEnvironment& environment, PopoverRouter& router,
                           std::function<void()> openPermissionsSettings, QWidget* parent = nullptr);
    ~PopoverHomePlaceholder() override;

    StatusBanner* banner() const { return m_banner; }
    BreakCard* breakCard() const { return m_breakCard; }
    ThemedLabel* statusLine() const { return m_statusLine; }

private:
    void updateStatusLine();

    NulvaEnvironment& m_environment;
    RoutineBreakLength m_breakLength;
    StatusBanner* m_banner;
    BreakCard* m_breakCard;
    ThemedLabel* m_statusLine;
    bool m_subscribing = false;
    std::vector<platform::AnyCancellable> m_subscriptions;
};

} // namespace nulva
