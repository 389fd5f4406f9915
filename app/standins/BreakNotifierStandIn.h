#pragma once

#include "nudges/BreakNotifying.h"

namespace nulva {

// Until the break notifier lands: posts nothing; the withdrawal only moves the generation.
class BreakNotifierStandIn final : public BreakNotifying {
public:
    void attach() override {}
    void detach() override { ++m_generation; }
    void post(double) override {}
    void withdraw() override { ++m_generation; }
    std::uint64_t generation() const override { return m_generation; }

private:
    std::uint64_t m_generation = 0;
};

} // namespace nulva
