/*
 * Lowers a veil over the screens as the coverage in VeilModel grows, and lifts it again. A
 * repeating clock drives tick(), which reads the inputs, advances the model and then calls show()
 * or hide(). The clock starts when tracking begins or a preview is asked for, and tick() cancels
 * it once nothing is left to do. Windows are kept only while a veil is down or lifting, and an
 * active m_hideWork marks the lifting. start() connects the triggers; stop() takes everything down
 * at once.
 */
#include "nudges/ScreenVeilController.h"

#include <stdexcept>
#include <utility>

#include "nudges/VeilReadings.h"
#include "platform/appkit/ScreenPort.h"
#include "posture/MeetingMonitor.h"
#include "posture/PostureEngine.h"
#include "posture/PostureSettings.h"
#include "posture/TelemetrySink.h"
#include "ui/style/AccessibilityOptions.h"

namespace nulva {

namespace {

double uptime()
{
    return platform::RunLoop::main().uptime();
}

bool reduceMotion()
{
    return AccessibilityOptions::shared().reduceMotion.value();
}

} // namespace

ScreenVeilController::ScreenVeilController(PostureEngine& engine, PostureSettings& settings, MeetingMonitor& meeting,
                                           Ports ports)
    : ScreenVeilController(std::make_unique<EngineVeilReadings>(engine), settings, meeting, std::move(ports))
{
}

ScreenVeilController::ScreenVeilController(std::unique_ptr<VeilReadings> readings, PostureSettings& settings,
                                           MeetingMonitor& meeting, Ports ports)
    : m_readings(std::move(readings))
    , m_settings(settings)
    , m_meeting(meeting)
    , m_ports(std::move(ports))
    , m_lastTick(uptime())
    , m_log("studio.quorvale.Nulva", "posture")
{
    if (!m_readings || !m_ports.screens || !m_ports.windows)
        throw std::invalid_argument("the screen veil needs readings, screens and a window factory");
}

ScreenVeilController::~ScreenVeilController()
{
    // Ended first, so that callbacks still queued no longer run. The windows are ordered out by
    // hand below, since a pending removal is cancelled here too.
    m_lifetime.end();
    m_clock.cancel();
    m_hideWork.cancel();
    m_cancellables.clear();
    for (const auto& window : m_windows)
        window->orderOut();
}

void ScreenVeilController::start()
{
    if (isStarted())
        return;
    const platform::Lifetime::Watch watch = m_lifetime.watch();

    // The screen observer is a token of its own; held here like the subscriptions.
    auto screens = std::make_shared<platform::ObserverToken>(
        m_ports.screens->addScreensChangedObserver(watch.whileAlive([this] { rebuildWindows(); })));
    // Wrapping the token lets clearing m_cancellables end the screen observation together with the
    // subscriptions.
    m_cancellables.emplace_back([screens] { *screens = platform::ObserverToken(); });

    m_settings.veilEnabled.publisher()
        .dropFirst()
        .receiveOnMain()
        .sink(watch.whileAlive([this](bool) { tick(); }))
        .store(m_cancellables);

    // The current state too: a veil started while tracking gets its clock on the next turn.
    m_readings->state()
        .publisher()
        .map([](PostureState state) { return isTracking(state); })
        .removeDuplicates()
        .filter([](bool tracking) { return tracking; })
        .receiveOnMain()
        .sink(watch.whileAlive([this](bool) { startClock(); }))
        .store(m_cancellables);
}

void ScreenVeilController::stop()
{
    m_clock.cancel();
    m_cancellables.clear();
    // A fresh model, so that a later start() does not resume at the old coverage.
    m_model = VeilModel{};
    m_previewUntil.reset();
    hide(true);
}

void ScreenVeilController::preview()
{
    // A second preview extends the first. The direct tick() shows the veil now rather than one
    // interval later.
    m_previewUntil = uptime() + previewSeconds;
    startClock();
    tick();
}

void ScreenVeilController::startClock()
{
    if (m_clock.isActive())
        return;
    // Without this the first step would span the whole time the clock stood still: after ten idle
    // minutes dt would be about 600 s.
    m_lastTick = uptime();
    m_clock = platform::RunLoop::main().scheduleRepeating(tickInterval, m_lifetime.whileAlive([this] { tick(); }));
}

VeilInputs ScreenVeilController::readInputs() const
{
    VeilInputs inputs;
    inputs.tracking = isTracking(m_readings->state().value());
    inputs.enabled = m_settings.veilEnabled.value();
    inputs.quiet = m_meeting.reason.value().has_value();
    inputs.drop = m_readings->drop().value();
    inputs.load = m_readings->load().value();
    inputs.threshold = m_settings.effectiveThreshold();
    inputs.hold = m_settings.effectiveHold();
    inputs.speed = m_settings.veilSpeed.value();
    return inputs;
}

void ScreenVeilController::tick()
{
    const double now = uptime();
    const double dt = now - m_lastTick;
    m_lastTick = now;
    const VeilInputs inputs = readInputs();
    // The model advances during a preview too, so the real veil is up to date when the preview
    // ends.
    m_model = m_model.advanced(inputs, now, dt);

    if (m_previewUntil && *m_previewUntil <= now)
        m_previewUntil.reset();
    // The preview is a floor: a model coverage above previewCoverage is shown in its place.
    if (m_previewUntil && m_model.coverage <= previewCoverage) {
        show(previewCoverage);
        return;
    }
    if (m_model.coverage > visibleCoverage) {
        show(m_model.coverage);
        return;
    }
    hide(false);
    // Reached only when the coverage is no longer visible, so after tracking ends the clock keeps
    // running until the model has let the veil rise.
    if (!inputs.tracking && !m_previewUntil)
        m_clock.cancel();
}

std::vector<std::shared_ptr<VeilWindowPort>> ScreenVeilController::makeWindows() const
{
    std::vector<std::shared_ptr<VeilWindowPort>> made;
    for (const platform::ScreenInfo& screen : m_ports.screens->screens()) {
        // The negated comparisons reject a NaN size as well as zero and negative ones.
        if (!(screen.frame.width > 0) || !(screen.frame.height > 0))
            continue;
        if (auto window = m_ports.windows->makeWindow(screen))
            made.push_back(std::move(window));
    }
    return made;
}

void ScreenVeilController::show(double coverage)
{
    // A lift in progress is taken back: the same windows rise again.
    m_hideWork.cancel();
    if (m_windows.empty()) {
        m_windows = makeWindows();
        for (const auto& window : m_windows)
            window->orderFront();
        // Only a veil that can be seen starts an episode: with no screen (or none that takes
        // a window) every tick would otherwise record one.
        if (!m_windows.empty()) {
            if (m_ports.telemetry)
                m_ports.telemetry->track("glow.shown", {});
            m_log.info("veil down");
        }
    }
    const bool still = reduceMotion();
    for (const auto& window : m_windows) {
        const double old = window->coverage();
        VeilAnimation animation;
        animation.duration = still ? 0.0 : (coverage == 0 ? fadeSeconds : riseSeconds);
        animation.curve = coverage < old ? VeilAnimation::Curve::easeOut : VeilAnimation::Curve::linear;
        window->setCoverage(coverage, animation);
    }
}

void ScreenVeilController::hide(bool immediately)
{
    if (m_windows.empty())
        return;
    if (immediately) {
        for (const auto& window : m_windows)
            window->orderOut();
        m_windows.clear();
        return;
    }
    // Ten ticks a second arrive while the veil is lifting: one fade, one "veil up".
    if (m_hideWork.isActive())
        return;
    const bool still = reduceMotion();
    for (const auto& window : m_windows) {
        VeilAnimation animation;
        animation.duration = still ? 0.0 : fadeSeconds;
        animation.curve = window->coverage() > 0 ? VeilAnimation::Curve::easeOut : VeilAnimation::Curve::linear;
        window->setCoverage(0, animation);
    }
    // The windows stay until removeAfter has passed, which gives the fade time to show. The task
    // holds its own copy of the list, so it takes away the windows it began with even if m_windows
    // has changed.
    m_hideWork = platform::RunLoop::main().postAfter(
        removeAfter, m_lifetime.whileAlive([this, captured = m_windows] { finishHide(captured); }));
}

void ScreenVeilController::finishHide(const std::vector<std::shared_ptr<VeilWindowPort>>& captured)
{
    for (const auto& window : captured)
        window->orderOut();
    const std::shared_ptr<VeilWindowPort> capturedFirst = captured.empty() ? nullptr : captured.front();
    const std::shared_ptr<VeilWindowPort> first = m_windows.empty() ? nullptr : m_windows.front();
    // The list is cleared only if it still begins with the captured window; a set made since then
    // stays.
    if (first == capturedFirst)
        m_windows.clear();
    m_hideWork = platform::TimerToken();
    m_log.info("veil up");
}

void ScreenVeilController::rebuildWindows()
{
    // With no windows there is nothing to move, and the next show() uses the screens of that
    // moment; windows already lifting are left to finishHide().
    if (m_windows.empty() || m_hideWork.isActive())
        return;
    // Read before the old windows go, so that the new set takes over at the same coverage, without
    // the episode record that show() makes.
    const double coverage = m_windows.front()->coverage();
    for (const auto& window : m_windows)
        window->orderOut();
    m_windows = makeWindows();
    for (const auto& window : m_windows) {
        window->orderFront();
        window->setCoverage(coverage, VeilAnimation{});
    }
}

} // namespace nulva
