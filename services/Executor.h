#pragma once

#include <functional>

namespace ravozozerir {

// Where background work of the library runs: a worker pool in the program, the calling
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

} // namespace ravozozerir
