#pragma once

namespace ravozozerir {
class NotificationAuthorizationCenter;
}

namespace nulva {

class BreakScheduling;
class CalibrationStore;
class Calibrator;
class ExerciseCoordinating;
class HeadMirror;
class HeadphoneRoute;
class HistoryStore;
class MeetingMonitor;
class MotionHub;
class PauseController;
class PostureEngine;
class PostureSettings;
class PresenceMonitor;
class ScreenVeiling;
class SlouchSoundPlaying;
class UprightLearning;

// The composition root's shared services as the settings and onboarding windows see them, in
// the order every window's views are given them. The shell fills it; it outlives the windows.
struct WindowServices {
    PostureSettings& settings;
    MotionHub& hub;
    CalibrationStore& calibration;
    PresenceMonitor& presence;
    PauseController& pause;
    HistoryStore& history;
    HeadphoneRoute& route;
    PostureEngine& engine;
    BreakScheduling& breaks;
    ravozozerir::NotificationAuthorizationCenter& notifications;
    MeetingMonitor& meeting;
    ExerciseCoordinating& exercises;
    Calibrator& calibrator;
    HeadMirror& mirror;
    UprightLearning& learning;
    // Beyond the fifteen: what the veil pane and the sound section preview.
    ScreenVeiling& veil;
    SlouchSoundPlaying& sound;
};

} // namespace nulva
