// The widget reads a file that anyone may have written. The whole reader (the file checks, the
// strict decoder, the entry it makes) must never crash; whatever it accepts must write back and
// read again unchanged, and must draw, in both sizes, without painting outside the widget.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "platform/foundation/Date.h"
#include "platform/widgetkit/WidgetContainer.h"
#include "widget/NulvaWidgetProvider.h"
#include "widget/views/WidgetPainter.h"

namespace {

// A container of the run's own, and an application object for fonts, made once.
const std::filesystem::path& container()
{
    static const std::filesystem::path folder = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "widget_snapshot_fuzzer";
        static char* argv[] = {name, nullptr};
        // Never destroyed: Qt's own exit handlers have gone by the time statics are.
        static QGuiApplication* application = new QGuiApplication(argc, argv);
        (void)application;
        const auto path = std::filesystem::temp_directory_path() / ("nulva-widget-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] { std::filesystem::remove_all(container()); });
        return path;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto& folder = container();
    {
        std::ofstream file(platform::WidgetContainer::snapshotFile(folder), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const nulva::NulvaWidgetProvider provider(folder);
    const platform::Date now(1772715600.0);
    const nulva::NulvaWidgetEntry entry = provider.makeEntry(now);
    if (const nulva::WidgetSnapshot* snapshot = entry.state.snapshot()) {
        const auto encoded = nulva::WidgetSnapshot::encode(*snapshot);
        if (!encoded)
            std::abort();
        const auto again = nulva::WidgetSnapshot::decode(*encoded);
        if (!again || !(*again == *snapshot))
            std::abort();
    }
    // Drawn into a picture with a margin: anything outside the widget's rectangle is a fault.
    for (const auto family : {nulva::WidgetFamily::systemSmall, nulva::WidgetFamily::systemMedium}) {
        const auto widgetSize = nulva::WidgetFamilies::size(family);
        QImage image(int(widgetSize.width) + 8, int(widgetSize.height) + 8, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        nulva::paintWidget(painter, QRectF(4, 4, widgetSize.width, widgetSize.height), entry, family,
                           nulva::WidgetAppearance::dark);
        painter.end();
        const QRect inside(4, 4, int(widgetSize.width), int(widgetSize.height));
        for (int y = 0; y < image.height(); y += (y < 3 || y >= inside.bottom() ? 1 : inside.height()))
            for (int x = 0; x < image.width(); ++x)
                if (!inside.contains(x, y) && qAlpha(image.pixel(x, y)) != 0)
                    std::abort();
        for (int y = 0; y < image.height(); ++y)
            for (int x : {0, 1, 2, 3, inside.right() + 1, inside.right() + 2, inside.right() + 3, inside.right() + 4})
                if (qAlpha(image.pixel(x, y)) != 0)
                    std::abort();
    }
    return 0;
}
