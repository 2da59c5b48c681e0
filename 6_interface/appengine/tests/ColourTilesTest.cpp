#include "TileTesting.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "pipeline_tiles/ColourTiles.h"
#include "zentavo_objects/ColourLut3dData.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tile_test;

namespace {

// Colour channels may be off by one through rounding, but alpha has to match exactly.
void expectNear(const QColor &actual, const QColor &expected)
{
    EXPECT_NEAR(actual.red(), expected.red(), 1);
    EXPECT_NEAR(actual.green(), expected.green(), 1);
    EXPECT_NEAR(actual.blue(), expected.blue(), 1);
    EXPECT_EQ(actual.alpha(), expected.alpha());
}

// The content rectangle of a square tile without an action, under its title.
QRectF contentOf(const PipelineTile &tile)
{
    // The margin is taken on both sides, hence 2 * m in width and height, while the title shortens
    // the height only.
    const double m = dpiScaled(3);
    const double title = tile.titleBoundingRect().height();
    return QRectF(m, title + m, tile.size().width() - 2 * m, tile.size().height() - title - 2 * m);
}

TEST(ColourReplaceTileTest, TheTwoColours)
{
    PropertyWidgetList list{nullptr};
    ColourReplaceTile tile(&list);
    EXPECT_EQ(tile.objectName(), QStringLiteral("colourReplaceTile"));
    EXPECT_EQ(tile.propertyId(), 13);
    const QRectF content = contentOf(tile);
    const double frame = 22; // the 20 recess image's width in pixels
    // Two frames and the gap of 8 between them are centred as one block. The probes then sit 11
    // pixels into each 22 pixel frame, at its middle.
    const double x = content.x() + (content.width() - 2 * frame - dpiScaled(8)) / 2;
    const QPointF source(x + 11, content.y() + 11);
    const QPointF target(x + frame + dpiScaled(8) + 11, content.y() + 11);

    // Without a model both squares are filled with the invalid colour they hold (which paints
    // black) inside their frames.
    QImage image = paintTile(tile);
    EXPECT_EQ(pixel(image, source.x(), source.y()), QColor(Qt::black));
    EXPECT_EQ(pixel(image, target.x(), target.y()), QColor(Qt::black));
    EXPECT_EQ(pixel(image, x, content.y() + 11), QColor(10, 10, 10));

    // The probe points were measured on the unbound tile, so they remain usable only while the
    // title's height stays the same.
    FakePropertyModel model{QString()}; // no title, like no model
    model.setValue(8, QColor(Qt::red));
    model.setValue(9, QStringLiteral("#0000ff")); // converted
    tile.setModel(&model);
    image = paintTile(tile);
    EXPECT_EQ(pixel(image, source.x(), source.y()), QColor(Qt::red));
    EXPECT_EQ(pixel(image, target.x(), target.y()), QColor(Qt::blue));

    // Created after the binding and the first values, so it counts just the changes below.
    QSignalSpy repaints(&tile, &PipelineTile::repaintRequested);
    model.setValue(8, QColor(Qt::red));
    EXPECT_TRUE(repaints.isEmpty()) << "an unchanged colour";
    // A rectangle cannot become a colour, so the held red turns invalid. That is a real change and
    // asks for one repaint.
    model.setValue(8, QRectF()); // no conversion: invalid
    EXPECT_EQ(repaints.size(), 1);
}

TEST(ColourCorrectTileTest, VectorsLightTheirDots)
{
    PropertyWidgetList list{nullptr};
    FakePropertyModel model;
    ColourCorrectTile tile(&list);
    tile.setModel(&model);
    EXPECT_EQ(tile.title(), QStringLiteral("14-Way CC"));
    const QRectF content = contentOf(tile);
    const double h = content.height() - 4;
    // Rebuilds the ring of dots: hue 0 at the top and hue 90 to the right, both at `radius` from
    // the centre. The black vector's dot lies just below the centre.
    const QPointF centre(content.x() + content.width() / 2, content.y() + 2 + h / 2);
    const double r = dpiScaled(3);
    const double radius = (h - r) / 2;
    const QPointF top(centre.x(), centre.y() - radius); // hue 0
    const QPointF right(centre.x() + radius, centre.y()); // hue 90
    const QRect blackDot = QRectF(centre.x() - r - 1, centre.y() + 1, 2 * r + 2, 2 * r + 2).toAlignedRect();

    QImage image = paintTile(tile);
    EXPECT_EQ(pixel(image, top.x(), top.y()).red(), 64);
    EXPECT_LE(brightest(image, blackDot), 70);

    // The ids checked here fit 4 + 3 * vector + value: 10 is vector 2, value 0, and 45 is vector
    // 13, value 2. A vector holds one bit per value that is not zero, so 5 sets bit 0 and reads as
    // 1, not 5.
    model.setValue(10, 5u); // the first value of the red vector
    EXPECT_EQ(tile.vectors()[2], 1);
    image = paintTile(tile);
    EXPECT_EQ(pixel(image, top.x(), top.y()).red(), 255) << "the top dot brightens";
    EXPECT_EQ(pixel(image, right.x(), right.y()).value(), 64) << "the others stay dim";
    EXPECT_LE(brightest(image, blackDot), 70);

    model.setValue(7, 1u); // the first value of the black vector
    EXPECT_GE(brightest(paintTile(tile), blackDot), 200) << "the black dot's outline lights";
    model.setValue(10, 0u);
    EXPECT_EQ(tile.vectors()[2], 0);

    // Binding takes every vector value.
    FakePropertyModel other;
    // Set before the binding, so no change signal reaches the tile and it has to read the value
    // itself. Value 2 of vector 13 gives bit 4.
    other.setValue(45, 1u);
    tile.setModel(&other);
    EXPECT_EQ(tile.vectors()[13], 4);
    // The former model still holds 1 for the black vector, so the old bits must be dropped when
    // another model is bound.
    EXPECT_EQ(tile.vectors()[1], 0);
}

// A curve model that notes which curves are asked for, so a test can read the drawing order from
// `drawn`.
class RecordingCurves : public AbstractCurveModel
{
public:
    explicit RecordingCurves(unsigned count) : m_count(count) { }

    unsigned curveCount() const override { return m_count; }
    CubicSplineCurve curve(unsigned index) const override
    {
        drawn.push_back(index);
        return CubicSplineCurve({{0, 0}, {1, 1}});
    }
    QColor curveColour(unsigned) const override { return Qt::white; }
    Qt::PenStyle curvePenStyle(unsigned) const override { return Qt::SolidLine; }

    void setCount(unsigned count)
    {
        // The count is stored before the signal goes out, so a listener that asks at once gets the
        // new number.
        m_count = count;
        emit curveCountChanged(count);
    }

    // Mutable because curve() is const and still has to record the call.
    mutable std::vector<unsigned> drawn;

private:
    unsigned m_count;
};

TEST(ColourCurvesTileTest, DrawsAllButTheLastCurveFirstOnTop)
{
    PropertyWidgetList list{nullptr};
    ColourCurvesTile tile(&list);
    EXPECT_EQ(tile.title(), QStringLiteral("Curves"));
    paintTile(tile); // no curve model: the frame only
    RecordingCurves curves(5);
    QSignalSpy repaints(&tile, &PipelineTile::repaintRequested);
    tile.setCurveModel(&curves);
    EXPECT_EQ(repaints.size(), 1);
    paintTile(tile);
    // Of five curves, index 4 is left out and 0 comes last, which puts it on top of the others.
    EXPECT_EQ(curves.drawn, (std::vector<unsigned>{3, 2, 1, 0}));

    // No walk from below zero with the unsigned count.
    for (unsigned count : {0u, 1u}) {
        curves.drawn.clear();
        // A start index of count - 2 in unsigned arithmetic would be 4294967294 for a count of 0,
        // so small counts need their own way out.
        curves.setCount(count);
        paintTile(tile);
        EXPECT_TRUE(curves.drawn.empty()) << count;
    }
    curves.drawn.clear();
    curves.setCount(2);
    paintTile(tile);
    EXPECT_EQ(curves.drawn, (std::vector<unsigned>{0}));
    // One request from binding the curves and one for each of the three count changes make at
    // least four.
    EXPECT_GE(repaints.size(), 4);
}

// Doubles every channel.
class DoublingCorrector : public ColourCorrector
{
public:
    // Leaves results above 1 as they are, so the limiting has to happen in applyLut.
    void apply(const Rgbf &in, Rgbf &out) const override { out = {2 * in.red, 2 * in.green, 2 * in.blue}; }
};

TEST(ColourLutTileTest, PreviewPixelsAreClampedNotWrapped)
{
    QImage cube(3, 1, QImage::Format_ARGB32_Premultiplied);
    cube.setPixel(0, 0, qRgba(200, 100, 50, 255));
    cube.setPixel(1, 0, qRgba(100, 50, 25, 128)); // premultiplied
    cube.setPixel(2, 0, qRgba(200, 20, 0, 128)); // a colour above its alpha
    const QImage out = ColourLutTile::applyLut(cube, DoublingCorrector());
    EXPECT_EQ(out.pixel(0, 0), qRgba(255, 200, 100, 255)) << "400 is 255, not 144";
    // The limit is 255 on the stored premultiplied channel, not the pixel's alpha: limiting the
    // straight colour first would give 128 here instead of 200.
    EXPECT_EQ(out.pixel(1, 0), qRgba(200, 100, 50, 128));
    EXPECT_EQ(out.pixel(2, 0), qRgba(255, 40, 0, 128));

    // The dim cube: (channel + luma) / 4.
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.setPixel(0, 0, qRgba(200, 100, 0, 255));
    // Comes to 114.04, so red is (200 + 114.04) / 4 = 78.51, cut to 78; green becomes 53 and blue
    // 28.
    const double luma = 0.2126 * 200 + 0.7152 * 100;
    EXPECT_EQ(ColourLutTile::dimmed(one).pixel(0, 0),
              qRgba(int((200 + luma) * 0.25), int((100 + luma) * 0.25), int(luma * 0.25), 255));
}

TEST(ColourLutTileTest, LiveAndDimPreviews)
{
    object_test::ProjectTestDatabase project;
    // An inverting 2 x 2 x 2 table.
    auto lut = std::make_unique<ColourLut3dData>();
    std::vector<Rgbf> entries;
    // Red varies fastest and blue slowest. The first entry, for black, is white; the second, for
    // full red, is (0, 1, 1).
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                entries.push_back({1.0f - r, 1.0f - g, 1.0f - b});
    ASSERT_TRUE(lut->setEntries(2, entries));
    project.add(ColourLutData::TableArrayId, std::move(lut), 0);

    PropertyWidgetList list{nullptr};
    ColourLutTile tile(&list);
    EXPECT_EQ(tile.objectName(), QStringLiteral("colourLutTile"));
    EXPECT_EQ(tile.propertyId(), 16);
    ASSERT_FALSE(tile.dimPreview().isNull());
    FakePropertyModel model;
    QAction *action = model.addToggleAction(true);
    // Property 3 names the table by the id it was added under, and property 4 is the mix, where
    // 1000 applies the table in full and 0 leaves the colours alone.
    model.setValue(3, 0u);
    model.setValue(4, 1000u);
    tile.setModel(&model);
    ASSERT_FALSE(tile.livePreview().isNull());

    // Cube pixel (x, y) is (16x, 16y, 128) straight, half transparent from row 12.
    const QImage live = tile.livePreview().toImage().convertToFormat(QImage::Format_ARGB32);
    // The cube colour here is (32, 48, 128), and the inverting table turns it into (223, 207,
    // 127).
    expectNear(live.pixelColor(2, 3), QColor(255 - 32, 255 - 48, 127));
    const QColor faded = live.pixelColor(2, 14);
    EXPECT_EQ(faded.alpha(), 128);
    // A wider tolerance than above, since half-transparent pixels lose precision when they are
    // stored premultiplied.
    EXPECT_NEAR(faded.red(), 255 - 32, 2);

    model.setValue(4, 0u); // the identity mix
    const QImage identity = tile.livePreview().toImage().convertToFormat(QImage::Format_ARGB32);
    expectNear(identity.pixelColor(2, 3), QColor(32, 48, 128));

    // Unchecked: the grey cube, drawn without rebuilding.
    const qint64 before = tile.livePreview().cacheKey();
    action->setChecked(false);
    const QImage image = paintTile(tile);
    // An unchanged cache key means that the pixmap was not replaced, so switching the action back
    // on can reuse it.
    EXPECT_EQ(tile.livePreview().cacheKey(), before);
    const QRectF content = contentOf(tile).adjusted(0, 0, 0, -dpiScaled(9));
    // The preview is 16 pixels wide and centred, so its pixel (2, 3) shows up at x + 2 and three
    // rows below the content's top.
    const double x = content.x() + (content.width() - 16) / 2;
    const QColor dim = tile.dimPreview().toImage().pixelColor(2, 3);
    EXPECT_EQ(pixel(image, x + 2, content.y() + 3), dim);

    // A LUT id that names nothing: no live preview.
    model.setValue(3, 5u);
    EXPECT_TRUE(tile.livePreview().isNull());
    tile.setModel(nullptr);
    // Id 0 names a real table again, so a tile still listening to this model would rebuild its
    // preview.
    model.setValue(3, 0u);
    EXPECT_TRUE(tile.livePreview().isNull()) << "unbound";
}

TEST(GlobalColourTileTest, NitsAndGainBars)
{
    PropertyWidgetList list{nullptr};
    GlobalColourTile tile(&list);
    EXPECT_EQ(tile.title(), QStringLiteral("Colour"));
    FakePropertyModel model;
    model.setValue(4, 1500u);
    model.setValue(6, 1200u);
    for (int gain = 21; gain <= 24; ++gain)
        model.setValue(gain, 65535u);
    tile.setModel(&model);
    EXPECT_EQ(tile.action(), nullptr);
    EXPECT_EQ(tile.brightnessText(), QStringLiteral("1200 Nits"));
    // 70000 - 65536 is 4464, which is above the 1500 in property 4, so the text shows that limit.
    model.setValue(6, 70000u); // taken to 16 bits: 4464
    EXPECT_EQ(tile.brightnessText(), QStringLiteral("1500 Nits"));
    model.setValue(6, 1200u);

    QImage painted(tile.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    QPainter painter(&painted);
    const QRectF content = contentOf(tile);
    // Painted by hand here because the bars start below a line of text, whose height depends on
    // this painter's font.
    const qreal lineHeight = QFontMetricsF(painter.font()).height();
    tile.paint(&painter);
    painter.end();
    const double x = int(content.x() + dpiScaled(3));
    const double width = content.width() - dpiScaled(6);
    const double top = content.y() + lineHeight + 1;
    const double bar = dpiScaled(6);
    const QColor colours[] = {QColor(224, 224, 224), QColor(Qt::red), QColor(0, 192, 0), QColor(Qt::blue)};
    // Probes the last pixel inside the right end, which is coloured only if the bar reaches the
    // full width.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pixel(painted, x + width - 1, int(top + i * bar) + 1), colours[i]) << "full bar " << i;

    struct Case
    {
        quint32 gain;
        double fraction; // of the width drawn
    };
    // Property 22 is the red bar, the second from the top, so its row is one bar height below
    // `top`.
    for (const Case &c : {Case{0, 0.0}, Case{32768, 0.5}, Case{65535, 1.0}}) {
        model.setValue(22, c.gain);
        const QImage image = paintTile(tile);
        // For a width of 60, a gain of 32768 gives 30 pixels: offset 29 must be red and 31 black.
        // Offset 30 is skipped, as the bar's fractional end may cover it in part.
        const int drawn = int(width * c.gain / 65535);
        const int y = int(top + bar) + 1;
        // A gain of 0 has no last coloured pixel to look at, and a full bar leaves no black one,
        // so both probes are conditional.
        if (drawn > 0) {
            EXPECT_EQ(pixel(image, x + drawn - 1, y), QColor(Qt::red)) << c.gain;
        }
        if (drawn + 1 < width) {
            EXPECT_EQ(pixel(image, x + drawn + 1, y), QColor(Qt::black)) << c.gain;
        }
    }
}

} // namespace
