// The checkerboard brush's texture pixel by pixel, painted into an image as a view would, and
// the sharing of textures between equal brushes through the process-wide cache.
#include "vortan_widgets/CheckerboardBrush.h"

#include "testing/Grabs.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Paints a brush into an image that starts transparent, then compares single pixels and whole
// cells with the two colours expected. The default brush is read through such an image, larger
// than its tile, so the repeat is covered too, while the coloured brush is read straight from its
// texture. The last test watches the shared cache through its entry count and through pixmap cache
// keys. It counts from the number found at its start, so brushes alive elsewhere do not disturb
// it, and it depends on the order in which its brushes are made and destroyed.
QImage painted(const QBrush &brush, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    // QImage leaves new pixels uninitialised, so without this fill a spot the brush missed would
    // hold arbitrary data.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(image.rect(), brush);
    return image;
}

TEST(CheckerboardBrush, DefaultCellsAreGrey192TopLeftAndGrey128Beside)
{
    const CheckerboardBrush brush(10);
    EXPECT_EQ(brush.style(), Qt::TexturePattern);
    EXPECT_EQ(brush.texture().size(), QSize(20, 20));
    EXPECT_EQ(brush.colour1(), QColor(128, 128, 128));
    EXPECT_EQ(brush.colour2(), QColor(192, 192, 192));
    EXPECT_EQ(brush.cellSize(), 10);
    // A side of 45 covers two tiles of 20 and 5 pixels of a third. Probe (40, 40) is therefore
    // tile position (0, 0), light, and (30, 20) is (10, 0), dark.
    const QImage image = painted(brush, QSize(45, 45));
    const QColor light(192, 192, 192), dark(128, 128, 128);
    struct Probe
    {
        QPoint point;
        QColor colour;
    };
    // The corners of every cell of the first tile, and the tile repeated.
    for (const Probe &p : {Probe{{0, 0}, light}, Probe{{9, 9}, light}, Probe{{10, 0}, dark}, Probe{{19, 9}, dark},
                           Probe{{0, 10}, dark}, Probe{{9, 19}, dark}, Probe{{10, 10}, light}, Probe{{19, 19}, light},
                           Probe{{20, 20}, light}, Probe{{30, 20}, dark}, Probe{{40, 40}, light}}) {
        EXPECT_TRUE(Grabs::pixelIs(image, p.point, p.colour, QStringLiteral("checkerboard-default")));
    }
}

TEST(CheckerboardBrush, GivenColoursAndTranslucency)
{
    const QColor red(255, 0, 0), halfBlue(0, 0, 255, 128);
    const CheckerboardBrush brush(red, halfBlue, 3);
    const QImage texture = Grabs::image(brush.texture());
    ASSERT_EQ(texture.size(), QSize(6, 6));
    // The second colour takes the top left and bottom right cells and the first colour the other
    // two, as with the default greys. The alpha of 128 is expected in the texture itself, not
    // blended with a background.
    EXPECT_TRUE(Grabs::regionIs(texture, QRect(0, 0, 3, 3), halfBlue, QStringLiteral("checkerboard-colours")));
    EXPECT_TRUE(Grabs::regionIs(texture, QRect(3, 0, 3, 3), red, QStringLiteral("checkerboard-colours")));
    EXPECT_TRUE(Grabs::regionIs(texture, QRect(0, 3, 3, 3), red, QStringLiteral("checkerboard-colours")));
    EXPECT_TRUE(Grabs::regionIs(texture, QRect(3, 3, 3, 3), halfBlue, QStringLiteral("checkerboard-colours")));
    // A size below 1 still draws one-pixel cells.
    const CheckerboardBrush tiny(red, halfBlue, 0);
    // The size 0 is raised to 1, and a tile is two cells wide and high, hence 2 by 2.
    EXPECT_EQ(tiny.texture().size(), QSize(2, 2));
}

TEST(CheckerboardBrush, EqualBrushesShareOneTextureUntilTheLastGoes)
{
    const size_t before = CheckerboardBrush::cachedTextureCount();
    const QColor green(0, 200, 0), white(255, 255, 255);
    auto first = std::make_unique<CheckerboardBrush>(green, white, 7);
    auto second = std::make_unique<CheckerboardBrush>(green, white, 7);
    EXPECT_EQ(CheckerboardBrush::cachedTextureCount(), before + 1);
    // The cache key identifies a pixmap's data, so equal keys mean shared pixels and not merely
    // equal ones.
    const qint64 shared = first->texture().cacheKey();
    EXPECT_EQ(second->texture().cacheKey(), shared);
    // Another cell size, or the colours swapped, is another texture.
    const CheckerboardBrush otherSize(green, white, 8);
    const CheckerboardBrush swapped(white, green, 7);
    EXPECT_EQ(CheckerboardBrush::cachedTextureCount(), before + 3);
    EXPECT_NE(otherSize.texture().cacheKey(), shared);
    EXPECT_NE(swapped.texture().cacheKey(), shared);
    // Held by pointer so that it can be destroyed here: the entry has to stay while the second
    // brush still uses it.
    first.reset();
    EXPECT_EQ(CheckerboardBrush::cachedTextureCount(), before + 3);
    second.reset();
    EXPECT_EQ(CheckerboardBrush::cachedTextureCount(), before + 2);
    const CheckerboardBrush third(green, white, 7);
    EXPECT_EQ(CheckerboardBrush::cachedTextureCount(), before + 3);
    // The entry went with the second brush, so this texture was made afresh and has a new key.
    EXPECT_NE(third.texture().cacheKey(), shared);
}

} // namespace
