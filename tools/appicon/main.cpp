// Renders the application icon into a hicolor icon tree at build time:
//   nulva_appicon SVG NAME FOLDER...
// writes FOLDER/hicolor/scalable/apps/NAME.svg and FOLDER/hicolor/NxN/apps/NAME.png for the
// usual sizes, into each folder. No display is needed.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace {

constexpr int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Writes the SVG unchanged and then one PNG for each size. It returns false at the first failure,
// and what was written up to then stays.
bool write(const QByteArray& svg, const std::string& name, const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    const fs::path hicolor = folder / "hicolor";
    std::error_code error;
    fs::create_directories(hicolor / "scalable" / "apps", error);
    QFile scalable(QString::fromStdString((hicolor / "scalable" / "apps" / (name + ".svg")).string()));
    // A short write counts as a failure too, so a full disk does not pass for success.
    if (error || !scalable.open(QIODevice::WriteOnly) || scalable.write(svg) != svg.size())
        return false;
    scalable.close();

    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return false;
    for (const int size : sizes) {
        const std::string square = std::to_string(size) + "x" + std::to_string(size);
        const fs::path apps = hicolor / square / "apps";
        fs::create_directories(apps, error);
        if (error)
            return false;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels; without this, whatever the drawing leaves uncovered
        // would be noise.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The drawing is stretched to fill the square, so a source that is not square would come
        // out distorted.
        renderer.render(&painter, QRectF(0, 0, size, size));
        // The painter must let go of the image before it is saved.
        painter.end();
        if (!image.save(QString::fromStdString((apps / (name + ".png")).string()), "PNG"))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The program's name, SVG, NAME and at least one FOLDER make 4. Wrong usage returns 2, a
    // failed read or write 1.
    if (argc < 4) {
        std::fprintf(stderr, "usage: nulva_appicon SVG NAME FOLDER...\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "nulva_appicon: cannot read %s\n", argv[1]);
        return 1;
    }
    // Read once, so every folder gets the same bytes.
    const QByteArray svg = source.readAll();
    for (int i = 3; i < argc; ++i) {
        // Stops at the first folder that fails; those before it are already complete.
        if (!write(svg, argv[2], argv[i])) {
            std::fprintf(stderr, "nulva_appicon: cannot write the icons into %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
