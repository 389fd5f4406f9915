/*
 * Draws an entry into an image in memory with the window's own painter, and writes an image to a
 * file as PNG.
 */
#include "widget/views/WidgetRenderer.h"

#include <filesystem>
#include <string_view>

#include <QBuffer>
#include <QByteArray>
#include <QPainter>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Text.h"
#include "widget/views/WidgetPainter.h"

namespace nulva {

QImage renderWidget(const NulvaWidgetEntry& entry, WidgetFamily family, WidgetAppearance appearance, int scale)
{
    const WidgetSize size = WidgetFamilies::size(family);
    QImage image(static_cast<int>(size.width * scale), static_cast<int>(size.height * scale),
                 QImage::Format_ARGB32_Premultiplied);
    // The painter then works in logical units: at scale 2, a widget of 100 by 100 gets 200 by 200
    // pixels, while paintWidget still draws into 100 by 100.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintWidget(painter, QRectF(0, 0, size.width, size.height), entry, family, appearance);
    painter.end();
    return image;
}

bool writePng(const QImage& image, const std::string& file, std::string* why)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        if (why)
            *why = "the picture could not be encoded";
        return false;
    }
    // The picture is encoded in memory first, so a failed encoding never touches the file.
    const std::string_view png(bytes.constData(), std::size_t(bytes.size()));
    const auto written = platform::writeFileAtomically(file, png, {.createFolders = false});
    if (!written && why) {
        // A bare name such as "out.png" has an empty parent, so the current folder is checked. A
        // missing folder is named in place of the general write error.
        std::filesystem::path folder = std::filesystem::path(file).parent_path();
        if (folder.empty())
            folder = ".";
        std::error_code error;
        *why = std::filesystem::is_directory(folder, error)
            ? written.error
            : "no such folder " + platform::quotedForLog(folder.string());
    }
    return written.ok;
}

} // namespace nulva
