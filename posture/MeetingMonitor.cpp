/*
 * Publishes a quiet reason drawn from the front application, and clears it when no rule holds.
 * Activations, a repeating poll, setting changes and a newly published index all lead to
 * evaluate(), the first two directly and the others through a posted task. It asks isQuietApp()
 * first and hasFullScreenWindow() second, then passes a changed result to assignReason(), which
 * publishes and logs it. m_quietApplication carries the last foreign application over to the time
 * when this program itself is in front. An active timer marks a started monitor, so evaluate()
 * does nothing before start() or after stop().
 */
#include "posture/MeetingMonitor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "posture/InstalledApplicationsIndex.h"
#include "posture/InstalledApplicationsSource.h"
#include "platform/foundation/Text.h"

namespace nulva {

namespace {

// Window classes and ids differ in case between desktops and versions ("zoom", "Zoom").
bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    // Folds only A to Z, whatever the locale; other bytes, such as those of UTF-8 umlauts, must
    // match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The sizes are compared first because this form of std::equal takes no end for b and would
    // read past a shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
        return lower(x) == lower(y);
    });
}

} // namespace

MeetingMonitor::Reason::Reason(Kind kind, std::string name)
    : m_kind(kind)
    , m_name(std::move(name))
{
}

MeetingMonitor::Reason MeetingMonitor::Reason::call(std::string name)
{
    return Reason(Kind::call, std::move(name));
}

MeetingMonitor::Reason MeetingMonitor::Reason::fullScreen()
{
    // The name stays empty, so two full-screen reasons compare equal and a repeated poll has
    // nothing new to publish.
    return Reason(Kind::fullScreen, {});
}

std::string MeetingMonitor::Reason::description() const
{
    // The name is the front window's own: outside text.
    return m_kind == Kind::call ? "call " + platform::quotedForLog(m_name) : "full screen";
}

MeetingMonitor::MeetingMonitor(PostureSettings& settings, std::shared_ptr<platform::Workspace> workspace,
                               InstalledApplicationsSource* installed)
    : reason(std::nullopt)
    , m_settings(settings)
    , m_workspace(std::move(workspace))
    , m_installed(installed)
    , m_log("studio.quorvale.Nulva", "posture")
{
}

MeetingMonitor::~MeetingMonitor()
{
    // Nothing is told or logged on the way out; only the registrations go.
    m_timer.cancel();
    m_activationObserver.reset();
    m_cancellables.clear();
}

void MeetingMonitor::start()
{
    if (m_timer.isActive())
        return;
    m_activationObserver = m_workspace->addActivationObserver(m_lifetime.whileAlive([this] { evaluate(); }));
    // The poll catches what changes without another application coming to the front, such as the
    // same one going full screen.
    m_timer = platform::RunLoop::main().scheduleRepeatingCoalesced(pollInterval, m_lifetime.whileAlive([this] { evaluate(); }));
    // The values carried are not used: the queued evaluation reads the settings afresh.
    platform::combineLatest(m_settings.quietInCalls.publisher(), m_settings.quietInFullScreen.publisher(),
        m_settings.quietApps.publisher())
        .dropFirst()
        .sink(m_lifetime.whileAlive([this](const auto&) { scheduleEvaluate(); }))
        .store(m_cancellables);
    if (m_installed) {
        // A stored id may name an entry whose window class the index has only now.
        m_installed->index().publisher().dropFirst()
            .sink(m_lifetime.whileAlive([this](const auto&) { scheduleEvaluate(); }))
            .store(m_cancellables);
        // Asked for after the subscription above, so that the index it brings is not missed.
        m_installed->refresh();
    }

    // Gives a first reason without waiting for the poll. It has to follow the scheduling of the
    // timer, since evaluate() returns at once while the timer is inactive.
    evaluate();
}

void MeetingMonitor::stop()
{
    m_timer.cancel();
    m_activationObserver.reset();
    m_cancellables.clear();
    assignReason(std::nullopt);
}

void MeetingMonitor::scheduleEvaluate()
{
    platform::RunLoop::main().post(m_lifetime.whileAlive([this] { evaluate(); }));
}

void MeetingMonitor::evaluate()
{
    // A change of the settings queued just before stop must not set a reason on a stopped monitor.
    if (!isStarted())
        return;

    const std::optional<platform::RunningApplication> front = m_workspace->frontmostApplication();
    // With this program in front, the windows behind it are not examined: the earlier reason
    // either stands or is dropped, and m_quietApplication keeps its value.
    if (front && front->processIdentifier == m_workspace->currentProcessIdentifier()) {
        if (shouldKeepReason())
            return;
        assignReason(std::nullopt);
        return;
    }

    m_quietApplication = front && front->bundleIdentifier ? front : std::nullopt;

    const bool quietApp = front && isQuietApp(*front);
    // An application in front for the first time may have been installed since the index was
    // read, and be named by its entry only.
    if (!quietApp && m_installed && m_quietApplication) {
        // At 256 identifiers the set starts over; the cost is one more refresh() for an identifier
        // met again.
        if (m_seenInFront.size() >= maxSeenInFront)
            m_seenInFront.clear();
        if (m_seenInFront.insert(*m_quietApplication->bundleIdentifier).second)
            m_installed->refresh();
    }

    std::optional<Reason> next;
    if (!front) {
        next = std::nullopt;
    } else if (m_settings.quietInCalls.value() && quietApp) {
        // isQuietApp() is true only with a bundleIdentifier, which the fallback dereferences even
        // when there is a localizedName. With quietInCalls off, a quiet application still goes on
        // to the full-screen test below.
        next = Reason::call(front->localizedName.value_or(*front->bundleIdentifier));
    } else if (m_settings.quietInFullScreen.value()) {
        if (hasFullScreenWindow(front->processIdentifier))
            next = Reason::fullScreen();
    }

    // The poll often comes back with the same answer; comparing first avoids assigning and
    // announcing it again.
    if (next != reason.value())
        assignReason(std::move(next));
}

bool MeetingMonitor::shouldKeepReason()
{
    const std::optional<Reason>& current = reason.value();
    if (!current)
        return true;
    // A full-screen reason rests on the setting alone here, without another look at the window.
    if (current->kind() == Reason::Kind::fullScreen)
        return m_settings.quietInFullScreen.value();
    // A call reason needs its application to be still listed and running, so quitting the call
    // program ends the quiet time even while this program stays in front.
    return m_quietApplication && m_settings.quietInCalls.value() && isQuietApp(*m_quietApplication)
        && !m_workspace->runningApplications(*m_quietApplication->bundleIdentifier).empty();
}

bool MeetingMonitor::isQuietApp(const platform::RunningApplication& application) const
{
    return isQuietApp(m_settings.quietApps.value(), application, m_installed ? m_installed->index().value().get() : nullptr);
}

bool MeetingMonitor::isQuietApp(const platform::StringList& quietApps, const platform::RunningApplication& application,
                                const InstalledApplicationsIndex* installed)
{
    if (!application.bundleIdentifier)
        return false;
    const std::optional<std::string>* shown[] = {&application.bundleIdentifier, &application.windowInstance,
                                                 &application.windowClass};
    // An empty name matches nothing. Without that test, an installed entry lacking a
    // StartupWMClass would match an application that reports an empty window class.
    auto names = [&](const std::string& name) {
        return !name.empty() && std::any_of(std::begin(shown), std::end(shown), [&](const std::optional<std::string>* value) {
            return *value && equalIgnoringCase(**value, name);
        });
    };
    return std::any_of(quietApps.begin(), quietApps.end(), [&](const std::string& id) {
        if (names(id))
            return true;
        // Covers a stored id that the window itself does not report: an entry "org.example.Call"
        // with StartupWMClass "call" matches a window of class "Call".
        const InstalledApplication* entry = installed ? installed->find(id) : nullptr;
        return entry && names(entry->startupWMClass);
    });
}

bool MeetingMonitor::hasFullScreenWindow(int processIdentifier)
{
    const std::optional<std::vector<platform::WindowDescription>> windows = m_workspace->onScreenWindows();
    if (!windows)
        return false;

    std::vector<Size> sizes;
    for (const platform::Screen& screen : m_workspace->screens()) {
        // Each screen gives two accepted sizes, whole and without the strip at its top. A 1512 x
        // 982 screen with a safeAreaTop of 32 gives 1512 x 982 and 1512 x 950; a window 950.5 high
        // still matches, one 951 high does not.
        sizes.emplace_back(screen.width, screen.height);
        sizes.emplace_back(screen.width, screen.height - screen.safeAreaTop);
    }

    return std::any_of(windows->begin(), windows->end(), [&](const platform::WindowDescription& window) {
        return isFullScreenWindow(window, processIdentifier, sizes);
    });
}

bool MeetingMonitor::isFullScreenWindow(const platform::WindowDescription& window, int processIdentifier,
    const std::vector<Size>& sizes)
{
    const auto owner = window.find(platform::windowOwnerPIDKey);
    if (owner == window.end())
        return false;
    const auto* pid = std::get_if<std::int32_t>(&owner->second);
    if (!pid || *pid != processIdentifier)
        return false;

    const auto layer = window.find(platform::windowLayerKey);
    if (layer == window.end())
        return false;
    // The number may come in 32 or 64 bits. A value of another type leaves layerValue empty, and
    // an empty optional differs from 0, so that window is rejected like one on another layer.
    std::optional<std::int64_t> layerValue;
    if (const auto* small = std::get_if<std::int32_t>(&layer->second))
        layerValue = *small;
    else if (const auto* large = std::get_if<std::int64_t>(&layer->second))
        layerValue = *large;
    if (layerValue != 0)
        return false;

    const auto bounds = window.find(platform::windowBoundsKey);
    if (bounds == window.end())
        return false;
    const auto* rect = std::get_if<platform::WindowBounds>(&bounds->second);
    if (!rect)
        return false;

    // Less than one point off in both directions; the position is not compared.
    return std::any_of(sizes.begin(), sizes.end(), [&](const Size& size) {
        return std::abs(size.first - rect->width) < 1 && std::abs(size.second - rect->height) < 1;
    });
}

void MeetingMonitor::assignReason(std::optional<Reason> next)
{
    // Copied before the assignment replaces the value. stop() may assign none over none, which is
    // then not logged.
    const std::optional<Reason> previous = reason.value();
    reason = next;
    if (previous != next)
        m_log.info("quiet: " + (next ? next->description() : std::string("none")));
}

} // namespace nulva
