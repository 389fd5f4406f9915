/*
 * Counts claims on the regular policy: the first acquire saves the current policy and switches,
 * the last release restores it, and calls in between only move the count.
 */
#include "services/ActivationPolicyCoordinator.h"

namespace ravozozerir {

using platform::ActivationPolicy;
using platform::AppPort;

ActivationPolicyCoordinator& ActivationPolicyCoordinator::shared()
{
    static auto* coordinator = new ActivationPolicyCoordinator;
    return *coordinator;
}

void ActivationPolicyCoordinator::acquire()
{
    if (m_refCount++ > 0)
        return;
    AppPort& app = AppPort::shared();
    m_priorPolicy = app.activationPolicy();
    if (*m_priorPolicy != ActivationPolicy::regular)
        app.setActivationPolicy(ActivationPolicy::regular);
}

platform::Hold ActivationPolicyCoordinator::hold()
{
    acquire();
    // The lifetime guard makes a late token harmless.
    return platform::Hold(m_lifetime.whileAlive([this] { release(); }));
}

void ActivationPolicyCoordinator::release()
{
    if (m_refCount < 1)
        return;
    if (--m_refCount > 0)
        return;
    // A policy that was regular from the start was never changed, so nothing is put back.
    if (m_priorPolicy && *m_priorPolicy != ActivationPolicy::regular)
        AppPort::shared().setActivationPolicy(*m_priorPolicy);
    m_priorPolicy.reset();
}

} // namespace ravozozerir
