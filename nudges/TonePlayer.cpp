#include "nudges/TonePlayer.h"

#include <string>
#include <utility>

namespace nulva {

TonePlayer::TonePlayer(std::shared_ptr<platform::AudioPlayback> playback)
    : m_playback(std::move(playback))
    , m_log("studio.quorvale.Nulva", "posture")
{
}

TonePlayer::~TonePlayer()
{
    stop();
}

void TonePlayer::play(std::shared_ptr<const platform::PcmBuffer> buffer, float volume)
{
    stop();
    if (!buffer)
        return;
    const platform::PcmFormat format = buffer->format();
    const auto leadFrames = static_cast<std::uint32_t>(format.sampleRate * leadIn);
    auto lead = std::make_shared<const platform::PcmBuffer>(format, leadFrames);
    const double duration = buffer->duration();

    // A cue reports nothing once it is dropped, so a report is always the current cue's.
    platform::AudioCueEvents events;
    events.finished = [this] { stop(); };
    events.failed = [this](const std::string& reason) {
        m_log.error("slouch sound failed: " + reason);
        stop();
    };
    m_engine = m_playback->play({std::move(lead), std::move(buffer)}, platform::clampedGain(volume), std::move(events));
    // Only for an output that never says the cue has played: one that does ends it then.
    m_stopWork = platform::RunLoop::main().postAfter(leadIn + duration + tail, [this] { stop(); });
}

void TonePlayer::stop()
{
    m_stopWork.cancel();
    m_engine.reset();
}

} // namespace nulva
