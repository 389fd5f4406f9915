#pragma once

#include <functional>

namespace platform {

// Where background work runs: a worker pool or a serial queue in the program, the calling
// thread in unit tests.
class Executor {
public:
    using Job = std::function<void()>;
    virtual ~Executor() = default;
    virtual void execute(Job job) = 0;
};

// Runs each job at once on the calling thread.
class InlineExecutor final : public Executor {
public:
    void execute(Job job) override;
};

} // namespace platform
