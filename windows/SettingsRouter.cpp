/*
 * Changes the selected tab through one unconditional assignment to the published value.
 */
#include "windows/SettingsRouter.h"

namespace nulva {

void SettingsRouter::select(SettingsTab tab)
{
    m_selectedTab = tab;
}

} // namespace nulva
