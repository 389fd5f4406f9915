#pragma once

#include "nudges/CueSpeaking.h"

namespace nulva {

// A voice that says nothing: the exercises' cues go unspoken.
class SilentCueSpeaking final : public CueSpeaking {
public:
    void speak(const std::string&) override {}
    void stop(SpeechBoundary) override {}
};

} // namespace nulva
