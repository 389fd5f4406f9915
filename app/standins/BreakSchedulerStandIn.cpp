/*
 * Stores the due flag; a change calls onDueChange, then onWithdraw if it was cleared.
 */
#include "app/standins/BreakSchedulerStandIn.h"

namespace nulva {

void BreakSchedulerStandIn::setDue(bool due)
{
    if (due == m_due)
        return;
    m_due = due;
    if (onDueChange)
        onDueChange(due);
    if (!due && onWithdraw)
        onWithdraw();
}

} // namespace nulva
