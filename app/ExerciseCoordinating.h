#pragma once

namespace nulva {

// What the shell uses of the exercise coordinator, the one owner of a running session.
class ExerciseCoordinating {
public:
    virtual ~ExerciseCoordinating() = default;
    // Ends and drops a session, if any.
    virtual void close() = 0;
    virtual bool hasSession() const = 0;
};

} // namespace nulva
