#pragma once

#include <string>

namespace nulva {

// Where speech in progress may be cut.
enum class SpeechBoundary {
    immediate,
    word,
};

// The program's one speaking voice, as the exercises use it: a key is looked up in the
// interface language and spoken; a key without a translation is never read out.
class CueSpeaking {
public:
    virtual ~CueSpeaking() = default;
    // Speaks the key's text at once, cutting off whatever is being spoken.
    virtual void speak(const std::string& key) = 0;
    // Stops the speech in progress, at once or at the next word boundary.
    virtual void stop(SpeechBoundary boundary) = 0;
};

} // namespace nulva
