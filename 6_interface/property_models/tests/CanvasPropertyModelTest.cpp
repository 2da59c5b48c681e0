// The canvas property model on a small project with the real executor and undo stack: the
// mirrored values, ranges and flags, the refused values, the background file workflow and the
// snapshot action.
#include "property_models/CanvasPropertyModel.h"
#include "property_models/CanvasBackgroundImage.h"

#include "PropertyModelTesting.h"

#include "appengine/actions/ContextMenuActions.h"
#include "appengine/dialogs/Dialogs.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "commands/tests/CommandHarness.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "vortan_widgets/PositionUnitMapper.h"
#include "zentavo_objects/ArchiveImageData.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoInputPreset.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using command_test::commitEdit;
using property_model_test::ArrayFollower;
using property_model_test::ObjectFollower;
using Model = CanvasPropertyModel;

// Answers the file dialog with a path and counts the scaling dialogs.
class ScriptedDialogs : public Dialogs
{
public:
    QString getOpenBackgroundImageFileName(const QString &caption, const QString &filter, QWidget *) override
    {
        // Caption and filter are kept so that a test can check what the user would have been
        // shown. The path is returned at once, and an empty one stands for a cancelled dialog.
        shownCaption = caption;
        shownFilter = filter;
        return path;
    }
    void scaleBackground(QWidget *) override { ++scalings; }

    QString path;
    QString shownCaption;
    QString shownFilter;
    int scalings = 0;
};

// Records every box as "title | text" and answers questions as scripted.
class ScriptedBoxes : public MessageBoxes
{
public:
    QMessageBox::StandardButton show(Kind kind, QWidget *, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        // Boxes pile up in the order shown, so a test that counts them per case has to clear the
        // list between cases.
        shown.push_back((title + QStringLiteral(" | ") + text).toStdString());
        // The scripted answer applies to questions; other kinds of box return Ok, whatever the
        // answer is set to.
        return kind == Kind::Question ? answer : QMessageBox::Ok;
    }

    std::vector<std::string> shown;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};

// Encodes the image in memory. A format the writer cannot produce fails the test at the
// expectation, with the format's name in the message, but still returns whatever bytes were
// written.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

QImage filled(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    return image;
}

// A one-colour GIF (Qt reads GIF but cannot write it): 2-bit LZW codes of index 0, with a clear
// code after every two, so the code width stays at 3 bits.
QByteArray gifOf(int width, int height)
{
    QByteArray bytes("GIF89a");
    // GIF stores its 16-bit numbers low byte first: a width of 65 becomes 0x41, 0x00.
    const auto word = [&](int value) {
        bytes.append(char(value & 0xFF));
        bytes.append(char((value >> 8) & 0xFF));
    };
    word(width);
    word(height);
    bytes.append(char(0x81)); // global colour table of 4 entries
    bytes.append(char(0));
    bytes.append(char(0));
    // The explicit length is needed because the literal contains zero bytes, at which the plain
    // constructor would stop. Four entries of three bytes make 12, and the first is the colour
    // that filled() uses: 40, 120, 200.
    bytes.append(QByteArray("\x28\x78\xC8\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12));
    bytes.append(',');
    word(0);
    word(0);
    word(width);
    word(height);
    bytes.append(char(0));
    // With a minimum code size of 2, code 4 is the clear code, code 5 ends the data, and codes
    // start out 3 bits wide. The constants further down depend on this value.
    bytes.append(char(2)); // minimum code size
    QByteArray data;
    quint32 accumulator = 0;
    int bits = 0;
    // Packs 3-bit codes with the lowest bits first. For 4, 0, 0 the accumulator holds 9 bits: the
    // byte 0x04 goes out and one bit stays. The next 4 is then shifted by that one bit, leaving 8
    // in the accumulator with 4 bits pending.
    const auto code = [&](quint32 value) {
        accumulator |= value << bits;
        bits += 3;
        while (bits >= 8) {
            data.append(char(accumulator & 0xFF));
            accumulator >>= 8;
            bits -= 8;
        }
    };
    const qint64 pixels = qint64(width) * height;
    for (qint64 pixel = 0; pixel < pixels; ++pixel) {
        // After a clear the first code adds no table entry and the second adds one, so the
        // decoder's table is emptied long before it would need 4-bit codes. Without the clears the
        // decoder would widen its codes while this writer stayed at 3 bits.
        if (pixel % 2 == 0)
            code(4);
        code(0);
    }
    code(5);
    // Between one and seven bits may still be waiting; they go out as a last byte padded with zero
    // bits.
    if (bits > 0)
        data.append(char(accumulator & 0xFF));
    // GIF data comes in blocks of at most 255 bytes, each behind its length. For 65 x 32 there are
    // 2080 pixel codes, 1040 clears and one end code: 3121 codes or 9363 bits, hence 1171 bytes in
    // four blocks of 255 and one of 151.
    for (int offset = 0; offset < data.size(); offset += 255) {
        const QByteArray block = data.mid(offset, 255);
        bytes.append(char(block.size()));
        bytes.append(block);
    }
    // A block of length zero closes the image data, and the semicolon closes the file.
    bytes.append(char(0));
    bytes.append(';');
    return bytes;
}

// Runs one canvas model against the harness project. The followers stand in for the application's
// signal wiring: a committed change to one of the followed objects reaches the model through them,
// so a test edits the archive and then reads the model. Models that a test creates itself have no
// followers and must be told of changes by hand.
class CanvasPropertyModelTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        // The background and snapshot objects are added only if the project lacks them, under
        // their well-known ids, because the tests dereference them without a null check.
        if (!Archive::getObject(archiveImageDataRef))
            project().add(MISC_ARRAY_ID, std::make_unique<ArchiveImageData>(), archiveImageDataRef.objectId);
        if (!Archive::getObject(videoSnapshotStateRef))
            project().add(MISC_STATE_ARRAY_ID, std::make_unique<VideoSnapshotState>(), videoSnapshotStateRef.objectId);
        // The scripted dialogs and boxes go in before the model exists, so nothing it asks for can
        // open a real window and block the run.
        Dialogs::install(&dialogs);
        MessageBoxes::install(&boxes);
        model = std::make_unique<Model>(false, nullptr);
        followers.push_back(std::make_unique<ObjectFollower>(
            canvasPropertiesRef, [this](const Archive::ObjectChangeSignal &c) { model->canvasPropertiesChanged(c); }));
        followers.push_back(std::make_unique<ObjectFollower>(
            archiveImageDataRef, [this](const Archive::ObjectChangeSignal &c) { model->canvasBackgroundChanged(c); }));
        followers.push_back(std::make_unique<ObjectFollower>(
            videoPropertiesRef, [this](const Archive::ObjectChangeSignal &c) { model->videoPropertiesChanged(c); }));
        templates =
            std::make_unique<ArrayFollower>(FIXTURE_TEMPLATE_ARRAY_ID, [this](const Archive::ArrayChangeSignal &c) {
                model->fixtureTemplatesChanged(c);
            });
    }
    void TearDown() override
    {
        // The followers' callbacks use the model through this fixture, so they have to go before
        // the model does. The installed dialogs and boxes are members of the fixture and are
        // uninstalled before it is destroyed, or the global pointers would dangle.
        templates.reset();
        followers.clear();
        model.reset();
        Dialogs::install(nullptr);
        MessageBoxes::install(nullptr);
        CommandHarnessTest::TearDown();
    }

    void open(const PlatformDefinition &definition) { model->projectOpened(definition); }

    static void editCanvas(const std::function<void(CanvasProperties &)> &change)
    {
        // The change runs inside one committed edit, outside the undo stack, so tests can prepare
        // the canvas without disturbing their count of undo entries.
        commitEdit([&] { change(*Archive::editObject(canvasPropertiesRef).as<CanvasProperties>()); });
    }
    // The tracker changes with the templates; the model re-reads it on their change.
    void setPitches(std::set<double> pitches)
    {
        commitEdit([&] { Archive::editObject(fixtureUsageTrackerRef).as<FixtureUsageTracker>()->pitches = pitches; });
        model->fixtureTemplatesChanged(Archive::ArrayChangeSignal());
    }
    static QByteArray backgroundBytes() { return Archive::getObject(archiveImageDataRef).as<ArchiveImageData>()->data; }
    int undoEntries() { return harness.stack().count(); }

    QString writeFile(const char *name, const QByteArray &bytes)
    {
        // The file object closes when this function returns, so the bytes are on disk before a
        // caller hands the path to browse().
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    void browse(const QString &path)
    {
        // The path must be set before the trigger, since the browse action asks the scripted
        // dialog for it. Callers check the outcome straight after this returns.
        dialogs.path = path;
        model->action(Model::BrowseAction)->trigger();
    }

    CaskoPlatformDefinition casko;
    VarroPlatformDefinition varro;
    ScriptedDialogs dialogs;
    ScriptedBoxes boxes;
    QTemporaryDir folder;
    std::unique_ptr<Model> model;
    std::vector<std::unique_ptr<ObjectFollower>> followers;
    std::unique_ptr<ArrayFollower> templates;
};

TEST_F(CanvasPropertyModelTest, MirrorsTheCanvasWhenTheProjectOpens)
{
    // Until a project is opened the pitch reads -1, which no valid canvas can have, as zero and
    // negative pitches are refused.
    EXPECT_EQ(model->value(Model::PixelPitch).toDouble(), -1.0);
    open(casko);
    const auto *canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    EXPECT_EQ(model->value(Model::Capacity).value<CanvasCapacity>(), canvas->capacity);
    EXPECT_EQ(model->value(Model::PixelPitch).toDouble(), canvas->pixelPitch);
    EXPECT_EQ(model->value(Model::GridSpacing).toInt(), int(canvas->gridSpacing));
    EXPECT_EQ(model->value(Model::CanvasSizeWarning).toString(), casko.message(PlatformMessage::CanvasSizeLowLatency));
    EXPECT_EQ(model->flags(Model::CanvasSizeWarning), Model::Flags(Model::Enabled | Model::Visible));
    EXPECT_EQ(model->value(Model::ConfigurationFlag).toBool(), false);
    // A property number without a value still reports the ordinary flags, so an invalid value
    // cannot be recognised from the flags.
    EXPECT_FALSE(model->value(14).isValid());
    EXPECT_EQ(model->flags(14), Model::Flags(Model::Enabled | Model::Visible));
    EXPECT_EQ(model->title(), QStringLiteral("Canvas Properties"));
    EXPECT_EQ(model->action(6), nullptr);
}

TEST_F(CanvasPropertyModelTest, PositionRangesFollowSizePitchAndInterpolation)
{
    open(casko);
    struct Case
    {
        const char *name;
        std::function<void(CanvasProperties &)> change;
        std::pair<double, double> x;
        std::pair<double, double> y;
    };
    // The edits build on one another: the second case's pitch of 2.5 is still stored in the last
    // two. Each range runs from minus one canvas size to three sizes, multiplied by the pitch
    // while interpolated. For 1920 at 2.5 the size is 4800, giving -4800 to 14400; with
    // interpolation off again, 3840 gives -3840 to 11520 despite the stored pitch.
    const Case cases[] = {
        {"1920 x 1080, not interpolated", [](CanvasProperties &) {}, {-1920, 5760}, {-1080, 3240}},
        {"interpolated at 2.5",
         [](CanvasProperties &c) {
             c.pixelPitch = 2.5;
             c.interpolated = true;
         },
         {-4800, 14400},
         {-2700, 8100}},
        // The capacity alone changes the ranges too.
        {"3840 x 2160 at 2.5",
         [](CanvasProperties &c) { c.capacity.setResolution(QSize(3840, 2160)); },
         {-9600, 28800},
         {-5400, 16200}},
        {"interpolation off again", [](CanvasProperties &c) { c.interpolated = false; }, {-3840, 11520}, {-2160, 6480}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editCanvas(c.change);
        EXPECT_EQ(model->xRange(), c.x);
        EXPECT_EQ(model->yRange(), c.y);
    }
    // The shared mapper has to return to a pitch of 1 as well once interpolation is off, although
    // the canvas still stores 2.5.
    EXPECT_EQ(PositionUnitMapper::horizontal().pixelPitch(), 1.0);
}

TEST_F(CanvasPropertyModelTest, StepsClampAndMoveByTheUnit)
{
    open(casko);
    // 0.1 is the bottom of the scale's range, so a step down is clamped to the value already
    // stored. The step reports false and leaves no undo entry.
    editCanvas([](CanvasProperties &c) { c.backgroundScale = 0.1; });
    const int before = undoEntries();
    EXPECT_FALSE(model->stepValue(Model::BackgroundScale, -1));
    EXPECT_EQ(undoEntries(), before);

    // A step up from just below the limit is cut to 1000 and still counts as a change.
    editCanvas([](CanvasProperties &c) { c.backgroundScale = 999.95; });
    EXPECT_TRUE(model->stepValue(Model::BackgroundScale, 1));
    EXPECT_EQ(model->value(Model::BackgroundScale).toDouble(), 1000.0);

    editCanvas([](CanvasProperties &c) { c.backgroundPosition = QPointF(10, 20); });
    EXPECT_TRUE(model->stepValue(Model::BackgroundX, 1));
    EXPECT_EQ(model->value(Model::BackgroundX).toDouble(), 11.0);
    // While interpolated, one step is one pitch: two steps down from 20 give 20 - 2 * 2.5 = 15.
    // Before this edit one step moved the position by 1.
    editCanvas([](CanvasProperties &c) {
        c.pixelPitch = 2.5;
        c.interpolated = true;
    });
    EXPECT_TRUE(model->stepValue(Model::BackgroundY, -2));
    EXPECT_DOUBLE_EQ(model->value(Model::BackgroundY).toDouble(), 15.0);
    // At the edge of the range the step stops there.
    EXPECT_TRUE(model->stepValue(Model::BackgroundX, -100000));
    // The lower edge is minus the canvas width times the pitch: -1920 * 2.5 = -4800.
    EXPECT_EQ(model->value(Model::BackgroundX).toDouble(), -4800.0);
    // Grid spacing can be set but not stepped.
    EXPECT_FALSE(model->stepValue(Model::GridSpacing, 1));
}

TEST_F(CanvasPropertyModelTest, UnitAndInterpolationFlags)
{
    open(casko);
    // Without interpolation the unit is shown but cannot be edited.
    editCanvas([](CanvasProperties &c) { c.unit = CanvasUnit::Inches; });
    EXPECT_EQ(model->value(Model::Unit).toInt(), 2);
    EXPECT_EQ(model->flags(Model::Unit), Model::Flags(Model::Visible));
    // This edit touches the interpolation flag alone, yet the unit's reported value and flags
    // change with it, and the shared mapper takes over the same unit.
    editCanvas([](CanvasProperties &c) { c.interpolated = true; });
    EXPECT_EQ(model->value(Model::Unit).toInt(), 1);
    EXPECT_EQ(model->flags(Model::Unit), Model::Flags(Model::Enabled | Model::Visible));
    EXPECT_EQ(PositionUnitMapper::horizontal().unit(), 1);

    // With a single pitch in use the interpolation switch is hidden; a second, different pitch
    // makes it appear.
    setPitches({2.5});
    EXPECT_EQ(model->flags(Model::Interpolated), Model::Flags(Model::Enabled));
    setPitches({2.5, 3.125});
    EXPECT_EQ(model->flags(Model::Interpolated), Model::Flags(Model::Enabled | Model::Visible));
    EXPECT_EQ(model->value(Model::PitchesInUse).value<std::set<double>>(), (std::set<double>{2.5, 3.125}));
    // With two pitches in use the single pitch value is neither shown nor editable.
    EXPECT_EQ(model->flags(Model::PixelPitch), Model::Flags());

    // Without interpolation on the platform the switch is never shown.
    Model other(false, nullptr);
    // The project still has two pitches and interpolation on, so what hides the switch and the
    // unit here is the platform definition.
    other.projectOpened(varro);
    EXPECT_EQ(other.flags(Model::Interpolated), Model::Flags(Model::Enabled));
    EXPECT_EQ(other.flags(Model::Unit), Model::Flags(Model::Enabled));
}

TEST_F(CanvasPropertyModelTest, RefusesBadValuesWithoutACommand)
{
    open(casko);
    // NaN compares false with everything, so a range check that merely looks for too small or too
    // large lets it through. It is therefore tried on each numeric property that takes a fraction,
    // next to infinity.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    CanvasCapacity noWidth;
    noWidth.setResolution(QSize(0, 1080));
    CanvasCapacity nanRate;
    nanRate.frameRate.rate = nan;
    // Limits are tried just outside: at 1920 x 1080 the positions end at 5760 and 3240, so 5761
    // and 3241 must fail, and the grid spacing ends at 65535. Strings such as "2.5" must fail too,
    // because a value of the wrong type is refused and not converted. The last entries try
    // properties that cannot be set and numbers that name no property.
    const std::vector<std::pair<int, QVariant>> refused = {
        {Model::Capacity, QVariant::fromValue(noWidth)},
        {Model::Capacity, QVariant::fromValue(nanRate)},
        {Model::Capacity, QStringLiteral("1920x1080")},
        {Model::Capacity, QVariant()},
        {Model::PixelPitch, nan},
        {Model::PixelPitch, infinity},
        {Model::PixelPitch, 0.0},
        {Model::PixelPitch, -2.0},
        {Model::PixelPitch, QStringLiteral("2.5")},
        {Model::BackgroundScale, nan},
        {Model::BackgroundScale, infinity},
        {Model::BackgroundScale, 0.0},
        {Model::BackgroundScale, 1000.5},
        {Model::BackgroundScale, QStringLiteral("2")},
        {Model::BackgroundX, nan},
        {Model::BackgroundX, -infinity},
        {Model::BackgroundX, 5761.0},
        {Model::BackgroundX, QStringLiteral("1")},
        {Model::BackgroundY, nan},
        {Model::BackgroundY, 3241.0},
        {Model::GridSpacing, nan},
        {Model::GridSpacing, 0},
        {Model::GridSpacing, 65536},
        {Model::GridSpacing, QStringLiteral("10")},
        {Model::Unit, 3},
        {Model::GridColour, QStringLiteral("red")},
        {Model::ConfigurationFlag, true},
        {Model::CanvasSizeWarning, QStringLiteral("x")},
        {Model::PitchesInUse, 1.0},
        {14, 1},
        {-1, 1},
    };
    for (const auto &[property, value] : refused) {
        // Both traces are needed to find a failing entry, as several entries share a property.
        SCOPED_TRACE(property);
        SCOPED_TRACE(value.toString().toStdString());
        EXPECT_FALSE(model->setValue(property, value));
    }
    // A refusal must also leave no entry behind; checking the return value alone would miss a
    // command that ran anyway.
    EXPECT_EQ(undoEntries(), 0);

    // The out-of-range scale sends the view back to the stored value.
    property_model_test::SignalRecord record(*model);
    EXPECT_FALSE(model->setValue(Model::BackgroundScale, 5000.0));
    // The one recorded signal carries the stored scale of 1, which lets a view drop the number the
    // user typed.
    EXPECT_EQ(record.take(), "v9=1");
}

TEST_F(CanvasPropertyModelTest, EditsRunCommands)
{
    open(casko);
    // 65535 is the largest spacing accepted, the neighbour of the 65536 refused in the test above.
    EXPECT_TRUE(model->setValue(Model::GridSpacing, 65535));
    EXPECT_EQ(model->value(Model::GridSpacing).toInt(), 65535);
    EXPECT_TRUE(model->setValue(Model::PixelPitch, 3.5));
    EXPECT_EQ(model->value(Model::PixelPitch).toDouble(), 3.5);
    EXPECT_TRUE(model->setValue(Model::GridColour, QColor(Qt::red)));
    EXPECT_TRUE(model->setValue(Model::BackgroundX, 100.0));
    // Setting X must keep the other coordinate: Y stays 0 in the stored point.
    EXPECT_EQ(Archive::getObject(canvasPropertiesRef).as<CanvasProperties>()->backgroundPosition, QPointF(100, 0));
    // The same scale within the relative tolerance: no command.
    const int before = undoEntries();
    // The difference of one part in 10^13 is rounding noise, so the setter reports no change.
    EXPECT_FALSE(model->setValue(Model::BackgroundScale, 1.0 + 1e-13));
    EXPECT_EQ(undoEntries(), before);

    // Visibility changes the cached value only; the project follows the Show action.
    EXPECT_TRUE(model->setValue(Model::BackgroundVisible, false));
    // The second call is refused because the cached value is already false, although the project
    // still stores true.
    EXPECT_FALSE(model->setValue(Model::BackgroundVisible, false));
    EXPECT_EQ(undoEntries(), before);
    EXPECT_TRUE(Archive::getObject(canvasPropertiesRef).as<CanvasProperties>()->backgroundVisible);

    // Toggling the action runs an undoable command. Undo changes the project, and the action has
    // to follow it back to checked.
    model->action(Model::EditsAction)->toggle();
    EXPECT_EQ(harness.stack().undoText(), QStringLiteral("Set Canvas Edits Enabled"));
    harness.stack().undo();
    EXPECT_TRUE(model->action(Model::EditsAction)->isChecked());
}

TEST_F(CanvasPropertyModelTest, TheEditsActionGoesWithItsModel)
{
    const auto registered = [] { return ContextMenuActions::action(ContextMenuActions::CanvasEditsEnabled); };
    EXPECT_EQ(registered(), model->action(Model::EditsAction));
    EXPECT_EQ(registered()->statusTip(), QStringLiteral("Toggle editing of items on the canvas"));
    {
        // The newest model takes over the registered action. When it goes, the entry becomes null
        // and does not fall back to the fixture's model, although that one is still alive.
        Model newer(false, nullptr);
        EXPECT_EQ(registered(), newer.action(Model::EditsAction));
    }
    EXPECT_EQ(registered(), nullptr);
}

TEST_F(CanvasPropertyModelTest, BackgroundFileSizeLimit)
{
    open(varro);
    QByteArray exact = encoded(filled(16, 16), "png");
    // A PNG reader stops at the image's end marker, so zero bytes after it leave a valid picture.
    // That makes it possible to hit the size limit to the byte without a huge image.
    exact.append(QByteArray(int(CanvasBackgroundImage::MaxFileBytes - exact.size()), '\0'));
    ASSERT_EQ(exact.size(), CanvasBackgroundImage::MaxFileBytes);
    browse(writeFile("exact.png", exact));
    EXPECT_TRUE(boxes.shown.empty());
    // The file is stored byte for byte, padding included, because an image that fits the canvas is
    // not encoded again.
    EXPECT_EQ(backgroundBytes(), exact);
    EXPECT_EQ(dialogs.shownCaption, QStringLiteral("Select an image"));
    EXPECT_EQ(dialogs.shownFilter, QStringLiteral("Images (*.bmp *.gif *.jpg *.jpeg *.png *.tif *.tiff)"));
    EXPECT_TRUE(model->action(Model::ClearAction)->isEnabled());
    EXPECT_EQ(model->flags(Model::BackgroundScale), Model::Flags(Model::Enabled | Model::Visible));

    // One more byte crosses the limit, so the limit itself is allowed. The picture is still valid,
    // which leaves the size as the one reason for the refusal.
    QByteArray over = exact;
    over.append('\0');
    const int before = undoEntries();
    browse(writeFile("over.png", over));
    EXPECT_EQ(boxes.shown,
              std::vector<std::string>{"Load error | The file is too large to be used as a background.\n"
                                       "The file size must not exceed 8,294,538 bytes."});
    EXPECT_EQ(undoEntries(), before);
}

TEST_F(CanvasPropertyModelTest, BackgroundFileErrors)
{
    open(varro);
    const QString missing = folder.filePath(QStringLiteral("missing.png"));
    const QByteArray png = encoded(filled(32, 16), "png");
    // Half of a PNG still begins with the right signature, so recognising the format is not enough
    // to accept a file.
    const QString truncated = writeFile("truncated.png", png.left(png.size() / 2));
    // The name ends in .png but the content is text: the content decides.
    const QString text = writeFile("notes.png", "not an image");
    // One pixel wider than the 8192 allowed. One row of one bit per pixel keeps the file tiny, so
    // the byte limit cannot be what refuses it; the pixels are left unset because the dimensions
    // alone matter.
    QByteArray huge = encoded(QImage(8193, 1, QImage::Format_Mono), "png");
    const QString tooLarge = writeFile("huge.png", huge);
    // The files are tried in the order of the expected messages below, since the boxes are
    // compared as a sequence.
    for (const QString &path : {missing, truncated, text, tooLarge})
        browse(path);
    const std::vector<std::string> expected = {
        "Load error | The image does not exist at location \"" + missing.toStdString() + "\"",
        "Load error | Invalid image data at location \"" + truncated.toStdString() + "\"",
        "Load error | Invalid image data at location \"" + text.toStdString() + "\"",
        "Load error | The image at location \"" + tooLarge.toStdString() +
            "\" is larger than 8192 x 8192 pixels and cannot be used as a background.",
    };
    EXPECT_EQ(boxes.shown, expected);
    EXPECT_EQ(undoEntries(), 0);
    // A cancelled dialog does nothing.
    browse(QString());
    EXPECT_EQ(boxes.shown.size(), expected.size());
}

TEST_F(CanvasPropertyModelTest, LargerImagesAreScaledToTheCanvasOnYes)
{
    open(varro);
    // A small canvas lets small images count as too large: 65 x 32 is over by one column and 64 x
    // 33 by one row, so both directions are tested.
    editCanvas([](CanvasProperties &c) { c.capacity.setResolution(QSize(64, 32)); });
    // GIF reading depends on a Qt plugin. Without it the test is marked as failed but goes on, so
    // the PNG and JPEG cases still run.
    const bool gif = QImageReader::supportedImageFormats().contains("gif");
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QByteArray storedFormat;
    };
    std::vector<Case> cases = {
        {"png", encoded(filled(65, 32), "png"), "png"},
        {"jpeg", encoded(filled(64, 33), "jpeg"), "jpeg"},
    };
    if (gif)
        cases.push_back({"gif, stored as png", gifOf(65, 32), "png"});
    else
        ADD_FAILURE() << "no GIF reader in this Qt";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        boxes.answer = QMessageBox::Yes;
        // The case name serves as the file name and has no extension, so the format must be found
        // from the bytes.
        const QString path = writeFile(c.name, c.bytes);
        browse(path);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0],
                  "Image size warning | Image " + path.toStdString() +
                      " is larger than the current canvas size. If you proceed, the image will be scaled down to "
                      "match the canvas size. Would you like the image to be scaled down?");
        // The stored bytes are decoded again to check the result. The size must be exactly 64 x
        // 32: keeping the proportions of 64 x 33 would give a width of about 62, so the scaling
        // stretches to fit.
        QBuffer stored;
        stored.setData(backgroundBytes());
        QImageReader reader(&stored);
        EXPECT_EQ(reader.format(), c.storedFormat);
        EXPECT_EQ(reader.size(), QSize(64, 32));
    }

    // No keeps the background as it was; an image of the canvas size is stored as read.
    const QByteArray before = backgroundBytes();
    boxes.answer = QMessageBox::No;
    browse(writeFile("wide.png", encoded(filled(65, 32), "png")));
    EXPECT_EQ(backgroundBytes(), before);
    boxes.shown.clear();
    // JPEG is lossy, so encoding it again would very likely alter the bytes. Comparing them shows
    // that a fitting image is stored untouched.
    const QByteArray fitting = encoded(filled(64, 32), "jpeg");
    browse(writeFile("fitting.jpg", fitting));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(backgroundBytes(), fitting);
}

TEST_F(CanvasPropertyModelTest, SnapshotActionFollowsLowLatencyAndTheInputLock)
{
    open(casko);
    QAction *snapshot = model->action(Model::SnapshotAction);
    EXPECT_TRUE(snapshot->isVisible());
    // The action is shown from the start but stays disabled until the current input is reported as
    // locked.
    EXPECT_FALSE(snapshot->isEnabled());
    model->setCurrentInputLocked(true);
    EXPECT_TRUE(snapshot->isEnabled());
    EXPECT_EQ(snapshot->toolTip(), QStringLiteral("Capture a video frame as the canvas background"));

    // The edit reaches the fixture's model through its follower of the video properties.
    const auto lowLatency = [](bool on) {
        commitEdit([&] { Archive::editObject(videoPropertiesRef).as<VideoProperties>()->lowLatencyEnabled = on; });
    };
    lowLatency(true);
    EXPECT_FALSE(snapshot->isEnabled());
    EXPECT_EQ(snapshot->toolTip(), QStringLiteral("Disabled when Low Latency is enabled"));
    EXPECT_EQ(snapshot->statusTip(), QStringLiteral("Disabled when Low Latency is enabled"));
    // Leaving low latency must restore the enabled state and the original tip without a new lock
    // report.
    lowLatency(false);
    EXPECT_TRUE(snapshot->isEnabled());
    EXPECT_EQ(snapshot->toolTip(), QStringLiteral("Capture a video frame as the canvas background"));

    // On Varro the snapshot stays available in low latency; with the configuration flag it is hidden.
    Model varroModel(false, nullptr);
    // This model has no follower, so the change signal is built by hand below, after the edit is
    // committed, to carry the new object.
    varroModel.projectOpened(varro);
    varroModel.setCurrentInputLocked(true);
    lowLatency(true);
    varroModel.videoPropertiesChanged(Archive::ObjectChangeSignal(project().id(), videoPropertiesRef.arrayId,
                                                                  videoPropertiesRef.objectId,
                                                                  Archive::getObject(videoPropertiesRef), {}));
    EXPECT_TRUE(varroModel.action(Model::SnapshotAction)->isEnabled());
    // The constructor's flag hides the action even on a platform that offers snapshots.
    Model variant(true, nullptr);
    variant.projectOpened(varro);
    EXPECT_FALSE(variant.action(Model::SnapshotAction)->isVisible());
}

TEST_F(CanvasPropertyModelTest, OneSnapshotRequestAtATime)
{
    open(varro);
    const VideoInputKey sdi{VideoInputKey::Sdi, 0};
    // Makes the SDI input the edited preset's source and gives it the window, in one committed
    // edit, because the capture takes its area from that window.
    const auto setWindow = [&](qint16 x, qint16 y, qint16 width, qint16 height) {
        commitEdit([&] {
            auto *preset = Archive::editObject(editPresetRef).as<Preset>();
            preset->setVideoInput(sdi);
            auto input = std::make_unique<VideoInputPreset>(sdi);
            input->window = {x, y, width, height};
            preset->setVideoInputPreset(input);
        });
    };
    setWindow(10, 20, 100, 50);
    model->captureVideoSnapshotForBackground();
    // Reads the committed state anew at each call, so the later checks do not look at an object
    // from before the second request.
    const auto state = [] { return Archive::getObject(videoSnapshotStateRef).as<VideoSnapshotState>(); };
    EXPECT_EQ(state()->request, VideoSnapshotState::OneArea);
    // QRect's two-point constructor includes the bottom right corner: 10 + 100 - 1 = 109 and 20 +
    // 50 - 1 = 69.
    EXPECT_EQ(state()->firstArea, QRect(QPoint(10, 20), QPoint(109, 69)));

    // The first request is still pending, as nothing here completes it. The second capture, with a
    // different window, must therefore leave the first area in place.
    setWindow(0, 0, 8, 8);
    model->captureVideoSnapshotForBackground();
    EXPECT_EQ(state()->firstArea, QRect(QPoint(10, 20), QPoint(109, 69)));
    // Capture requests are live state and must not become undo entries.
    EXPECT_EQ(undoEntries(), 0);
}

TEST_F(CanvasPropertyModelTest, EditOpensTheScalingDialog)
{
    open(varro);
    model->editBackgroundScale();
    EXPECT_EQ(dialogs.scalings, 1);
}

} // namespace

namespace {

// A WBMP (which the readers do not recognise from its content once written) rescaled to 256 × 16.
TEST(CanvasBackgroundImageTest, RescaledImagesAreReadBackAtTheCanvasSize)
{
    const QByteArray wbmp =
        QByteArray::fromBase64("/w8AABEREREREREREREREREREREREREREREREREREREREREREREREREREREREREAeQAAAAIAAACA").mid(2);
    // The canvas is smaller than the image, which is what makes the inspection ask for scaling and
    // keep the detected format.
    const QSize canvas(16, 16);
    const auto inspection = CanvasBackgroundImage::inspect(wbmp, canvas);
    ASSERT_EQ(inspection.status, CanvasBackgroundImage::Status::NeedsScaling);
    EXPECT_EQ(inspection.format, QByteArray("wbmp"));
    // The target size is passed separately from the canvas inspected above, so one inspection
    // serves several sizes. 3 x 200 shows that proportions are not kept.
    for (const QSize &size : {QSize(16, 16), QSize(256, 16), QSize(3, 200)}) {
        QBuffer stored;
        stored.setData(CanvasBackgroundImage::scaledToCanvas(inspection, size));
        QImageReader reader(&stored);
        EXPECT_EQ(reader.size(), size);
    }
    // A size without area yields no bytes instead of an unreadable image.
    EXPECT_TRUE(CanvasBackgroundImage::scaledToCanvas(inspection, QSize(0, 16)).isEmpty());
}

} // namespace
