/*
 * Describes changes to a scene node over time and plays them. An Action holds only the
 * description, built by the factory functions; start makes a run object with its own progress, so
 * one action can be started more than once. A run's step takes the time passed and returns nullopt
 * while it goes on, or the time it did not use once it has finished. SequenceRun and RepeatRun
 * hand that rest to the next run, so a part can begin within the same update in which the one
 * before it ends.
 */
#include "platform/scene/Action.h"

#include <cmath>
#include <limits>

#include "platform/scene/Node.h"

namespace platform {

namespace {

// NaN, infinite, zero and negative durations all become 0, and a run of length 0 finishes on its
// first step. An infinite wait therefore does not wait at all.
double sanitizedDuration(double duration)
{
    return std::isfinite(duration) && duration > 0 ? duration : 0.0;
}

class MoveRun final : public detail::ActionRun {
public:
    MoveRun(glm::vec3 delta, double duration, TimingFunction timing, bool reversed)
        : m_delta(delta)
        , m_duration(duration)
        , m_timing(timing)
        , m_reversed(reversed)
    {
    }

    std::optional<double> step(Node& node, double dt) override
    {
        // Read on the first step, so a move within a sequence begins where the parts before it
        // left the node. From then on each step overwrites the position, and changes made
        // elsewhere during the move are lost.
        if (!m_start)
            m_start = node.position();
        m_elapsed += dt;
        const bool done = m_elapsed >= m_duration;
        // Testing done first keeps a duration of 0 from dividing by zero and lands the last step
        // on exactly 1. Reversed, the timing curve is run from its end: with a linear curve and a
        // delta of 10, u = 0.25 gives 10 * (0.75 - 1) = -2.5, and u = 1 gives -10.
        const float u = done ? 1.0f : float(m_elapsed / m_duration);
        // Absolute from the start of the move, so repeated runs never drift.
        const glm::vec3 offset = m_reversed ? m_delta * (m_timing.value(1 - u) - 1) : m_delta * m_timing.value(u);
        node.setPosition(*m_start + offset);
        if (done)
            return m_elapsed - m_duration;
        return std::nullopt;
    }

private:
    glm::vec3 m_delta;
    double m_duration;
    TimingFunction m_timing;
    bool m_reversed;
    double m_elapsed = 0;
    std::optional<glm::vec3> m_start;
};

class WaitRun final : public detail::ActionRun {
public:
    explicit WaitRun(double duration)
        : m_duration(duration)
    {
    }

    std::optional<double> step(Node&, double dt) override
    {
        // The sum carries over between steps: a wait of 0.5 stepped twice by 0.3 reaches 0.6 and
        // returns the unused 0.1.
        m_elapsed += dt;
        if (m_elapsed >= m_duration)
            return m_elapsed - m_duration;
        return std::nullopt;
    }

private:
    double m_duration;
    double m_elapsed = 0;
};

class CustomRun final : public detail::ActionRun {
public:
    CustomRun(double duration, const Action::Block& block)
        : m_duration(duration)
        , m_block(block)
    {
    }

    std::optional<double> step(Node& node, double dt) override
    {
        m_elapsed += dt;
        // The last call gets the duration itself and not the overshoot, so a block sees the exact
        // end value. A step longer than the whole duration makes this the only call.
        if (m_elapsed >= m_duration) {
            if (m_block)
                m_block(node, m_duration);
            return m_elapsed - m_duration;
        }
        if (m_block)
            m_block(node, m_elapsed);
        return std::nullopt;
    }

private:
    double m_duration;
    Action::Block m_block;
    double m_elapsed = 0;
};

class SequenceRun final : public detail::ActionRun {
public:
    explicit SequenceRun(const std::vector<std::shared_ptr<const Action>>& actions)
        : m_actions(actions)
    {
    }

    std::optional<double> step(Node& node, double dt) override
    {
        // One update can pass through several parts. With waits of 0.2 and 0.3, a step of 0.4
        // finishes the first, gives the remaining 0.2 to the second and returns nullopt; a further
        // step of 0.2 returns 0.1.
        while (m_index < m_actions.size()) {
            if (!m_current)
                m_current = m_actions[m_index]->start();
            const auto left = m_current->step(node, dt);
            if (!left)
                return std::nullopt;
            dt = *left;
            m_current.reset();
            ++m_index;
        }
        // Reached when the parts are used up; an empty sequence gets here at once and returns the
        // whole of dt.
        return dt;
    }

private:
    std::vector<std::shared_ptr<const Action>> m_actions;
    std::size_t m_index = 0;
    std::unique_ptr<detail::ActionRun> m_current;
};

class RepeatRun final : public detail::ActionRun {
public:
    explicit RepeatRun(std::shared_ptr<const Action> body)
        : m_body(std::move(body))
    {
    }

    // Never returns a rest, so parts that follow a repeat in a sequence are not reached.
    std::optional<double> step(Node& node, double dt) override
    {
        // Enough for any real loop within one update, and a bound on a degenerate one.
        constexpr int maxRounds = 100000;
        // With a body of 0.25 and a dt of 0.6, two rounds finish and leave 0.1 for a third, which
        // returns nullopt. If the rounds run out, the time left is dropped.
        for (int round = 0; round < maxRounds; ++round) {
            if (!m_current)
                m_current = m_body->start();
            const auto left = m_current->step(node, dt);
            if (!left)
                return std::nullopt;
            // Worked out while dt still holds what this round was given, before the rest replaces
            // it.
            const double consumed = dt - *left;
            m_current.reset();
            dt = *left;
            // A body that takes no time runs once per update.
            if (!(consumed > 0))
                return std::nullopt;
        }
        return std::nullopt;
    }

private:
    std::shared_ptr<const Action> m_body;
    std::unique_ptr<detail::ActionRun> m_current;
};

} // namespace

Action::Action(Kind kind)
    : m_kind(kind)
{
}

std::shared_ptr<const Action> Action::moveBy(glm::vec3 delta, double duration, TimingFunction timing)
{
    auto action = std::shared_ptr<Action>(new Action(Kind::moveBy));
    action->m_delta = delta;
    action->m_duration = sanitizedDuration(duration);
    action->m_timing = timing;
    return action;
}

std::shared_ptr<const Action> Action::wait(double duration)
{
    auto action = std::shared_ptr<Action>(new Action(Kind::wait));
    action->m_duration = sanitizedDuration(duration);
    return action;
}

std::shared_ptr<const Action> Action::sequence(std::vector<std::shared_ptr<const Action>> actions)
{
    auto action = std::shared_ptr<Action>(new Action(Kind::sequence));
    for (auto& part : actions) {
        // Null parts are dropped because SequenceRun, reversed and duration use the parts without
        // checking them.
        if (part)
            action->m_actions.push_back(std::move(part));
    }
    return action;
}

std::shared_ptr<const Action> Action::repeatForever(std::shared_ptr<const Action> body)
{
    auto action = std::shared_ptr<Action>(new Action(Kind::repeatForever));
    // There must be one part, as start and reversed take front() unchecked. A null body becomes a
    // wait of 0, which does nothing once per update.
    action->m_actions.push_back(body ? std::move(body) : wait(0));
    return action;
}

std::shared_ptr<const Action> Action::custom(double duration, Block block)
{
    auto action = std::shared_ptr<Action>(new Action(Kind::custom));
    action->m_duration = sanitizedDuration(duration);
    action->m_block = std::move(block);
    return action;
}

// Builds a new action and leaves this one and its parts as they are, since others may share them.
std::shared_ptr<const Action> Action::reversed() const
{
    auto action = std::shared_ptr<Action>(new Action(*this));
    switch (m_kind) {
    case Kind::moveBy:
        // Flipped and not set, so reversing twice gives the original move.
        action->m_reversed = !m_reversed;
        break;
    case Kind::sequence:
        action->m_actions.clear();
        // Both the order and each part turn round: move A, wait, move B becomes B reversed, wait,
        // A reversed.
        for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it)
            action->m_actions.push_back((*it)->reversed());
        break;
    case Kind::repeatForever:
        action->m_actions = {m_actions.front()->reversed()};
        break;
    case Kind::wait:
    // A custom block is not turned round: it still gets its elapsed time rising.
    case Kind::custom:
        break;
    }
    return action;
}

double Action::duration() const
{
    switch (m_kind) {
    case Kind::sequence: {
        double sum = 0;
        // A repeat among the parts makes the sum infinite, and an empty sequence gives 0.
        for (const auto& part : m_actions)
            sum += part->duration();
        return sum;
    }
    case Kind::repeatForever:
        return std::numeric_limits<double>::infinity();
    case Kind::moveBy:
    case Kind::wait:
    case Kind::custom:
        return m_duration;
    }
    return m_duration;
}

// The run gets copies of the values and shared pointers to the parts, so it can outlive this
// action.
std::unique_ptr<detail::ActionRun> Action::start() const
{
    switch (m_kind) {
    case Kind::moveBy:
        return std::make_unique<MoveRun>(m_delta, m_duration, m_timing, m_reversed);
    case Kind::wait:
        return std::make_unique<WaitRun>(m_duration);
    case Kind::sequence:
        return std::make_unique<SequenceRun>(m_actions);
    case Kind::repeatForever:
        return std::make_unique<RepeatRun>(m_actions.front());
    case Kind::custom:
        return std::make_unique<CustomRun>(m_duration, m_block);
    }
    // Reached only for a kind outside the cases above: the run ends on its first step without
    // touching the node.
    return std::make_unique<WaitRun>(0);
}

} // namespace platform

