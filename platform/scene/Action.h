#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/TimingFunction.h"

namespace platform {

class Node;

namespace detail {

// One running instance of an action.
class ActionRun {
public:
    virtual ~ActionRun() = default;
    // Advances by dt seconds (≥ 0). Returns the part of dt left over when the action ended
    // within it (it ends at its exact time), or nothing while it still runs.
    virtual std::optional<double> step(Node& node, double dt) = 0;
};

} // namespace detail

// An immutable description of something a node does over time; run it with Node::runAction.
class Action {
public:
    // elapsed runs from 0 to the duration; the block gets the duration itself exactly once,
    // at the end.
    using Block = std::function<void(Node& node, double elapsed)>;

    // Moves the node by delta relative to where it is when the move starts.
    static std::shared_ptr<const Action> moveBy(glm::vec3 delta, double duration,
                                                TimingFunction timing = TimingFunction::linear());
    static std::shared_ptr<const Action> wait(double duration);
    static std::shared_ptr<const Action> sequence(std::vector<std::shared_ptr<const Action>> actions);
    static std::shared_ptr<const Action> repeatForever(std::shared_ptr<const Action> action);
    static std::shared_ptr<const Action> custom(double duration, Block block);

    // The same motion backwards; a custom block cannot be reversed and stays as it is.
    std::shared_ptr<const Action> reversed() const;
    // Seconds; infinite for a repeatForever.
    double duration() const;

    std::unique_ptr<detail::ActionRun> start() const;

private:
    enum class Kind {
        moveBy,
        wait,
        sequence,
        repeatForever,
        custom,
    };

    explicit Action(Kind kind);

    Kind m_kind;
    glm::vec3 m_delta{0};
    double m_duration = 0;
    TimingFunction m_timing = TimingFunction::linear();
    bool m_reversed = false;
    std::vector<std::shared_ptr<const Action>> m_actions;
    Block m_block;
};

} // namespace platform
