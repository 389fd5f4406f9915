#pragma once

#include <optional>

#include "nudges/BreakScheduling.h"

namespace nulva {

// Until the break scheduler lands: never due by itself; setDue only moves the flag and
// tells the callbacks, as the real one does.
class BreakSchedulerStandIn final : public BreakScheduling {
public:
    void start() override {}
    void cancelSubscriptions() override {}
    bool isDue() const override { return m_due; }
    void setDue(bool due) override;
    void setSnoozedUntil(platform::Date date) override { m_snoozedUntil = date; }
    void recordBreakTaken() override {}

private:
    bool m_due = false;
    std::optional<platform::Date> m_snoozedUntil;
};

} // namespace nulva
