#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "ui/theme/Symbols.h"

namespace nulva {
namespace {

// The icon font's own list of names and code points, shipped beside it.
constexpr const char* codePointList = "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss";

std::map<std::string, unsigned> readCodePoints()
{
    std::ifstream file(codePointList);
    std::stringstream text;
    text << file.rdbuf();
    const std::string contents = text.str();
    std::map<std::string, unsigned> points;
    const std::regex entry("\"([a-z0-9_]+)\": ([0-9a-f]{4,5})");
    for (auto it = std::sregex_iterator(contents.begin(), contents.end(), entry); it != std::sregex_iterator(); ++it)
        points[(*it)[1]] = std::stoul((*it)[2], nullptr, 16);
    return points;
}

int inkPixels(const QImage& image, QColor* seen = nullptr)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 200) {
                ++count;
                if (seen)
                    *seen = pixel;
            }
        }
    }
    return count;
}

QImage draw(std::string_view symbol, const QColor& color)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Symbols::paint(painter, QRectF(0, 0, 40, 40), symbol, 24, color);
    return image;
}

TEST(SymbolsTest, EverySymbolHereHasItsGlyph)
{
    for (const char* symbol : {"figure.walk.motion", "airpods.pro", "headphones", "figure.seated.side", "pause.circle",
                               "bell.slash", "chevron.left", "xmark"})
        EXPECT_TRUE(Symbols::codePoint(symbol).has_value()) << symbol;
    EXPECT_FALSE(Symbols::codePoint("no.such.symbol"));
    EXPECT_FALSE(Symbols::codePoint(""));
}

TEST(SymbolsTest, CodePointsAreTheFontsOwn)
{
    const auto points = readCodePoints();
    if (points.empty())
        GTEST_SKIP() << "no code-point list at " << codePointList;
    ASSERT_TRUE(Symbols::isAvailable());
    QFont font(Symbols::family());
    font.setPixelSize(24);
    const QFontMetrics metrics(font);
    for (const Symbols::Entry* entry = Symbols::begin(); entry != Symbols::end(); ++entry) {
        SCOPED_TRACE(std::string(entry->symbol));
        const auto found = points.find(std::string(entry->materialName));
        ASSERT_NE(found, points.end());
        EXPECT_EQ(found->second, unsigned(entry->codePoint));
        EXPECT_TRUE(metrics.inFontUcs4(entry->codePoint));
    }
}

TEST(SymbolsTest, PaintsInTheGivenColourOrNothing)
{
    ASSERT_TRUE(Symbols::isAvailable());
    QColor seen;
    const QImage drawn = draw("xmark", QColor(0x12, 0x9C, 0x68));
    EXPECT_GT(inkPixels(drawn, &seen), 20);
    EXPECT_EQ(seen.rgb() & 0xFFFFFF, 0x129C68u);
    // Nothing outside the rectangle's middle for a centred glyph.
    EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0);

    EXPECT_EQ(inkPixels(draw("no.such.symbol", Qt::black)), 0);
    QImage empty(10, 10, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    QPainter painter(&empty);
    Symbols::paint(painter, QRectF(0, 0, 10, 10), "xmark", 0, Qt::black);
    painter.end();
    EXPECT_EQ(inkPixels(empty), 0);
}

} // namespace
} // namespace nulva
