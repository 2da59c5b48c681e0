// The library's own pictures in a program that links the library alone and calls nothing of it:
// the resource file registers itself while the program starts, each picture with its "@2x" file
// of double size.
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

TEST(VortanWidgetsResources, ArePresentWithoutAnyCallAndHaveTheirDoubleSizeFiles)
{
    for (const char *name : {"magnifying_glass", "clear", "en", "cn"}) {
        SCOPED_TRACE(name);
        const QImage plain(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)));
        const QImage dense(QStringLiteral(":/icons/%1@2x.png").arg(QLatin1String(name)));
        ASSERT_FALSE(plain.isNull());
        ASSERT_FALSE(dense.isNull());
        EXPECT_EQ(dense.size(), plain.size() * 2);
    }
}

TEST(VortanWidgetsResources, ToggleDrawingsAreThirtyTwoBySixteenAndDoubleThat)
{
    for (const char *name :
         {"tile_button_off", "tile_button_on", "tile_slide_off", "tile_slide_off_disabled", "tile_slide_on"}) {
        SCOPED_TRACE(name);
        const QImage plain(QStringLiteral(":/images/style/%1.png").arg(QLatin1String(name)));
        const QImage dense(QStringLiteral(":/images/style/%1@2x.png").arg(QLatin1String(name)));
        EXPECT_EQ(plain.size(), QSize(32, 16));
        EXPECT_EQ(dense.size(), QSize(64, 32));
    }
}

TEST(VortanWidgetsResources, ColourPickerModePicturesAreTwentyFourSquareAndDoubleThat)
{
    for (const char *name : {"colour_picker_hs_picker", "colour_picker_rgb_sliders", "colour_picker_cmy_sliders"}) {
        SCOPED_TRACE(name);
        const QImage plain(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)));
        const QImage dense(QStringLiteral(":/icons/%1@2x.png").arg(QLatin1String(name)));
        EXPECT_EQ(plain.size(), QSize(24, 24));
        EXPECT_EQ(dense.size(), QSize(48, 48));
        // Drawn, not empty: the centre of each picture is opaque.
        EXPECT_EQ(plain.pixelColor(12, 12).alpha(), 255);
        EXPECT_EQ(dense.pixelColor(24, 24).alpha(), 255);
    }
}

TEST(VortanWidgetsResources, HistogramViewIconsAreThirtyTwoSquareAndDoubleThat)
{
    for (const char *name : {"luma", "red", "green", "blue", "rgb", "rgb_overlaid"}) {
        SCOPED_TRACE(name);
        const QImage plain(QStringLiteral(":/icons/histogram_%1_32x32.png").arg(QLatin1String(name)));
        const QImage dense(QStringLiteral(":/icons/histogram_%1_32x32@2x.png").arg(QLatin1String(name)));
        EXPECT_EQ(plain.size(), QSize(32, 32));
        EXPECT_EQ(dense.size(), QSize(64, 64));
    }
}
