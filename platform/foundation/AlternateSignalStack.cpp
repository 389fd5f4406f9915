/*
 * Installs a signal stack for the calling thread and ties its memory to the thread's lifetime.
 * ensureAlternateSignalStack first looks for a usable stack already in place, otherwise maps one
 * with a guard page and records it in a thread-local owner. That owner's destructor unregisters
 * and unmaps it when the thread ends. Since this state is per thread, each thread that needs the
 * stack must make the call itself.
 */
#include "platform/foundation/AlternateSignalStack.h"

#include <csignal>
#include <cstddef>

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t stackBytes = 256 * 1024;
constexpr std::size_t minimumKept = 32 * 1024;

// Unmaps the thread's own stack when the thread ends.
struct OwnedStack {
    // Start of the whole mapping, guard page included; the stack proper begins one page above.
    // Null when this thread mapped nothing, as when an existing stack was kept.
    void* base = nullptr;
    std::size_t size = 0;
    ~OwnedStack()
    {
        if (!base)
            return;
        stack_t current{};
        // Unregisters the stack only if it is still the current one, since other code may have
        // installed its own meanwhile. This must precede the munmap, or the kernel would keep an
        // address that is no longer mapped.
        if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == static_cast<char*>(base) + pageSize()) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            ::sigaltstack(&off, nullptr);
        }
        ::munmap(base, size);
    }
    static std::size_t pageSize()
    {
        const long page = ::sysconf(_SC_PAGESIZE);
        return page > 0 ? std::size_t(page) : 4096;
    }
};

thread_local OwnedStack t_stack;
thread_local bool t_checked = false;

} // namespace

bool ensureAlternateSignalStack()
{
    // Set only on success, so a thread whose attempt failed tries again at its next call.
    if (t_checked)
        return true;

    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= minimumKept) {
        t_checked = true;
        return true;
    }

    // A guard page below the stack turns an overflow of the handler itself into a clean fault.
    const std::size_t guard = OwnedStack::pageSize();
    void* base = ::mmap(nullptr, stackBytes + guard, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return false;
    ::mprotect(base, guard, PROT_NONE);

    stack_t stack{};
    stack.ss_sp = static_cast<char*>(base) + guard;
    stack.ss_size = stackBytes;
    stack.ss_flags = 0;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(base, stackBytes + guard);
        return false;
    }
    // Ownership passes to the thread-local object only once the kernel has accepted the stack; the
    // failure path above unmaps it directly.
    t_stack.base = base;
    t_stack.size = stackBytes + guard;
    t_checked = true;
    return true;
}

} // namespace platform
