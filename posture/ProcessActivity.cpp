/*
 * Counts constructions and destructions in two process-wide atomic counters that only grow, so the
 * number of living activities is their difference.
 */
#include "posture/ProcessActivity.h"

#include <atomic>
#include <utility>

namespace nulva {

namespace {

std::atomic<int> g_begun{0};
std::atomic<int> g_ended{0};

} // namespace

ProcessActivity::ProcessActivity(std::uint64_t options, std::string reason)
    : m_options(options)
    , m_reason(std::move(reason))
{
    g_begun.fetch_add(1);
}

ProcessActivity::~ProcessActivity()
{
    g_ended.fetch_add(1);
}

int ProcessActivity::begun()
{
    return g_begun.load();
}

int ProcessActivity::ended()
{
    return g_ended.load();
}

} // namespace nulva
