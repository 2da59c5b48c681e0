/*
 * Checks the pipeline tiles by painting them into images and looking at the pixels. A test sets
 * numbered properties on a fake model, which the tile picks up when it is bound or when a value
 * changes, and then searches the painted image for a marker colour or samples it at a computed
 * place. Those places repeat the tile's layout arithmetic, so a change of margins or sizes in a
 * tile has to be made here too. The order of setting values and binding the model matters in
 * several tests, because some properties are read at binding and others with a later change.
 */
#include "TileTesting.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "pipeline_tiles/VideoTiles.h"
#include "vortan_core/Geometry.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

using namespace tile_test;

namespace {

// Sampled pixels are compared for equality, so the tiles must paint these parts in exactly these
// colours, without blending.
const QColor green(0, 192, 0);
const QColor red(255, 0, 0);
const QColor connector(200, 0, 200);
const QColor recess(10, 10, 10);

// A level as the input models give it: the 16-bit value over 65535, none at 0 or 65535.
QVariant levelOf(std::optional<quint16> raw)
{
    // An invalid QVariant means no level. Other values become a fraction of the bar width: 32768
    // gives about 0.5 and 49151 about 0.75.
    if (!raw || *raw == 0 || *raw == 65535)
        return QVariant();
    return *raw / 65535.0;
}

TEST(VideoInputTileTest, KindsGiveNamesIdsAndConnectors)
{
    PropertyWidgetList list{nullptr};
    struct Case
    {
        VideoInputKey key;
        const char *name;
        qint32 id;
        bool connector;
    };
    // The analog input is the kind without a tile identity: its name is empty, its id 0, and it
    // draws no connector. Screen capture has a name and an id but no connector either.
    const Case cases[] = {
        {{VideoInputKey::Dvi, 0}, "dviVideoInputTile", 7, true},
        {{VideoInputKey::Sdi, 0}, "sdiAVideoInputTile", 8, true},
        {{VideoInputKey::Sdi, 1}, "sdiBVideoInputTile", 9, true},
        {{VideoInputKey::ScreenCapture, 0}, "screenCaptureVideoInputTile", 10, false},
        {{VideoInputKey::Hdmi, 0}, "hdmiVideoInputTile", 11, true},
        {{VideoInputKey::Analog, 0}, "", 0, false},
    };
    for (const Case &c : cases) {
        VideoInputTile tile(c.key, &list);
        EXPECT_EQ(tile.objectName().toStdString(), c.name);
        EXPECT_EQ(tile.propertyId(), c.id) << c.name;
        EXPECT_FALSE(tile.isSquare());
        // No model is set, so the connector has to come from the input kind alone.
        const QImage image = paintTile(tile);
        EXPECT_EQ(contains(image, image.rect(), connector), c.connector) << c.name;
    }
}

class VideoInputPictureTest : public ::testing::Test
{
protected:
    VideoInputPictureTest()
    {
        QImage preview(160, 90, QImage::Format_RGB32);
        preview.fill(Qt::blue);
        // Property 7 says that there is a signal, and 56 is the text that the tile shows as its
        // status tip. Both are set before binding.
        model.setValue(7, true);
        model.setValue(56, QStringLiteral("1920x1080p60"));
        tile.setModel(&model);
        // The preview comes with the model's next change (binding takes only 7 and 18).
        model.setValue(54, preview);
    }

    // The preview's place, as the tile lays it out without an action (no title above it).
    QRectF picture() const
    {
        const double m = dpiScaled(3);
        const QRectF content(m, m, tile.size().width() - 2 * m, tile.size().height() - 2 * m);
        // The recess is 98 units wide and centred, with a frame of one unit, which leaves a box of
        // 96 x 54 for the picture.
        const QRectF box(content.x() + (content.width() - dpiScaled(98)) / 2 + dpiScaled(1), content.y() + dpiScaled(2),
                         dpiScaled(96), dpiScaled(54));
        // 160 x 90 and 96 x 54 are both 16:9, so the fitted picture is scaled by 0.6 and fills the
        // box without borders.
        QRectF rect(0, 0, 160, 90);
        applyScaleMode(box, Vortan::ScaleMode::FitInside, rect);
        return rect;
    }
    QRectF bar() const
    {
        // The bars lie in a strip of 14 units at the bottom of the picture, one pixel in from its
        // left, right and lower edges.
        const QRectF p = picture();
        return QRectF(p.x() + 1, p.y() + p.height() - dpiScaled(14), p.width() - 2, dpiScaled(14) - 1);
    }

    PropertyWidgetList list{nullptr};
    FakePropertyModel model;
    VideoInputTile tile{VideoInputKey{VideoInputKey::Hdmi, 0}, &list};
};

TEST_F(VideoInputPictureTest, LevelBars)
{
    struct Case
    {
        std::optional<quint16> level52;
        std::optional<quint16> level53;
        // Colours at 1/8, 3/8, 5/8 and 7/8 of the bar width, in its upper and lower quarter; "-" is
        // no bar colour.
        const char *upper;
        const char *lower;
    };
    // Level 52 fills green from the left and level 53 red from its value to the right end. At 0.5
    // the samples at 0.125 and 0.375 are green; at 0.75 only the one at 0.875 is red. A single
    // level takes the full height, while two share it, red above and green below.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "----", "----"},
        {0, 65535, "----", "----"}, // the models give no level at either end
        {32768, std::nullopt, "GG--", "GG--"},
        {std::nullopt, 49151, "---R", "---R"},
        {32768, 49151, "---R", "GG--"},
    };
    for (const Case &c : cases) {
        model.setValue(52, levelOf(c.level52));
        model.setValue(53, levelOf(c.level53));
        const QImage image = paintTile(tile);
        const QRectF b = bar();
        const auto row = [&](double y) {
            std::string text;
            for (double f : {0.125, 0.375, 0.625, 0.875}) {
                const QColor colour = pixel(image, b.x() + f * b.width(), y);
                text += colour == green ? 'G' : colour == red ? 'R' : '-';
            }
            return text;
        };
        // The samples lie in the middle of each half, away from the line where the two bars meet.
        // The value_or(1) merely labels a failure, with 1 for no level.
        EXPECT_EQ(row(b.y() + b.height() / 4), c.upper) << c.level52.value_or(1) << "/" << c.level53.value_or(1);
        EXPECT_EQ(row(b.y() + 3 * b.height() / 4), c.lower) << c.level52.value_or(1) << "/" << c.level53.value_or(1);
    }
    // Without levels the picture shows through.
    model.setValue(52, QVariant());
    // Both levels have to be cleared, as either one alone would paint over part of the strip.
    model.setValue(53, QVariant());
    EXPECT_EQ(pixel(paintTile(tile), bar().center().x(), bar().center().y()), QColor(Qt::blue));
}

TEST_F(VideoInputPictureTest, PictureSignalAndStatus)
{
    EXPECT_EQ(tile.statusTip(), QStringLiteral("1920x1080p60"));
    QImage image = paintTile(tile);
    EXPECT_EQ(pixel(image, picture().center().x(), picture().y() + 4), QColor(Qt::blue));
    EXPECT_FALSE(contains(image, image.rect(), connector));
    // Half a pixel to the left of the picture lies the one-unit frame around it.
    EXPECT_EQ(pixel(image, picture().x() - 0.5, picture().center().y()), recess) << "the recess frame";

    // A signal without a picture: connector and status text, the title at the top.
    model.setValue(54, QVariant());
    image = paintTile(tile);
    EXPECT_TRUE(contains(image, image.rect(), connector));
    EXPECT_FALSE(contains(image, image.rect(), QColor(Qt::blue)));

    // The picture back, then the signal lost.
    QImage preview(160, 90, QImage::Format_RGB32);
    preview.fill(Qt::blue);
    model.setValue(54, preview);
    // The preview is still set at this point, yet the lost signal brings the connector back.
    model.setValue(7, false);
    image = paintTile(tile);
    EXPECT_TRUE(contains(image, image.rect(), connector));
    // Offline: the connector stays.
    model.setValue(4, true);
    EXPECT_TRUE(contains(paintTile(tile), image.rect(), connector));
}

// Columns where the two images differ, in the rows from top to bottom.
std::vector<int> changedColumns(const QImage &a, const QImage &b, int top, int bottom)
{
    std::vector<int> columns;
    for (int x = 0; x < a.width(); ++x) {
        // The rows are clamped to the image, so a caller may pass a range that reaches past its
        // edges. Both images must have the same size, since b is read at the coordinates of a.
        for (int y = std::max(top, 0); y <= std::min(bottom, a.height() - 1); ++y) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                columns.push_back(x);
                // One differing pixel is enough, so each column is listed once. The list ascends,
                // which makes front() and back() the left and right ends of the change.
                break;
            }
        }
    }
    return columns;
}

TEST(VideoInputTileTest, AStatusTextWiderThanTheContentIsElidedAtTheRight)
{
    PropertyWidgetList list{nullptr};
    FakePropertyModel model;
    // Without a signal the tile draws the text of property 18 at its bottom.
    model.setValue(7, false);
    VideoInputTile tile(VideoInputKey{VideoInputKey::Hdmi, 0}, &list);
    tile.setModel(&model);
    // The same tile without a status text. What differs from it in the text rows is the text
    // itself.
    const QImage blank = paintTile(tile);
    const QRectF content = tile.contentRect();
    const int textTop = int(content.bottom()) - QFontMetrics(QFont()).height() - 2;

    // A text that fits is drawn whole, centred.
    model.setValue(18, QStringLiteral("No signal"));
    std::vector<int> columns = changedColumns(blank, paintTile(tile), textTop, int(content.bottom()) + 1);
    ASSERT_FALSE(columns.empty()) << "the status text is drawn";
    const double middle = (columns.front() + columns.back()) / 2.0;
    EXPECT_NEAR(middle, content.center().x(), 2.0);

    // A long one keeps inside the content rectangle, filling its width, and ends in an ellipsis.
    const QString longText = QStringLiteral("Signal lost on the second link of the input card");
    model.setValue(18, longText);
    const QImage elided = paintTile(tile);
    columns = changedColumns(blank, elided, textTop, int(content.bottom()) + 1);
    ASSERT_FALSE(columns.empty());
    EXPECT_GE(columns.front(), int(content.left())) << "nothing drawn left of the content";
    EXPECT_LE(columns.back(), int(content.right())) << "nothing drawn right of the content";
    EXPECT_GT(columns.back() - columns.front(), int(content.width() * 0.6)) << "the text fills the width";

    // The cut depends on the font metrics of the paint device, so it is measured with a painter on
    // an image, as the tile is painted into an image too.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&probe);
    const QString expected = painter.fontMetrics().elidedText(longText, Qt::ElideRight, int(content.width()));
    painter.end();
    // Makes sure that the text really had to be cut. With a text that fits, the comparison below
    // would say nothing about eliding.
    ASSERT_TRUE(expected.endsWith(QChar(0x2026))) << expected.toStdString();
    // The text cut beforehand fits and is drawn as it is, so equal images mean that the tile made
    // the same cut itself.
    model.setValue(18, expected);
    EXPECT_EQ(paintTile(tile), elided) << "the tile draws the text cut at the right with an ellipsis";
}

TEST(ScalerTileTest, RepaintsWhenTheActiveAreaMoves)
{
    PropertyWidgetList list{nullptr};
    CanvasActiveArea area{nullptr};
    ScalerTile tile(&area, &list);
    FakePropertyModel model;
    model.setValue(0, QSize(1920, 1080));
    tile.setModel(&model);
    EXPECT_EQ(tile.objectName(), QStringLiteral("scalerTile"));
    EXPECT_EQ(tile.propertyId(), 12);
    // Created after the binding, so that repaints caused by setModel are not counted and moving
    // the area accounts for exactly one.
    QSignalSpy repaints(&tile, &PipelineTile::repaintRequested);
    area.setFractionRect(QRectF(0.5, 0, 0.5, 1));
    EXPECT_EQ(repaints.size(), 1);

    // The active area is the right half of the 64 x 36 picture.
    const QRectF content(dpiScaled(3), tile.titleBoundingRect().height() + dpiScaled(3), 0, 0);
    const QImage image = paintTile(tile);
    // The picture is 64 units wide inside a centred frame of 66, hence the extra unit. The samples
    // below lie at 48/64 = 0.75 and 16/64 = 0.25 of its width, one in each half, and at half its
    // height, 18 of 36.
    const double left = dpiScaled(3) + (tile.size().width() - 2 * dpiScaled(3) - dpiScaled(66)) / 2 + dpiScaled(1);
    const double y = content.y() + dpiScaled(2) + dpiScaled(18);
    const QColor inside = pixel(image, left + dpiScaled(48), y);
    const QColor outside = pixel(image, left + dpiScaled(16), y);
    EXPECT_GT(inside.red(), 100) << "light grey over the right half";
    EXPECT_NE(inside, outside);
}

class TestPatternTileTest : public ::testing::Test
{
protected:
    TestPatternTileTest()
    {
        // The row order matters, since later tests reach pattern 3 and frame 9 as item(1) of their
        // models.
        patterns.appendRow(colourItem(22, Qt::green, false));
        patterns.appendRow(colourItem(3, Qt::red, true));
        frames.appendRow(colourItem(7, Qt::yellow, true));
        frames.appendRow(colourItem(9, Qt::cyan, false));
        model.setValue(5, true);
        model.addToggleAction();
        tile.setModel(&model);
        tile.setFallbackFrameModel(&fallback);
        tile.setTestPatternModel(&patterns);
        tile.setFrameStoreModel(&frames);
        tile.setFrameModel(&frame);
    }

    QColor previewCentre() const
    {
        const QImage image = tile.preview().toImage();
        // A null preview gives an invalid colour, which equals none of the expected ones.
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    }

    PropertyWidgetList list{nullptr};
    FakePropertyModel model;
    FakePropertyModel fallback;
    FakePropertyModel frame;
    FakeTestPatternModel patterns;
    FakeFrameStoreModel frames;
    // The last argument gives the platform the capability that the checkerboard needs. The
    // checkerboard test builds a second tile without it.
    TestPatternTile tile{&list, std::make_shared<TestDefinition>(8, 1, 0, quint64(1) << 38)};
};

TEST_F(TestPatternTileTest, PreviewFollowsSelectionAndFallback)
{
    EXPECT_EQ(tile.title(), QStringLiteral("Pattern"));
    EXPECT_EQ(tile.objectName(), QStringLiteral("testPatternTile"));
    EXPECT_EQ(tile.propertyId(), 17);
    // One value type holds either a pattern or a stored frame, and the type it is built from
    // decides where the number is looked up: TestPatternType(22) among the patterns, quint32(9) in
    // the frame store.
    model.setValue(7, QVariant::fromValue(TestPatternTypeOrFrame(TestPatternType(22))));
    EXPECT_EQ(previewCentre(), QColor(Qt::green));
    model.setValue(7, QVariant::fromValue(TestPatternTypeOrFrame(quint32(9))));
    EXPECT_EQ(previewCentre(), QColor(Qt::cyan));
    model.setValue(7, QVariant::fromValue(TestPatternTypeOrFrame(quint32(99))));
    EXPECT_TRUE(tile.preview().isNull()) << "a frame the store does not know";

    // The fallback frame stands in while active.
    fallback.setValue(5, 7);
    fallback.setValue(6, true);
    EXPECT_EQ(previewCentre(), QColor(Qt::yellow));
    fallback.setValue(6, false);
    EXPECT_TRUE(tile.preview().isNull());

    // An inactive pattern is drawn disabled (not in its own colour).
    model.setValue(7, QVariant::fromValue(TestPatternTypeOrFrame(TestPatternType(22))));
    model.setValue(5, false);
    EXPECT_NE(previewCentre(), QColor(Qt::green));
    // A value of another type falls back to the first pattern (0), which the catalogue lacks.
    model.setValue(5, true);
    model.setValue(7, QStringLiteral("bars"));
    EXPECT_TRUE(tile.preview().isNull());

    // The store's own change signal rebuilds the preview.
    model.setValue(7, QVariant::fromValue(TestPatternTypeOrFrame(quint32(9))));
    frames.item(1)->setData(QIcon(), Qt::DecorationRole);
    frames.blockSignals(false);
    emit frames.somethingChanged();
    // An entry that is known but has an empty icon gives a black preview, not a null one as an
    // unknown number does.
    EXPECT_EQ(previewCentre(), QColor(Qt::black));
}

TEST_F(TestPatternTileTest, CheckerboardNeedsItemPlatformAndFrameFlag)
{
    // A fully transparent picture lets the background through, so a single corner pixel tells
    // black from the checkerboard.
    QPixmap transparent(64, 36);
    transparent.fill(Qt::transparent);
    patterns.item(1)->setData(QIcon(transparent), Qt::DecorationRole);
    model.setValue(7, QVariant::fromValue(TestPatternTypeOrFrame(TestPatternType(3))));
    const auto corner = [this] { return tile.preview().toImage().pixelColor(1, 1); };
    EXPECT_EQ(corner(), QColor(Qt::black)) << "frame flag clear";
    frame.setValue(4, true);
    EXPECT_EQ(corner(), QColor(192, 192, 192)) << "the checkerboard's top-left cell";
    // It shares the models of the first tile, including the frame flag that is now set, so the
    // platform definition is the only difference.
    TestPatternTile plain(&list, std::make_shared<TestDefinition>(8, 1, 0));
    plain.setModel(&model);
    plain.setTestPatternModel(&patterns);
    plain.setFrameModel(&frame);
    EXPECT_EQ(plain.preview().toImage().pixelColor(1, 1), QColor(Qt::black)) << "platform without the capability";
}

TEST_F(TestPatternTileTest, OfflineHasNoActionAndScrollBadges)
{
    EXPECT_NE(tile.action(), nullptr);
    model.setValue(4, true);
    // The model is taken off and set again so that the tile works out its action anew from the
    // changed offline value.
    tile.setModel(nullptr);
    tile.setModel(&model);
    EXPECT_EQ(tile.action(), nullptr) << "offline: no indicator and no double-click toggle";
    model.setValue(4, false);
    tile.setModel(nullptr);
    tile.setModel(&model);

    const QColor diagonal(255, 0, 255);
    // Property 8 turns scrolling on, and the badge is recognised by the colour of its diagonal. It
    // has to disappear again with the property.
    model.setValue(7, QVariant::fromValue(TestPatternTypeOrFrame(TestPatternType(22))));
    model.setValue(8, true);
    QImage image = paintTile(tile);
    EXPECT_TRUE(contains(image, image.rect(), diagonal));
    model.setValue(8, false);
    image = paintTile(tile);
    EXPECT_FALSE(contains(image, image.rect(), diagonal));
    // A stored frame never has a badge.
    model.setValue(7, QVariant::fromValue(TestPatternTypeOrFrame(quint32(22))));
    frames.appendRow(colourItem(22, Qt::green, false));
    model.setValue(8, true);
    image = paintTile(tile);
    EXPECT_FALSE(contains(image, image.rect(), diagonal));
    EXPECT_FALSE(contains(image, image.rect(), QColor(0, 255, 255)));
}

TEST_F(TestPatternTileTest, FallbackTextSqueezesFrameAndPreview)
{
    model.setValue(7, QVariant::fromValue(TestPatternTypeOrFrame(TestPatternType(22))));
    const auto greenRows = [this](const QImage &image) {
        int rows = 0;
        // Counts the green pixels of the middle column, which gives the height of the preview that
        // is visible.
        for (int y = 0; y < image.height(); ++y)
            rows += image.pixelColor(image.width() / 2, y) == QColor(Qt::green) ? 1 : 0;
        return rows;
    };
    const int full = greenRows(paintTile(tile));
    EXPECT_EQ(full, int(dpiScaled(36)));
    // Showing the fallback text takes height from the preview. It may lose rows but must not
    // vanish, hence the two bounds below.
    fallback.setValue(4, true);
    const int squeezed = greenRows(paintTile(tile));
    EXPECT_LT(squeezed, full) << "too little room: rows go from the middle";
    EXPECT_GT(squeezed, 0);
}

TEST(OverrideTileTest, FreezeAndBlackout)
{
    PropertyWidgetList list{nullptr};
    FreezeTile freeze(&list);
    BlackoutTile blackout(&list);
    EXPECT_EQ(freeze.objectName(), QStringLiteral("freezeTile"));
    EXPECT_EQ(freeze.propertyId(), 19);
    EXPECT_EQ(blackout.objectName(), QStringLiteral("blackoutTile"));
    EXPECT_EQ(blackout.propertyId(), 20);
    FakePropertyModel model(QStringLiteral("Freeze"));
    // The action starts out checked, and the tile takes its checked state from it when the model
    // is bound.
    model.addToggleAction(true);
    freeze.setModel(&model);
    EXPECT_TRUE(freeze.isChecked());
    QImage image = paintTile(freeze);
    EXPECT_TRUE(contains(image, image.rect(), QColor(0, 200, 200)));
    // The blackout tile has no model here and has to show its own colour even so.
    image = paintTile(blackout);
    EXPECT_TRUE(contains(image, image.rect(), QColor(50, 0, 0)));
}

} // namespace
