/*
 * Plays nothing: play() stores a record of the request and hands back a cue that writes to that
 * same record. The test keeps reading the record through the shared pointer in m_cues, even after
 * the cue is destroyed. Ends and failures, scripted or asked for by index, go through report(),
 * which posts to the main run loop, so no event callback runs inside play(), finish() or fail().
 */
#include "platform/audio/FakeAudioPlayback.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/RunLoop.h"

namespace platform {

namespace {

class FakeCue final : public AudioCue {
public:
    explicit FakeCue(std::shared_ptr<FakeAudioPlayback::Cue> record)
        : m_record(std::move(record))
    {
    }
    ~FakeCue() override { m_record->destroyed = true; }

    std::uint64_t committedFrames() const override { return m_record->committed; }
    // An end cannot lie before what is already committed: with 100 frames committed, endAt(40)
    // records 100 and endAt(250) records 250.
    void endAt(std::uint64_t frame) override { m_record->endFrame = std::max(frame, m_record->committed); }

private:
    std::shared_ptr<FakeAudioPlayback::Cue> m_record;
};

} // namespace

std::vector<float> FakeAudioPlayback::Cue::samples(std::uint32_t channel) const
{
    std::vector<float> all;
    for (const auto& buffer : buffers) {
        const auto run = buffer->channel(channel);
        all.insert(all.end(), run.begin(), run.end());
    }
    return all;
}

std::uint64_t FakeAudioPlayback::Cue::frames() const
{
    std::uint64_t total = 0;
    for (const auto& buffer : buffers)
        total += buffer->frameLength();
    return total;
}

std::unique_ptr<AudioCue> FakeAudioPlayback::play(Buffers buffers, float gain, AudioCueEvents events)
{
    auto record = std::make_shared<Cue>();
    // Read before the next line moves the buffers away; an empty list gets the default format.
    record->format = buffers.empty() ? PcmFormat{} : buffers.front()->format();
    record->buffers = std::move(buffers);
    record->gain = gain;
    record->events = std::move(events);
    m_cues.push_back(record);
    if (m_nextFailure) {
        // The exchange clears the scripted failure, so it hits one play() only.
        report(record, std::exchange(m_nextFailure, std::nullopt));
    }
    return std::make_unique<FakeCue>(record);
}

void FakeAudioPlayback::finish(std::size_t index)
{
    // An index that no play() has filled throws std::out_of_range.
    report(m_cues.at(index), std::nullopt);
}

void FakeAudioPlayback::fail(std::size_t index, std::string reason)
{
    report(m_cues.at(index), std::move(reason));
}

std::size_t FakeAudioPlayback::sounding() const
{
    return static_cast<std::size_t>(std::count_if(m_cues.begin(), m_cues.end(), [](const auto& cue) { return !cue->destroyed; }));
}

void FakeAudioPlayback::report(const std::shared_ptr<Cue>& cue, std::optional<std::string> failure)
{
    RunLoop::main().post([cue, failure] {
        // Tested when the task runs, not when it is posted: finish(0) followed by fail(0, ...) in
        // the same turn calls finished alone.
        if (cue->destroyed || cue->reported)
            return;
        cue->reported = true;
        if (failure) {
            if (cue->events.failed)
                cue->events.failed(*failure);
        } else if (cue->events.finished) {
            cue->events.finished();
        }
    });
}

} // namespace platform
