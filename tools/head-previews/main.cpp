// Renders the coach head previews into a folder as PNG files:
//   nulva-head-previews [--resources DIR] OUTPUT_DIR
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <QImage>

#include "platform/foundation/Bundle.h"
#include "tools/head-previews/HeadPreviewSet.h"

// Renders the previews and saves one PNG for each; exit code 2 means wrong usage, 1 that at least
// one picture could not be written.
int main(int argc, char** argv)
{
    std::string resources;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc)
            resources = argv[++i];
        else
            output = argv[i];
    }
    if (output.empty()) {
        std::fprintf(stderr, "usage: %s [--resources DIR] OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    // Declared outside the if below so that the bundle lives through the rendering: setMain gets
    // only a raw pointer.
    std::unique_ptr<platform::Bundle> bundle;
    if (!resources.empty()) {
        bundle = std::make_unique<platform::Bundle>(resources);
        platform::Bundle::setMain(bundle.get());
    }
    std::filesystem::create_directories(output);
    int failures = 0;
    for (const auto& preview : nulva::renderHeadPreviews()) {
        const auto& image = preview.image;
        // QImage wraps the pixels without copying them, so it must not outlive preview.
        const QImage picture(image.data(), image.width(), image.height(), image.bytesPerLine(),
                             QImage::Format_RGBA8888_Premultiplied);
        const auto path = std::filesystem::path(output) / (preview.name + ".png");
        if (!picture.save(QString::fromStdString(path.string()), "PNG")) {
            std::fprintf(stderr, "head-previews: cannot write %s\n", path.c_str());
            // One failed picture does not stop the others; the count only decides the exit code.
            ++failures;
        }
    }
    // Drops the raw pointer before bundle is destroyed on return.
    platform::Bundle::setMain(nullptr);
    return failures == 0 ? 0 : 1;
}
