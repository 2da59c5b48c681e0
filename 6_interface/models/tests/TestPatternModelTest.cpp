/*
 * Checks the list of test patterns a platform offers, and how the two custom entries come and go
 * with the project. The fixed rows exist as soon as the model is built; projectOpened() adds the
 * custom pair on the Varro but not on the Casko, and projectClosed() takes it away again.
 * TestPatternProject puts the properties into the archive before the model opens the project, then
 * builds the change signals that the tests pass to the model themselves. Pictures are read back
 * through the decoration role and judged by single pixels, with sizes scaled to the screen's
 * density.
 */
#include "models/TestPatternModel.h"

#include "PanelProjectTesting.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/TestPatternProperties.h"

#include "testing/Grabs.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QImageReader>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

using PatternModel = ItemModels::TestPatternModel;

// The project's TestPatternProperties as opened, and the change signals of later edits as the
// database hands them on.
struct TestPatternProject : models_testing::PanelProject
{
    // Call this before projectOpened(), so that the model finds the colours when it adds the
    // custom rows. The stored state is also remembered as the old side of the first change().
    void store(const TestPatternProperties &properties)
    {
        Archive::ObjectId id = testPatternPropertiesRef.objectId;
        Archive::EditTransaction transaction;
        Archive::addObject(testPatternPropertiesRef.arrayId, id,
                           Archive::ObjectPtr(std::make_unique<TestPatternProperties>(properties)));
        transaction.commit();
        current = properties;
    }
    // Builds the signal of an edit, with the next state as the new object and the remembered one
    // as the old. The archive is not edited, so a picture that follows the change took its state
    // from the signal.
    Archive::ObjectChangeSignal change(const TestPatternProperties &next)
    {
        Archive::ObjectChangeSignal signal(databaseId, testPatternPropertiesRef.arrayId,
                                           testPatternPropertiesRef.objectId,
                                           Archive::ObjectPtr(std::make_unique<TestPatternProperties>(next)),
                                           Archive::ObjectPtr(std::make_unique<TestPatternProperties>(current)));
        // Only after the signal is built; any earlier and its old and new objects would be equal.
        current = next;
        return signal;
    }
    TestPatternProperties current;
};

// Renders the icon at 64 x 36 units, scaled to the screen. A type without a row gives an invalid
// index and so a null image, which is why the callers check the rows first.
QImage picture(const PatternModel &model, TestPatternType type)
{
    const QIcon icon = model.indexOfType(type).data(Qt::DecorationRole).value<QIcon>();
    const QSize size(int(dpiScaled(64)), int(dpiScaled(36)));
    return icon.pixmap(size).toImage();
}

QStringList names(const PatternModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.index(row, 0).data().toString();
    return result;
}

} // namespace

TEST(TestPatternModelTest, ListsTheFixedCatalogueInOrder)
{
    CaskoPlatformDefinition platform;
    PatternModel model(platform);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    EXPECT_EQ(names(model),
              (QStringList{"Mavrel", "White", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow", "Black", "Grid",
                           QStringLiteral("45\u00B0 Grid"), "Checkerboard", "Gradient", "Colour Bars", "Strobe",
                           "SMPTE Bars"}));
    // Runs parallel to the names above, row by row. The values do not ascend: row 10, the 45°
    // grid, has type 26 and stands between 10 and 12.
    const int types[] = {1, 8, 2, 3, 4, 5, 6, 7, 9, 10, 26, 12, 17, 14, 21, 22};
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        EXPECT_EQ(index.data(PatternModel::TypeRole).toInt(), types[row]);
        EXPECT_EQ(index.data(Qt::ToolTipRole), index.data());
        // The rows can be neither edited nor selected through the item flags.
        EXPECT_FALSE(index.flags() & (Qt::ItemIsEditable | Qt::ItemIsSelectable));
        // The way back from type to index must end at the row it started from.
        EXPECT_EQ(model.indexOfType(TestPatternType(types[row])), index);
    }
    // Sorting by this role goes by type value and not by name or row, so the 45° grid with its 26
    // would come after the SMPTE bars with 22.
    EXPECT_EQ(model.sortRole(), PatternModel::TypeRole);
    // No project has been opened yet, so both lookups give an invalid index for the custom types.
    EXPECT_FALSE(model.indexOfType(TestPatternType::CustomColour).isValid());
    EXPECT_FALSE(model.indexOf(TestPatternType::CustomGradient).isValid());
}

// The project does hold properties here, so it is the platform that decides whether custom rows
// appear.
TEST(TestPatternModelTest, APlatformWithoutCustomPatternsAddsNoneOnOpen)
{
    TestPatternProject project;
    project.store(TestPatternProperties());
    CaskoPlatformDefinition platform;
    PatternModel model(platform);
    model.projectOpened();
    EXPECT_EQ(model.rowCount(), 16);
    EXPECT_FALSE(model.indexOfType(TestPatternType::CustomColour).isValid());
}

// Takes one model through open, orientation change, colour change and close. The steps build on
// each other: properties keeps its earlier edits, and each signal starts from the state the
// previous one left.
TEST(TestPatternModelTest, TheCustomPicturesFollowTheProject)
{
    TestPatternProject project;
    TestPatternProperties properties;
    // Channels have 16 bits here, so 65535 is full intensity and is compared as 255 below.
    properties.customColour = QColor::fromRgba64(65535, 0, 0, 65535);
    // Black foreground and white background give the gradient two ends that a grey value can tell
    // apart, and so show its direction.
    properties.foregroundColour = QColor::fromRgba64(0, 0, 0, 65535);
    properties.backgroundColour = QColor::fromRgba64(65535, 65535, 65535, 65535);
    properties.gradientOrientation = Qt::Horizontal;
    project.store(properties);
    VarroPlatformDefinition platform;
    PatternModel model(platform);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Opened twice without a close: one pair of custom rows.
    model.projectOpened();
    model.projectOpened();
    // The 16 fixed rows plus one custom pair. The custom rows come last, so the fixed rows keep
    // their numbers.
    ASSERT_EQ(model.rowCount(), 18);
    EXPECT_EQ(model.index(16, 0).data().toString(), QStringLiteral("Custom Colour"));
    EXPECT_EQ(model.index(17, 0).data().toString(), QStringLiteral("Custom Gradient"));

    QImage colour = picture(model, TestPatternType::CustomColour);
    EXPECT_EQ(colour.size(), QSize(int(dpiScaled(64)), int(dpiScaled(36))));
    EXPECT_EQ(colour.pixelColor(10, 10), QColor(255, 0, 0));
    QImage gradient = picture(model, TestPatternType::CustomGradient);
    const int w = gradient.width(), h = gradient.height();
    // A linear ramp over 64 pixels is about 6 at column 1 and about 249 at column 62, so the
    // limits 40 and 215 leave room for rounding and scaling.
    EXPECT_LT(qGray(gradient.pixel(1, h / 2)), 40);
    EXPECT_GT(qGray(gradient.pixel(w - 2, h / 2)), 215);
    // A horizontal gradient has the same colour along a whole column, so top and bottom must match
    // exactly.
    EXPECT_EQ(gradient.pixel(w / 2, 0), gradient.pixel(w / 2, h - 1));

    // Only the orientation changes: the colour picture stays the same object.
    const qint64 colourKey =
        model.indexOfType(TestPatternType::CustomColour).data(Qt::DecorationRole).value<QIcon>().cacheKey();
    properties.gradientOrientation = Qt::Vertical;
    model.testPatternPropertiesChanged(project.change(properties));
    EXPECT_EQ(model.indexOfType(TestPatternType::CustomColour).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
              colourKey);
    gradient = picture(model, TestPatternType::CustomGradient);
    // The ramp now runs from top to bottom: over 36 pixels, row 1 is about 11 and row 34 about
    // 244, within the same limits.
    EXPECT_LT(qGray(gradient.pixel(w / 2, 1)), 40);
    EXPECT_GT(qGray(gradient.pixel(w / 2, h - 2)), 215);

    properties.customColour = QColor::fromRgba64(0, 0, 65535, 65535);
    model.testPatternPropertiesChanged(project.change(properties));
    EXPECT_EQ(picture(model, TestPatternType::CustomColour).pixelColor(10, 10), QColor(0, 0, 255));

    // Closing removes the custom pair only; the fixed rows do not depend on a project.
    model.projectClosed();
    EXPECT_EQ(model.rowCount(), 16);
    EXPECT_FALSE(model.indexOfType(TestPatternType::CustomColour).isValid());
    EXPECT_FALSE(model.indexOfType(TestPatternType::CustomGradient).isValid());
    // Without the custom items the updates change nothing.
    model.testPatternPropertiesChanged(project.change(TestPatternProperties()));
    EXPECT_EQ(model.rowCount(), 16);
}

// Uses the plain project, into which this test stores no properties. The custom rows appear all
// the same, and the custom colour falls back to black.
TEST(TestPatternModelTest, AProjectWithoutPropertiesShowsTheDefaultColours)
{
    models_testing::PanelProject project;
    VarroPlatformDefinition platform;
    PatternModel model(platform);
    model.projectOpened();
    ASSERT_EQ(model.rowCount(), 18);
    EXPECT_EQ(picture(model, TestPatternType::CustomColour).pixelColor(10, 10), QColor(0, 0, 0));
    // Retranslating with a project open must keep the custom rows and their names.
    model.retranslate();
    EXPECT_EQ(model.index(17, 0).data().toString(), QStringLiteral("Custom Gradient"));
}

// Every fixed pattern has its picture, 66 x 37 pixels, or the double-resolution file of 132 x 74
// on a dense screen (the test's dense-screen run), and shows its pattern: probes in units of the
// 1x picture, scaled to the file's pixels.
TEST(TestPatternModelTest, TheFixedPicturesShowTheirPatterns)
{
    CaskoPlatformDefinition platform;
    PatternModel model(platform);
    // The factor from 1x units to pixels: 1 gives pictures of 66 x 37, 2 gives 132 x 74.
    const double scale = dpiScaled(1);
    const QSize size(int(66 * scale), int(37 * scale));
    struct Probe
    {
        TestPatternType type;
        QPoint point; // in 1x pixels
        QColor colour;
    };
    // A flat colour needs one probe in the middle. Patterns such as the bars, the strobe and the
    // checkerboard have two, in areas of different colour, so that a plain picture cannot pass for
    // them.
    const Probe probes[] = {
        {TestPatternType::Logo, {4, 4}, QColor(0x14, 0x23, 0x3c)},
        {TestPatternType::White, {33, 18}, Qt::white},
        {TestPatternType::Red, {33, 18}, Qt::red},
        {TestPatternType::Green, {33, 18}, Qt::green},
        {TestPatternType::Blue, {33, 18}, Qt::blue},
        {TestPatternType::Cyan, {33, 18}, Qt::cyan},
        {TestPatternType::Magenta, {33, 18}, Qt::magenta},
        {TestPatternType::Yellow, {33, 18}, Qt::yellow},
        {TestPatternType::Black, {33, 18}, Qt::black},
        {TestPatternType::Grid, {5, 5}, Qt::black},
        {TestPatternType::Grid45, {25, 1}, Qt::black},
        {TestPatternType::Checkerboard, {3, 3}, Qt::white},
        {TestPatternType::Checkerboard, {9, 3}, Qt::black},
        {TestPatternType::Gradient, {2, 18}, QColor(5, 5, 5)},
        {TestPatternType::ColourBars, {4, 18}, Qt::white},
        {TestPatternType::ColourBars, {62, 18}, Qt::black},
        {TestPatternType::Strobe, {4, 18}, Qt::white},
        {TestPatternType::Strobe, {60, 18}, Qt::black},
        {TestPatternType::SmpteBars, {4, 10}, QColor(0xbf, 0xbf, 0xbf)},
        {TestPatternType::SmpteBars, {62, 10}, QColor(0, 0, 0xbf)},
    };
    for (const Probe &probe : probes) {
        const QIcon icon = model.indexOfType(probe.type).data(Qt::DecorationRole).value<QIcon>();
        const QString name = QStringLiteral("test_pattern_%1_%2x").arg(int(probe.type)).arg(scale);
        SCOPED_TRACE(name.toStdString());
        // Ends the test at once, since there are no pixels to probe without an icon.
        ASSERT_FALSE(icon.isNull());
        const QImage image = Grabs::image(icon.pixmap(size));
        ASSERT_EQ(image.size(), size);
        // The added half aims at the middle of the 1x pixel: x = 4 becomes 4 at scale 1 and 9 at
        // scale 2, still inside the doubled pixel 8 to 9.
        const QPoint point(int((probe.point.x() + 0.5) * scale), int((probe.point.y() + 0.5) * scale));
        const QColor seen = image.pixelColor(point);
        // The gradient's first column is nearly black: allow the ramp's step.
        const int tolerance = probe.type == TestPatternType::Gradient ? 12 : 0;
        // Each channel is compared by itself and the pixel must be opaque. The message is
        // evaluated only on failure, so a picture is kept only for a probe that missed.
        EXPECT_TRUE(std::abs(seen.red() - probe.colour.red()) <= tolerance &&
                    std::abs(seen.green() - probe.colour.green()) <= tolerance &&
                    std::abs(seen.blue() - probe.colour.blue()) <= tolerance && seen.alpha() == 255)
            << seen.name().toStdString() << " at " << point.x() << "," << point.y() << " (kept as "
            << Grabs::keep(image, name).toStdString() << ")";
    }
    // The files themselves: the picture at 1x and its companion at twice the size.
    for (const QString &file : {QStringLiteral("mavrel"), QStringLiteral("smpte_bars"), QStringLiteral("grid_45")}) {
        const QString path = QStringLiteral(":/images/test_patterns/test_pattern_%1").arg(file);
        // Reading the size also proves that the resource exists, because a missing file gives an
        // invalid size. Qt picks the "@2x" companion by its name on dense screens, and this checks
        // both files whatever the scale of the run.
        EXPECT_EQ(QImageReader(path + ".png").size(), QSize(66, 37)) << path.toStdString();
        EXPECT_EQ(QImageReader(path + "@2x.png").size(), QSize(132, 74)) << path.toStdString();
    }
    // The gradient runs dark to light.
    const QImage gradient =
        Grabs::image(model.indexOfType(TestPatternType::Gradient).data(Qt::DecorationRole).value<QIcon>().pixmap(size));
    // Compares columns equally far from both edges, 2 and 63 at 1x. The probe above looked only at
    // the dark end.
    EXPECT_LT(qGray(gradient.pixel(2, size.height() / 2)), qGray(gradient.pixel(size.width() - 3, size.height() / 2)));
}
