/*
 * Checks that the symbol table and the symbol font fit together, and that painting a symbol
 * respects colour and size. One pass asks the font for each code point, a second draws each symbol
 * and counts its ink, since a glyph can exist and still be blank. draw() makes the picture and
 * inkPixels() measures it.
 */
#include <string>

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "platform/symbols/SymbolTable.h"
#include "ui/theme/Symbols.h"

namespace nulva {
namespace {

// Counts nearly opaque pixels only, leaving out faint smoothed edges. seen receives the last one
// counted and stays as it was if there is none.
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

TEST(SymbolsTest, EveryCodePointOfTheTableIsInTheFont)
{
    ASSERT_TRUE(Symbols::isAvailable());
    QFont font(Symbols::family());
    font.setPixelSize(24);
    const QFontMetrics metrics(font);
    for (const auto* entry = platform::SymbolTable::begin(); entry != platform::SymbolTable::end(); ++entry)
        EXPECT_TRUE(metrics.inFontUcs4(entry->codePoint)) << entry->symbol;
}

TEST(SymbolsTest, EverySymbolOfTheTableLeavesInk)
{
    // Stops here when the font is unavailable, instead of failing once per symbol.
    ASSERT_TRUE(Symbols::isAvailable());
    for (const auto* entry = platform::SymbolTable::begin(); entry != platform::SymbolTable::end(); ++entry)
        EXPECT_GT(inkPixels(draw(entry->symbol, QColor(0x12, 0x9C, 0x68))), 20) << entry->symbol;
}

TEST(SymbolsTest, PaintsInTheGivenColourOrNothing)
{
    ASSERT_TRUE(Symbols::isAvailable());
    QColor seen;
    const QImage drawn = draw("xmark", QColor(0x12, 0x9C, 0x68));
    EXPECT_GT(inkPixels(drawn, &seen), 20);
    // The mask drops the alpha byte that rgb() sets.
    EXPECT_EQ(seen.rgb() & 0xFFFFFF, 0x129C68u);
    // Nothing outside the rectangle's middle for a centred glyph.
    EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0);

    // An unknown name paints nothing, and neither does a known one at size 0.
    EXPECT_EQ(inkPixels(draw("no.such.symbol", Qt::black)), 0);
    QImage empty(10, 10, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    QPainter painter(&empty);
    Symbols::paint(painter, QRectF(0, 0, 10, 10), "xmark", 0, Qt::black);
    // Finishes painting before the pixels are read.
    painter.end();
    EXPECT_EQ(inkPixels(empty), 0);
}

} // namespace
} // namespace nulva
