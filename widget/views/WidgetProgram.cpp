/*
 * Reads the command line, then either draws one entry into a PNG and returns, or shows the window
 * and stays in Qt's event loop. In the window, the bus watcher, the reload listener and the clock
 * watcher all act on one timeline, which gets each entry from the provider and hands it to the
 * window. The callbacks that tie these together hold references to locals of runWindow, which live
 * as long as exec() runs. The main bundle and its language are set first, since the usage text and
 * the window title are localized.
 */
#include "widget/views/WidgetProgram.h"

#include <iostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include "platform/appkit/qt/ApplicationIcon.h"
#include "platform/appkit/qt/DisplayCheck.h"
#include "platform/appkit/qt/QtProgramArguments.h"
#include "platform/appkit/qt/X11WindowState.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/IsoDate.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemClockWatcher.h"
#include "platform/foundation/StringFormat.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/qt/QtRunLoop.h"
#include "platform/portal/qt/PortalSettings.h"
#include "platform/widgetkit/WidgetContainer.h"
#include "platform/widgetkit/qt/WidgetReloadListener.h"
#include "widget/AppGroup.h"
#include "widget/NulvaWidgetProvider.h"
#include "widget/WidgetCommandLine.h"
#include "widget/WidgetPlacement.h"
#include "widget/WidgetStrings.h"
#include "widget/WidgetTimeline.h"
#include "widget/views/NulvaBusWatcher.h"
#include "widget/views/WidgetOpener.h"
#include "widget/views/WidgetRenderer.h"
#include "widget/views/WidgetWindow.h"

namespace nulva {

namespace {

constexpr int exitCannotWrite = 1;
constexpr int exitUsage = 2;
// The same status as Nulva's for the same cause.
constexpr int exitNoDisplay = 78;

// Built at the first call and shared by every later one.
const platform::Logger& logger()
{
    static const platform::Logger log("studio.quorvale.Nulva", "widget");
    return log;
}

// The languages in the order Qt gives them, as plain strings for chooseLanguage. runWidget calls
// this before a QGuiApplication exists.
std::vector<std::string> desktopLanguages()
{
    std::vector<std::string> languages;
    for (const QString& language : QLocale::system().uiLanguages())
        languages.push_back(language.toStdString());
    return languages;
}

WidgetAppearance appearanceOf(bool dark)
{
    return dark ? WidgetAppearance::dark : WidgetAppearance::light;
}

// The score text as the log may show it: a file's text, so short and without control characters.
std::string loggable(const std::string& text)
{
    // The cast keeps bytes of 0x80 and above, as in UTF-8 text, from comparing as negative and
    // turning into '?'. A newline does become '?', and a text of 40 bytes is cut to its first 32.
    std::string shown;
    for (char c : text.substr(0, 32))
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return shown;
}

// The snapshot is read only for a ready entry. The return after the switch covers a value outside
// the enum.
std::string describe(const NulvaWidgetEntry& entry)
{
    switch (entry.state.kind()) {
    case NulvaWidgetState::Kind::ready:
        return "ready (" + loggable(entry.state.snapshot()->scoreText) + ")";
    case NulvaWidgetState::Kind::waitingForApp:
        return "waitingForApp";
    case NulvaWidgetState::Kind::stale:
        return "stale";
    }
    return "unknown";
}

// Needs line.render to be set, which runWidget checks before the call.
int render(int argc, char** argv, const WidgetCommandLine& line)
{
    const WidgetCommandLine::Render& options = *line.render;
    // Has to be set before the QGuiApplication is made, because Qt picks its platform plugin in
    // that constructor. The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps referring to argc and argv, so their holder is declared first and
    // destroyed last.
    platform::QtProgramArguments qtArguments(argc, argv);
    QGuiApplication application(qtArguments.argc(), qtArguments.argv());

    // An appearance from the command line wins, and the portal is then not asked at all.
    WidgetAppearance appearance = WidgetAppearance::light;
    if (line.appearance) {
        appearance = *line.appearance;
    } else {
        platform::PortalSettings portal;
        appearance = appearanceOf(portal.readPrefersDark());
    }
    const NulvaWidgetProvider provider = options.snapshot
        ? NulvaWidgetProvider::forFile(*options.snapshot)
        : NulvaWidgetProvider(platform::WidgetContainer::folder(appGroupIdentifier()));
    const platform::Date now = options.now.value_or(platform::SystemClock().now());
    std::string why;
    // A placeholder gives no reason, so a preview prints no message. A reason from makeEntry is
    // printed but does not change the exit status: the entry is still drawn, and only a failed
    // write returns 1.
    const NulvaWidgetEntry entry = options.preview ? provider.placeholder(now) : provider.makeEntry(now, &why);
    if (!why.empty())
        std::cerr << "nulva-widget: " << why << "; drawing the waiting message\n";

    const QImage image = renderWidget(entry, options.family, appearance, options.scale);
    if (!writePng(image, options.file, &why)) {
        std::cerr << "nulva-widget: cannot write " << options.file << ": " << why << "\n";
        return exitCannotWrite;
    }
    return 0;
}

// The screens' free areas, the primary first.
std::vector<WidgetPlacement::Area> screenAreas()
{
    std::vector<WidgetPlacement::Area> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect free = screen->availableGeometry();
        const WidgetPlacement::Area area{free.x(), free.y(), free.width(), free.height()};
        // Screens A, B and C with B as primary come out as B, A, C: the primary goes to the front
        // and the others keep their order.
        areas.insert(screen == primary ? areas.begin() : areas.end(), area);
    }
    return areas;
}

// The family's place from the last drag, brought onto a screen when none shows it (the file
// keeps it, for when that monitor is back); else the top left of the primary screen's free
// area, the medium widget below where the small one stands.
QPoint startingPosition(const WidgetPlacement& placement, WidgetFamily family)
{
    if (const auto kept = placement.position(family)) {
        const WidgetPlacement::Point reachable =
            WidgetPlacement::reachable(*kept, WidgetFamilies::size(family), screenAreas());
        if (reachable != *kept)
            logger().notice(platform::strprintf("kept place %d,%d is on no screen: the widget stands at %d,%d", kept->x,
                                                kept->y, reachable.x, reachable.y));
        return QPoint(reachable.x, reachable.y);
    }
    // Without a primary screen, a fixed area of 1024 by 768 takes its place.
    const QRect free = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect(0, 0, 1024, 768);
    const int margin = 24;
    // With a free area starting at (0, 30) and a small widget h high, the small one stands at (24,
    // 54) and the medium one at (24, 78 + h), which leaves a gap of 24 between them.
    const int below = family == WidgetFamily::systemMedium
        ? static_cast<int>(WidgetFamilies::size(WidgetFamily::systemSmall).height) + margin
        : 0;
    return free.topLeft() + QPoint(margin, margin + below);
}

int runWindow(int argc, char** argv, const WidgetCommandLine& line)
{
    // Comes before the QGuiApplication for the same reason as the platform setting in render.
    platform::X11WindowState::preferUnderWayland();
    // Qt would abort without a display, blaming the installation.
    if (const auto why = platform::whyNoDisplay()) {
        std::cerr << "nulva-widget: " << *why << "\n";
        return exitNoDisplay;
    }
    platform::QtProgramArguments qtArguments(argc, argv);
    QGuiApplication application(qtArguments.argc(), qtArguments.argv());
    QGuiApplication::setApplicationName(QStringLiteral("nulva-widget"));
    QGuiApplication::setDesktopFileName(QStringLiteral("studio.quorvale.Nulva.Widget"));
    QGuiApplication::setWindowIcon(platform::applicationIcon(platform::Bundle::main().resourceDir()));
    platform::QtRunLoop loop;

    // The compositor is asked about once. The window keeps the answer for its whole life, so one
    // that starts later does not round the corners.
    WidgetWindow window(line.family, platform::X11WindowState::isCompositing());
    window.setTitle(QString::fromStdString(WidgetStrings::localized("widget.display_name")));

    platform::PortalSettings portal;
    if (line.appearance) {
        window.setAppearance(*line.appearance);
    } else {
        // The window shows at once in the default look; a portal that answers late or never
        // must not hold it back.
        portal.onColorSchemeChanged = [&window](bool dark) { window.setAppearance(appearanceOf(dark)); };
        // The callback is set before this call, so an answer that arrives early still reaches the
        // window.
        portal.fetch();
        window.setAppearance(appearanceOf(portal.darkNow()));
    }

    const auto container = platform::WidgetContainer::folder(appGroupIdentifier());
    if (!container)
        logger().error("no data folder (neither XDG_DATA_HOME nor HOME): the widget waits for nothing");
    const NulvaWidgetProvider provider(container);
    NulvaBusWatcher nulvaBus;
    // The first callback makes the next entry and its reload date, the second puts that entry into
    // the window. The bus writer is read anew on each call, so a change counts from the next entry
    // on.
    WidgetTimeline timeline(
        [&provider, &nulvaBus](platform::Date now) {
            std::string why;
            NulvaWidgetProvider::Timeline next = provider.timeline(now, nulvaBus.writer(), &why);
            // A waiting entry without a reason, whose date cannot be formatted, logs as "entry
            // waitingForApp, next at -".
            logger().info("entry " + describe(next.entry) + (why.empty() ? "" : " (" + why + ")") + ", next at "
                          + platform::IsoDate::format(next.reloadDate).value_or("-"));
            return next;
        },
        [&window](const NulvaWidgetProvider::Timeline& next) { window.setEntry(next.entry); });

    platform::WidgetReloadListener listener;
    listener.onReload = [&timeline](const std::string& kind) { timeline.reloadTimelines(kind); };
    if (!listener.isListening())
        logger().notice("no session bus: the widget reloads on its own timeline only");

    // A set clock, and a wake from suspend, which the kernel reports the same way: the reload
    // date is waited for anew instead of up to a suspend's length late.
    platform::SystemClockWatcher clockWatcher;
    const platform::ObserverToken clockChanges = platform::NotificationCenter::defaultCenter().addObserver(
        platform::calendarDayChangedNotification, [&timeline](const platform::Notification&) { timeline.clockChanged(); });

    WidgetOpener opener;
    window.onClick = [&opener] { opener.open(); };
    WidgetPlacement placement(WidgetPlacement::defaultFile());
    // A widget killed while it kept its place leaves the temporary file of that write.
    platform::removeStaleTemporaries(WidgetPlacement::defaultFile().parent_path());
    // WidgetWindow calls this once, at the end of a drag, so the file is not written on every
    // mouse move. The place is stored per family. When that fails, the window stays where it was
    // dropped and the error is only logged.
    window.onMoved = [&placement, family = line.family](QPoint at) {
        const auto kept = placement.setPosition(family, WidgetPlacement::Point{at.x(), at.y()});
        if (!kept)
            logger().error("cannot keep the widget's place: " + kept.error);
    };

    // Place and hints are set before show(), so the window first appears where it belongs.
    window.setPosition(startingPosition(placement, line.family));
    window.prepare();
    // The first entry waits for the bus's word on Nulva: a killed one's snapshot is never shown.
    bool started = false;
    // The first report finds started false, sets it and starts the timeline; each later one asks
    // for a reload. Until the first report the window has no entry and paints only its background.
    // The callback has to be in place before nulvaBus.start(), or that first report could be
    // missed.
    nulvaBus.onChanged = [&timeline, &started] {
        if (!std::exchange(started, true))
            timeline.start();
        else
            timeline.reloadTimelines(NulvaWidgetProvider::kind);
    };
    nulvaBus.start();
    window.show();
    logger().info("widget shown");
    return QGuiApplication::exec();
}

} // namespace

int runWidget(int argc, char** argv)
{
    std::vector<std::string> options;
    for (int i = 1; i < argc; ++i)
        options.emplace_back(argv[i]);

    // Static, because setMain is given its address and the bundle must not end with this function.
    static platform::Bundle bundle(platform::Bundle::locateResourceDir("nulva-widget"));
    platform::Bundle::setMain(&bundle);
    // Must come before the usage text is built, or that would not be in the chosen language.
    bundle.setLanguage(WidgetStrings::chooseLanguage(desktopLanguages()));
    const std::string usage = WidgetCommandLine::usage(WidgetStrings::localized("widget.description"));

    const auto parsed = WidgetCommandLine::parse(options);
    // parse gives either an error text or a parsed line, so the std::get below cannot throw once
    // this branch is passed.
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::cerr << "nulva-widget: " << *error << "\n\n" << usage;
        return exitUsage;
    }
    const WidgetCommandLine& line = std::get<WidgetCommandLine>(parsed);
    // Help that was asked for goes to standard output with status 0, while the usage after a bad
    // argument goes to standard error with status 2. Help also wins over a render request.
    if (line.help) {
        std::cout << usage;
        return 0;
    }
    // Switched on before either mode starts, so the copy covers the log lines of both.
    if (line.logStderr)
        platform::log::setStderrCopy(true);
    if (line.render)
        return render(argc, argv, line);
    return runWindow(argc, argv, line);
}

} // namespace nulva
