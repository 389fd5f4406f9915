#pragma once

namespace platform {
class RunLoop;
} // namespace platform

namespace nulva {

class BreakScheduling;
class CalibrationStore;
class CueSpeaking;
class HapticFeedback;
class HistoryStore;
class MotionHub;
class PostureEngine;
class PostureSettings;
class TelemetrySink;

// What an exercise session works with, all owned elsewhere and outliving every session.
// Time is the loop's clock.
struct ExerciseServices {
    platform::RunLoop& loop;
    MotionHub& hub;
    CalibrationStore& calibration;
    PostureEngine& engine;
    HistoryStore& history;
    BreakScheduling& breaks;
    CueSpeaking& speech;
    HapticFeedback& haptics;
    PostureSettings& settings;
    // Null: no usage events.
    TelemetrySink* telemetry = nullptr;
};

} // namespace nulva
