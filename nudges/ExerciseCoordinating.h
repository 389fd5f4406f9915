#pragma once

namespace nulva {

// What the shell uses of the exercise coordinator, the one owner of a running session.
class ExerciseCoordinating {
public:
    virtual ~ExerciseCoordinating() = default;
    // Ends and drops a session, if any.
    virtual void close() = 0;
    virtual bool hasSession() const = 0;
    // A session exists and has reached its end.
    virtual bool hasFinishedSession() const = 0;
    // Starts the neck-break routine unless one is running (a finished one is replaced).
    virtual void start() = 0;
    // Resumes a paused session; anything else is left alone.
    virtual void resumeSession() = 0;
    // The popover closed: a running routine pauses, and one left paused long enough is
    // abandoned.
    virtual void pauseForPopoverClose() = 0;
};

} // namespace nulva
