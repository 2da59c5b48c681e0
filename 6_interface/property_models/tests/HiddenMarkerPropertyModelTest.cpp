// The two hidden-marker property models on the small project with the real executor and undo
// stack: the global set and the summaries of the selected groups' sets, what is announced, the
// commands and their undo texts, the closed-shutter availability, and the custom image chosen
// through the dialog seam (bounded, checked before it is decoded, and Clear following the image).

#include "property_models/HiddenMarkerGlobalPropertyModel.h"
#include "property_models/HiddenMarkerOverridePropertyModel.h"

#include "property_models/tests/HiddenMarkerModelsRig.h"
#include "property_models/tests/PropertyModelTesting.h"

#include "property_models/CanvasBackgroundImage.h"

#include "appengine/dialogs/Dialogs.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/tests/CommandHarness.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace hidden_marker_model_test {

using command_test::commitEdit;
using property_model_test::ObjectFollower;
using property_model_test::SignalRecord;
using property_model_test::text;
using Model = HiddenMarkerPropertyModel;
using MarkersMode = HiddenMarker::MarkersMode;

// Returns the committed properties by value. A result taken before an action keeps its old values,
// so it can be compared with a second call made afterwards.
VideoProperties committedVideo()
{
    const Archive::ConstObjectPtr holder = Archive::getObject(videoPropertiesRef);
    return *holder.as<VideoProperties>();
}

// Edits the video properties inside a commit. The rig's follower passes the resulting change to
// both models, so a test can read their values and signals as soon as this returns.
void editVideo(const std::function<void(VideoProperties &)> &change)
{
    commitEdit([&] { change(*Archive::editObject(videoPropertiesRef).as<VideoProperties>()); });
}

// Answers the image dialog with a path.
class ScriptedDialogs : public Dialogs
{
public:
    QString getOpenImageFileName(QWidget *) override
    {
        ++asked;
        return path;
    }
    QString path;
    int asked = 0;
};

// Records every box as "title | text" and answers questions as scripted.
class ScriptedBoxes : public MessageBoxes
{
public:
    // Boxes other than questions are answered Ok at once. A question must offer exactly Ok and
    // Cancel, and gets the scripted answer, which is Cancel unless a test sets it.
    QMessageBox::StandardButton show(Kind kind, QWidget *, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton) override
    {
        shown.push_back((title + QStringLiteral(" | ") + text).toStdString());
        if (kind != Kind::Question)
            return QMessageBox::Ok;
        EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Cancel));
        return answer;
    }
    std::vector<std::string> shown;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
};

// Encodes a one-colour image of the given size in memory. The bytes are a real PNG, so a width of
// 1921 reaches the model as the file's own dimension, and cutting the bytes in half gives a file
// that cannot be decoded.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, "png").write(image));
    return bytes;
}

class HiddenMarkerModelTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        // The project comes first, then the selection manager, because the rig's constructor
        // connects to its instance and refreshes both models from the project.
        CommandHarnessTest::SetUp();
        ZentavoSelectionManager::createInstance(nullptr, nullptr);
        models = std::make_unique<property_model_test::HiddenMarkerModelsRig>();
        global = models->global.get();
        override = models->override.get();
        Dialogs::install(&dialogs);
        MessageBoxes::install(&boxes);
    }
    void TearDown() override
    {
        // The order is reversed. The installed pointers lead to members of this fixture, so they
        // are withdrawn before those die, and the rig goes while the selection manager and the
        // project still exist.
        MessageBoxes::install(nullptr);
        Dialogs::install(nullptr);
        models.reset();
        ZentavoSelectionManager::destroyInstance();
        CommandHarnessTest::TearDown();
    }

    quint32 groupA() const { return smallProject().groupA; }
    quint32 groupB() const { return smallProject().groupB; }
    // Replaces the group selection: Clear drops the earlier groups and Select adds the given ones,
    // so an empty list leaves no group selected. The change reaches the override model through the
    // rig's connection.
    static void select(std::initializer_list<quint32> ids)
    {
        Bitvector bits(Group::GroupBits);
        for (quint32 id : ids)
            bits.set(id);
        ZentavoSelectionManager::instance()->selectGroups(bits, SelectionManager::Clear | SelectionManager::Select);
    }
    // index() counts the steps that are done, so the step at index() - 1 is the one done last.
    std::string undoText() { return harness.stack().text(harness.stack().index() - 1).toStdString(); }
    // Returns the full path, ready for the scripted dialog. The local QFile closes on return, so
    // the bytes are written out before the model opens the file.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    std::unique_ptr<property_model_test::HiddenMarkerModelsRig> models;
    HiddenMarkerGlobalPropertyModel *global = nullptr;
    HiddenMarkerOverridePropertyModel *override = nullptr;
    ScriptedDialogs dialogs;
    ScriptedBoxes boxes;
    QTemporaryDir folder;
};

TEST(HiddenMarkerColours, PropertiesAndColoursOfTheFamilies)
{
    // Ids 9 to 26 form six families of three in the order red, green, blue, and the ids on either
    // side have no colour. Id 14 gives (14 - 9) % 3 = 2, which is blue.
    for (int id = 0; id < 32; ++id) {
        const Colour expected = id >= 9 && id <= 26 ? Colour((id - 9) % 3) : Colour::Invalid;
        EXPECT_EQ(hiddenMarkerPropertyColour(id), expected) << id;
    }
    // The way back: a family's first id plus the place of the colour. 12 and blue give 12 + 2 =
    // 14, 24 and green give 24 + 1 = 25. An id that starts no family, or a colour outside the
    // three, gives -1.
    EXPECT_EQ(hiddenMarkerColourProperty(9, Colour::Red), 9);
    EXPECT_EQ(hiddenMarkerColourProperty(12, Colour::Blue), 14);
    EXPECT_EQ(hiddenMarkerColourProperty(24, Colour::Green), 25);
    EXPECT_EQ(hiddenMarkerColourProperty(10, Colour::Red), -1) << "not a first id";
    EXPECT_EQ(hiddenMarkerColourProperty(27, Colour::Red), -1);
    EXPECT_EQ(hiddenMarkerColourProperty(9, Colour::Global), -1);
}

TEST_F(HiddenMarkerModelTest, GlobalModelShowsTheSetAndAnnouncesOnlyWhatChanged)
{
    HiddenMarkerGlobalPropertyModel &m = *global;
    EXPECT_EQ(m.title(), QStringLiteral("Hidden Markers"));
    EXPECT_EQ(m.value(Model::ActiveMarkersMode).value<MarkersMode>(), MarkersMode::None);
    EXPECT_EQ(text(m.value(Model::StarTrackerMarkerSeed + 2)), "300");
    EXPECT_EQ(m.value(Model::StarTrackerMarkerSeed).userType(), int(QMetaType::UShort));
    EXPECT_EQ(m.value(Model::OutputFrames).value<Bitvector>(), makeBitvector(1, 0));
    EXPECT_EQ(m.value(Model::FrameRateMultiplier).toUInt(), 1u);
    EXPECT_FALSE(m.value(31).isValid());

    SignalRecord record(m);
    editVideo([](VideoProperties &video) {
        video.hiddenMarkers.markersMode = MarkersMode::StarTracker;
        video.hiddenMarkers.backgroundGain = 80;
        video.hiddenMarkers.starTracker[2].markerGain = 50;
        video.hiddenMarkers.redSpy.markerSeed = 7;
        video.frameRateMultiplicationFactor = 2;
    });
    // Five edits in one commit give five signals, one for each changed property. The multiplier
    // (3) is edited last but announced first; the others follow in id order: mode 0, background
    // gain 4, blue StarTracker gain 20, RedSpy seed 30.
    EXPECT_EQ(record.take(), "v3=2 v0=2 v4=80 v20=50 v30=7");
    // A reload that brings the same set announces nothing, but a NaN distance is a change each time.
    m.refresh();
    EXPECT_EQ(record.take(), "");
    editVideo([](VideoProperties &video) {
        // NaN is unequal to itself, so comparing the old set with the new one finds a difference
        // even when nothing was edited, and the refresh below repeats the signal.
        video.hiddenMarkers.redSpy.trackerDistance = std::numeric_limits<double>::quiet_NaN();
    });
    EXPECT_EQ(record.take(), "v27=nan");
    m.refresh();
    EXPECT_EQ(record.take(), "v27=nan");
}

TEST_F(HiddenMarkerModelTest, ClosedShutterMarkersNeedTheCameraSynchronisation)
{
    // The markers are available when three conditions meet: a mode other than None, the camera as
    // viewer, and a sensor type that is named rather than Any. The first three cases each break
    // one of them; the last two meet them with different modes and sensors.
    struct Case
    {
        QuentMode mode;
        QuentViewer viewer;
        CameraSensorType sensor;
        bool available;
    } cases[] = {
        {QuentMode::None, QuentViewer::Camera, CameraSensorType::GlobalShutter, false},
        {QuentMode::Angle, QuentViewer::Eye, CameraSensorType::GlobalShutter, false},
        {QuentMode::Angle, QuentViewer::Camera, CameraSensorType::Any, false},
        {QuentMode::Speed, QuentViewer::Camera, CameraSensorType::GlobalShutter, true},
        {QuentMode::FollowCamera, QuentViewer::Camera, CameraSensorType::RollingShutter, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode) * 100 + int(c.viewer) * 10 + int(c.sensor));
        editVideo([&](VideoProperties &video) {
            video.quentSettings.mode = c.mode;
            video.quentSettings.viewer = c.viewer;
            video.quentSettings.sensorType = c.sensor;
        });
        // No group is selected here, yet the override model gives the same flags, so availability
        // depends on the video settings and not on the selection. Bit 0 is dropped while the
        // markers are unavailable and bit 1 stays.
        for (Model *m : std::initializer_list<Model *>{global, override})
            EXPECT_EQ(uint(m->flags(Model::ClosedShutterMarkers)), c.available ? 3u : 2u);
        EXPECT_EQ(global->value(Model::ClosedShutterMarkers).toBool(), c.available) << "the stored flag is on";
    }
    // Switched off and on again: the value, then the flags.
    editVideo([](VideoProperties &video) { video.quentSettings.mode = QuentMode::None; });
    // The recorder starts after the mode went to None, so it holds just the return. Viewer and
    // sensor are still the camera and the rolling shutter of the last case, which is why setting
    // the mode is enough.
    SignalRecord record(*global);
    editVideo([](VideoProperties &video) { video.quentSettings.mode = QuentMode::Angle; });
    EXPECT_EQ(record.take(), "v6=true f6=0x3");
    EXPECT_EQ(uint(global->flags(Model::FrameRateMultiplier)), 7u);
    EXPECT_EQ(uint(global->flags(Model::CustomImageFile)), 7u);
    EXPECT_EQ(uint(global->flags(Model::BackgroundGain)), 3u);
}

TEST_F(HiddenMarkerModelTest, GlobalEditsAreUndoSteps)
{
    HiddenMarkerGlobalPropertyModel &m = *global;
    // The colour in an undo text comes from the id's place in its family: StarTrackerDistance + 1
    // is green, StarTrackerMarkerSeed + 2 is blue, CustomMarkerGain itself is red. RedSpy has no
    // colours, so its text names none. Each case changes a different property, so its step does
    // not merge with the one before.
    struct Case
    {
        int id;
        QVariant value;
        const char *undo;
        const char *shown;
    } cases[] = {
        {Model::BackgroundGain, 80, "Set Hidden Markers Background Gain", "80"},
        {Model::ActiveMarkersMode, QVariant::fromValue(MarkersMode::RedSpy), "Set Hidden Markers Markers mode", "1"},
        {Model::StarTrackerDistance + 1, 7.5, "Set StarTracker Green Tracker Distance", "7.5"},
        {Model::StarTrackerMarkerSeed + 2, 9, "Set StarTracker Blue Marker Seed", "9"},
        {Model::CustomMarkerGain, 40, "Set Custom Red Marker Gain", "40"},
        {Model::RedSpyMarkerSize, 120, "Set RedSpy Marker Size Scaler", "120"},
        {Model::BlackoutHidesMarkers, false, "Set Blackout Affects Hidden Markers Markers", "false"},
        {Model::OutputFrames, QVariant::fromValue(makeBitvector(2, 1)), "Set Hidden Markers Output Frames", "-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.undo);
        ASSERT_TRUE(m.setValue(c.id, c.value));
        EXPECT_EQ(undoText(), c.undo);
        // The expected text of the bit vector is not read; its value is compared after the loop
        // instead.
        if (c.id != Model::OutputFrames) {
            EXPECT_EQ(text(m.value(c.id)), c.shown);
        }
    }
    EXPECT_EQ(m.value(Model::OutputFrames).value<Bitvector>(), makeBitvector(2, 1));
    // Undone, the set is what it was.
    while (harness.stack().canUndo())
        harness.stack().undo();
    EXPECT_EQ(committedVideo().hiddenMarkers, HiddenMarkerParameters());
    EXPECT_EQ(text(m.value(Model::BackgroundGain)), "100");

    // A value that does not convert asks for mode 0, which the set already holds: refused.
    const int steps = harness.stack().count();
    EXPECT_FALSE(m.setValue(Model::ActiveMarkersMode, QStringLiteral("bright")));
    // 2 differs from the current 1, so this is not refused as an unchanged value: the multiplier
    // can be read through the model but not set.
    EXPECT_FALSE(m.setValue(Model::FrameRateMultiplier, 2));
    EXPECT_FALSE(m.setValue(31, 1));
    EXPECT_FALSE(m.setValue(-1, 1));
    EXPECT_FALSE(m.setValue(Model::RedSpyDistance, std::numeric_limits<double>::infinity()));
    // Undone steps still count until something is pushed, and a push would discard them. An
    // unchanged count therefore means that no refused edit left a command on the stack.
    EXPECT_EQ(harness.stack().count(), steps);

    // Reset to defaults is one step.
    ASSERT_TRUE(m.setValue(Model::RedSpyMarkerGain, 10));
    m.action(Model::ResetAction)->trigger();
    EXPECT_EQ(undoText(), "Reset Hidden Markers Controls");
    EXPECT_EQ(text(m.value(Model::RedSpyMarkerGain)), "100");
    EXPECT_EQ(m.action(Model::ResetAction)->text(), QStringLiteral("Reset To Defaults"));
    EXPECT_EQ(m.action(Model::BrowseAction)->toolTip(), QStringLiteral("Browse for an image"));
    EXPECT_EQ(m.action(Model::ClearAction)->statusTip(), QStringLiteral("Clear image file"));
    EXPECT_EQ(m.action(3), nullptr);
}

TEST_F(HiddenMarkerModelTest, OverrideModelSummarisesTheSelectedGroups)
{
    HiddenMarkerOverridePropertyModel &m = *override;
    // Reads a sample of ids as one line, with "-" for an invalid value: 0 is the markers mode, 4
    // the background gain, 6 the closed-shutter flag and 20 the blue StarTracker gain.
    const auto state = [&m] {
        std::string result;
        for (int id : {0, 1, 4, 6, 7, 20})
            result += (result.empty() ? "" : " ") + text(m.value(id));
        return result;
    };
    // No group: every property but 3 is invalid, 6 false.
    EXPECT_EQ(state(), "- - - false - -");
    EXPECT_EQ(text(m.value(Model::FrameRateMultiplier)), "1");

    // A's set is copied after the mode was changed, so A and the global set agree on the mode and
    // differ just in the background gain, 80 against 100.
    editVideo([this](VideoProperties &video) {
        video.hiddenMarkers.markersMode = MarkersMode::StarTracker;
        HiddenMarkerParameters own = video.hiddenMarkers;
        own.backgroundGain = 80;
        video.hiddenMarkerOverrides[groupA()] = own;
    });
    SignalRecord record(m);
    select({groupA()});
    EXPECT_EQ(state(), "2 false 80 false <QString> 100");
    // B has no override: the global set, the same mode, another background gain.
    select({groupA(), groupB()});
    // 80 and 100 have no common value, so id 4 turns invalid while the properties on which both
    // groups agree keep theirs.
    EXPECT_EQ(state(), "2 false - false <QString> 100");
    record.take();
    // A's own gain back to the global one: B joins without a change.
    editVideo([this](VideoProperties &video) { video.hiddenMarkerOverrides[groupA()].backgroundGain = 100; });
    EXPECT_EQ(record.take(), "v4=100");
    select({groupB()});
    EXPECT_EQ(record.take(), "") << "the common values stayed";

    // Edits go to the selected groups' overrides; B has none, so the edit is refused.
    const int steps = harness.stack().count();
    EXPECT_FALSE(m.setValue(Model::BackgroundGain, 70));
    EXPECT_EQ(harness.stack().count(), steps);
    select({groupA(), groupB()});
    // With both groups selected the edit reaches A, which has a set of its own, and passes over B,
    // which still reads the global 100. A's 60 and B's 100 then leave the summary without a value
    // until A is selected alone.
    ASSERT_TRUE(m.setValue(Model::StarTrackerMarkerGain + 2, 60));
    EXPECT_EQ(undoText(), "Override StarTracker Blue Marker Gain");
    EXPECT_EQ(committedVideo().hiddenMarkerOverrides.at(groupA()).starTracker[2].markerGain, 60);
    EXPECT_EQ(committedVideo().hiddenMarkers.starTracker[2].markerGain, 100) << "the global set stays";
    EXPECT_EQ(text(m.value(Model::StarTrackerMarkerGain + 2)), "-");
    select({groupA()});
    EXPECT_EQ(text(m.value(Model::StarTrackerMarkerGain + 2)), "60");

    m.action(Model::ResetAction)->trigger();
    EXPECT_EQ(undoText(), "Reset Override Hidden Markers Controls");
    // Reset puts the defaults into A's set, not the global values, whose mode is still
    // StarTracker, and it keeps the entry rather than removing it.
    EXPECT_EQ(committedVideo().hiddenMarkerOverrides.at(groupA()), HiddenMarkerParameters());
    // Deselected: back to nothing.
    select({});
    EXPECT_EQ(state(), "- - - false - -");
}

TEST_F(HiddenMarkerModelTest, CustomImageIsBoundedCheckedAndCleared)
{
    QAction *browse = global->action(Model::BrowseAction);
    QAction *clear = global->action(Model::ClearAction);
    EXPECT_FALSE(clear->isEnabled());
    const QByteArray fitting = png(64, 32);
    // Refused files come first, so the project has no image while they run. The two files 1921
    // pixels wide hold the same image, so the answer alone decides between them. over.png is one
    // byte above the limit and no image at all, yet its box speaks of the file and not of invalid
    // data: the size is checked before anything is decoded.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QMessageBox::StandardButton answer;
        const char *box; // the box shown, empty for none
        bool applied;
    } cases[] = {
        {"truncated.png", fitting.left(fitting.size() / 2), QMessageBox::Ok, "Load error | Invalid image data", false},
        {"wide.png", png(1921, 10), QMessageBox::Cancel, "Image size warning | Selected image is larger", false},
        {"over.png", QByteArray(int(CanvasBackgroundImage::MaxFileBytes) + 1, 'x'), QMessageBox::Ok,
         "Load error | The file at location", false},
        {"wide-accepted.png", png(1921, 10), QMessageBox::Ok, "Image size warning | Selected image is larger", true},
        {"markers.png", fitting, QMessageBox::Ok, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const VideoProperties before = committedVideo();
        dialogs.path = writeFile(QString::fromLatin1(c.name), c.bytes);
        boxes.shown.clear();
        boxes.answer = c.answer;
        browse->trigger();
        if (*c.box) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            // Searching backwards from position 0 can match at the start alone, so this tests for
            // a prefix and leaves the rest of the text open.
            EXPECT_EQ(boxes.shown[0].rfind(c.box, 0), 0u) << boxes.shown[0];
        } else {
            EXPECT_TRUE(boxes.shown.empty());
        }
        if (!c.applied) {
            EXPECT_EQ(committedVideo().hiddenMarkers, before.hiddenMarkers);
            continue;
        }
        EXPECT_EQ(undoText(), "Set custom markers image file");
        // The project keeps the bare file name without its folder, and the file's bytes as they
        // were read rather than an image encoded again.
        EXPECT_EQ(committedVideo().hiddenMarkers.imageFile.name, QString::fromLatin1(c.name));
        EXPECT_EQ(committedVideo().hiddenMarkers.imageFile.data, c.bytes);
        EXPECT_EQ(global->value(Model::CustomImageFile).toString(), QString::fromLatin1(c.name));
        EXPECT_TRUE(clear->isEnabled());
    }
    // A file that cannot be opened.
    boxes.shown.clear();
    dialogs.path = folder.filePath(QStringLiteral("missing.png"));
    browse->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], "Load error | Can't open image at location \"" + dialogs.path.toStdString() + "\"");
    // A cancelled dialog does nothing.
    dialogs.path.clear();
    boxes.shown.clear();
    const int steps = harness.stack().count();
    browse->trigger();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(harness.stack().count(), steps);

    // (The clear merges into the image's own step: one field, edited twice in a row.)
    clear->trigger();
    EXPECT_TRUE(committedVideo().hiddenMarkers.imageFile.name.isEmpty());
    EXPECT_FALSE(clear->isEnabled());
}

TEST_F(HiddenMarkerModelTest, ClearFollowsTheImageOfALoadedProject)
{
    // A project saved with an image: loaded, the image can be cleared at once.
    editVideo([this](VideoProperties &video) {
        video.hiddenMarkers.imageFile = CustomMarkersImage{QStringLiteral("saved.png"), png(8, 8)};
        // A gets the same image, so the override model has something to clear and clearing one set
        // can be told from clearing the other.
        video.hiddenMarkerOverrides[groupA()] = video.hiddenMarkers;
    });
    // Built after the commit and not yet fed, so Clear stays off until refresh() reads the
    // project. The follower is declared after the model and is therefore destroyed before it.
    HiddenMarkerGlobalPropertyModel loaded;
    const ObjectFollower follows(videoPropertiesRef, [&loaded](const Archive::ObjectChangeSignal &change) {
        loaded.videoPropertiesChanged(change);
    });
    EXPECT_FALSE(loaded.action(Model::ClearAction)->isEnabled());
    loaded.refresh();
    EXPECT_TRUE(loaded.action(Model::ClearAction)->isEnabled());

    // The override model: clear follows the selected groups' image.
    QAction *clear = override->action(Model::ClearAction);
    // With no group selected there is no override image to clear, even though the global set has
    // one.
    EXPECT_FALSE(clear->isEnabled());
    select({groupA()});
    EXPECT_TRUE(clear->isEnabled());
    clear->trigger();
    EXPECT_EQ(undoText(), "Override clear custom Markers image file");
    EXPECT_TRUE(committedVideo().hiddenMarkerOverrides.at(groupA()).imageFile.name.isEmpty());
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_EQ(committedVideo().hiddenMarkers.imageFile.name, QStringLiteral("saved.png")) << "the global set stays";

    loaded.action(Model::ClearAction)->trigger();
    EXPECT_EQ(undoText(), "Clear custom markers image file");
    EXPECT_TRUE(committedVideo().hiddenMarkers.imageFile.data.isEmpty());
    EXPECT_FALSE(loaded.action(Model::ClearAction)->isEnabled()) << "the commit reached the model";
}

} // namespace hidden_marker_model_test
