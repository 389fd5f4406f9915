/*
 * Plays PCM cues through PulseAudio. play() joins the buffers into one interleaved run of floats,
 * builds a Cue and connects it; the stream opens once the shared client's context is ready. From
 * then on libpulse asks for data, write() hands over frames up to m_endFrame, and a drain is
 * requested once that frame is reached. A completed drain or an error becomes the cue's single
 * report, posted to the main loop. The client's lock guards the state that both threads use.
 */
#include "platform/audio/PulseAudioPlayback.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/volume.h>

#include "platform/audio/PulseAudioClient.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

namespace {

// How far ahead of the ear the stream is fed: a cue cut at a frame can only end once what
// was handed over has played.
constexpr pa_usec_t targetLatency = 100 * 1000;

} // namespace

// One cue: its stream on the client's connection. The callbacks run on the libpulse thread with
// the client's lock held; the main thread takes the lock for everything it touches.
class PulseAudioPlayback::Cue final : public AudioCue {
public:
    // The frame count is taken from m_samples because frames has already been moved from. 96000
    // floats in stereo give 48000 frames; the lower bound of 1 avoids a division by zero when the
    // format has no channels.
    Cue(std::shared_ptr<PulseAudioClient> client, PcmFormat format, std::vector<float> frames, float gain,
        AudioCueEvents events)
        : m_client(std::move(client))
        , m_format(format)
        , m_samples(std::move(frames))
        , m_totalFrames(m_samples.size() / std::max<std::uint32_t>(format.channels, 1))
        , m_endFrame(m_totalFrames)
        , m_gain(gain)
        , m_events(std::make_shared<const AudioCueEvents>(std::move(events)))
        , m_watch(m_lifetime.watch())
    {
    }

    ~Cue() override
    {
        m_lifetime.end();
        if (!m_client->isRunning())
            return;
        PulseAudioLock lock(*m_client);
        m_client->removeStateListener(m_listener);
        teardown();
    }

    Cue(const Cue&) = delete;
    Cue& operator=(const Cue&) = delete;

    // Main thread, once.
    void connect()
    {
        // Failures here are not returned: they go through report(), so the caller still gets its
        // cue and hears of the failure from the main loop.
        if (!m_client->isRunning()) {
            report("no audio thread");
            return;
        }
        PulseAudioLock lock(*m_client);
        // Registered before the state is read, and under the same lock, so no change can slip in
        // between. States of any context other than the one this cue holds are ignored.
        m_listener = m_client->addStateListener([this](pa_context* context, int state) {
            if (context == m_context)
                contextIs(static_cast<pa_context_state_t>(state));
        });
        m_context = m_client->context();
        if (!m_context) {
            report("no pulseaudio context");
            return;
        }
        pa_context_ref(m_context);
        // The shared connection may have been ready long before this cue, in which case no further
        // state change would come to open the stream.
        contextIs(pa_context_get_state(m_context));
    }

    std::uint64_t committedFrames() const override
    {
        if (!m_client->isRunning())
            return 0;
        PulseAudioLock lock(*m_client);
        // Frames handed to libpulse, not frames heard: playback runs behind this count by the
        // stream's latency.
        return m_written;
    }

    void endAt(std::uint64_t frame) override
    {
        if (!m_client->isRunning())
            return;
        PulseAudioLock lock(*m_client);
        // Keeps m_written <= m_endFrame, which the subtraction in write() relies on, and lets the
        // end only move earlier. With 4800 frames written and an end of 48000, endAt(1000) gives
        // 4800 and endAt(24000) gives 24000; a later endAt(30000) leaves 24000.
        m_endFrame = std::clamp(frame, m_written, m_endFrame);
        // If everything up to the new end is already handed over, the drain starts here rather
        // than at the next write request. A stream that is not ready yet is left to write(), which
        // drains when it finds nothing more to send.
        if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY && m_written >= m_endFrame)
            drain();
    }

private:
    // With the lock held.
    void teardown()
    {
        // Cancelled first, since the pending drain holds a raw pointer to this cue.
        if (m_drainOperation) {
            pa_operation_cancel(m_drainOperation);
            pa_operation_unref(m_drainOperation);
            m_drainOperation = nullptr;
        }
        if (m_stream) {
            // Callbacks are cleared before disconnecting: they too carry a raw pointer, and the
            // disconnect would otherwise reach onStreamState() as a termination and be reported as
            // a failure.
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
        // The connection is the client's: only this cue's hold on it ends.
        if (m_context) {
            pa_context_unref(m_context);
            m_context = nullptr;
        }
    }

    // With the lock held: hands the outcome to the main loop, once per cue.
    void report(std::optional<std::string> failure)
    {
        // The first outcome wins, so an error arriving after a finished drain, or a second error,
        // is dropped.
        if (m_reported)
            return;
        m_reported = true;
        RunLoop::main().post(m_watch.whileAlive([events = m_events, failure = std::move(failure)] {
            if (failure) {
                if (events->failed)
                    events->failed(*failure);
            } else if (events->finished) {
                events->finished();
            }
        }));
    }

    void openStream()
    {
        pa_sample_spec spec;
        spec.format = PA_SAMPLE_FLOAT32LE;
        spec.rate = static_cast<std::uint32_t>(m_format.sampleRate);
        spec.channels = static_cast<std::uint8_t>(m_format.channels);
        pa_channel_map map;
        if (!pa_sample_spec_valid(&spec) || !pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT)) {
            report("unsupported sample format");
            return;
        }
        // The stream takes its format from the cue, and the extended channel map also covers
        // channel counts that have no standard layout.
        m_stream = pa_stream_new(m_context, "Nulva cue", &spec, &map);
        if (!m_stream) {
            report(pa_strerror(pa_context_errno(m_context)));
            return;
        }
        pa_stream_set_state_callback(m_stream, &Cue::onStreamState, this);
        pa_stream_set_write_callback(m_stream, &Cue::onWrite, this);

        pa_buffer_attr attributes;
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        // Given in bytes: at 48000 Hz in stereo, 100 ms is 4800 frames of 8 bytes, so 38400. The
        // fields set to -1 are left to the server's defaults.
        attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(targetLatency, &spec));
        attributes.prebuf = static_cast<std::uint32_t>(-1);
        attributes.minreq = static_cast<std::uint32_t>(-1);
        attributes.fragsize = static_cast<std::uint32_t>(-1);
        pa_cvolume volume;
        pa_cvolume_set(&volume, spec.channels, pa_sw_volume_from_linear(clampedGain(m_gain)));
        if (pa_stream_connect_playback(m_stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY, &volume, nullptr) < 0)
            report(pa_strerror(pa_context_errno(m_context)));
    }

    void write(std::size_t bytes)
    {
        const std::size_t frameBytes = sizeof(float) * m_format.channels;
        // Only whole frames go out, and never past the end. In stereo a request for 4096 bytes
        // allows 512 frames; with 100 left before m_endFrame, 100 are written and the drain
        // follows. An empty cue writes nothing and drains on its first request.
        const std::uint64_t frames = std::min<std::uint64_t>(bytes / frameBytes, m_endFrame - m_written);
        if (frames > 0) {
            const float* start = m_samples.data() + m_written * m_format.channels;
            // Without a free callback libpulse copies the data, so m_samples is not tied to the
            // stream's buffer.
            if (pa_stream_write(m_stream, start, frames * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
                report(pa_strerror(pa_context_errno(m_context)));
                return;
            }
            m_written += frames;
        }
        if (m_written >= m_endFrame)
            drain();
    }

    void drain()
    {
        // Both write() and endAt() can arrive here repeatedly once the end is reached; one drain
        // at a time is pending, and none is requested after one has succeeded.
        if (m_drainOperation || m_drained)
            return;
        m_drainOperation = pa_stream_drain(m_stream, &Cue::onDrained, this);
        if (!m_drainOperation)
            report(pa_strerror(pa_context_errno(m_context)));
    }

    // With the lock held.
    void contextIs(pa_context_state_t state)
    {
        switch (state) {
        case PA_CONTEXT_READY:
            // connect() and the listener can both deliver the ready state, yet a cue opens one
            // stream, and none after it has reported.
            if (!m_stream && !m_reported)
                openStream();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            report(pa_strerror(pa_context_errno(m_context)));
            break;
        default:
            break;
        }
    }

    static void onStreamState(pa_stream* stream, void* userdata)
    {
        auto* self = static_cast<Cue*>(userdata);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            self->report(pa_strerror(pa_context_errno(self->m_context)));
            break;
        default:
            break;
        }
    }

    static void onWrite(pa_stream*, std::size_t bytes, void* userdata)
    {
        static_cast<Cue*>(userdata)->write(bytes);
    }

    static void onDrained(pa_stream*, int success, void* userdata)
    {
        auto* self = static_cast<Cue*>(userdata);
        // Released whatever the result, so teardown() does not cancel an operation that has
        // already completed.
        if (self->m_drainOperation) {
            pa_operation_unref(self->m_drainOperation);
            self->m_drainOperation = nullptr;
        }
        if (!success)
            return;
        self->m_drained = true;
        self->report(std::nullopt);
    }

    std::shared_ptr<PulseAudioClient> m_client;
    std::uint64_t m_listener = 0;
    PcmFormat m_format;
    std::vector<float> m_samples;
    // Initialized from m_samples, and m_endFrame from this, so the declaration order of the three
    // matters.
    std::uint64_t m_totalFrames;
    // Under the loop's lock.
    std::uint64_t m_written = 0;
    std::uint64_t m_endFrame;
    float m_gain;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    pa_operation* m_drainOperation = nullptr;
    bool m_drained = false;
    bool m_reported = false;
    // Kept by what is posted, so that a report may drop the cue that made it.
    std::shared_ptr<const AudioCueEvents> m_events;
    Lifetime m_lifetime;
    // Taken on the main thread for the libpulse thread's posts.
    Lifetime::Watch m_watch;
};

PulseAudioPlayback::PulseAudioPlayback() = default;

PulseAudioPlayback::~PulseAudioPlayback() = default;

std::unique_ptr<AudioCue> PulseAudioPlayback::play(Buffers buffers, float gain, AudioCueEvents events)
{
    // Taken with the first cue and kept, so later cues share the same connection.
    if (!m_client)
        m_client = PulseAudioClient::shared();
    // The first buffer sets the format of the whole cue. Buffers in another format are skipped,
    // not converted, because one stream has one sample spec.
    PcmFormat format = buffers.empty() ? PcmFormat{} : buffers.front()->format();
    std::vector<float> frames;
    for (const auto& buffer : buffers) {
        if (buffer->format() != format)
            continue;
        const std::vector<float> run = buffer->interleaved();
        frames.insert(frames.end(), run.begin(), run.end());
    }
    auto cue = std::make_unique<Cue>(m_client, format, std::move(frames), gain, std::move(events));
    cue->connect();
    return cue;
}

} // namespace platform
