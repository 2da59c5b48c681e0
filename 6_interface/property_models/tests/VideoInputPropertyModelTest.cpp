/*
 * Exercises the video input property model, and the proxy that adds live control values to it, on
 * a project with one HDMI, one SDI and one DVI input. Committed input states reach the model
 * through an array follower, while the fixture's helpers hand it canvas, timing and panel changes
 * directly. Many edits go the other way through a preset editor that holds them back until
 * commitPending() moves its clock on. Properties are mostly addressed by number, and flags are
 * compared as whole words.
 */
#include "property_models/VideoInputPropertyModel.h"

#include "property_models/VideoInputProxyPropertyModel.h"
#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/notifications/NotificationController.h"
#include "appengine/tools/PresetEditor.h"
#include "commands/tests/CommandHarness.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "testing/LogCapture.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/PanelOutputState.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "os/threads/WaitClock.h"

#include <QCoreApplication>

#include <QAction>

#include <gtest/gtest.h>

#include <tuple>

namespace property_model_test {
namespace {

using command_test::commitEdit;

// The order HDMI, SDI, DVI also fixes the slots 0, 1 and 2 under which SetUp() stores the input
// states and setState() finds them.
const VideoInputKey hdmi{VideoInputKey::Hdmi, 0};
const VideoInputKey sdi{VideoInputKey::Sdi, 0};
const VideoInputKey dvi{VideoInputKey::Dvi, 0};

class VideoInputPropertyModelTest : public command_test::CommandHarnessTest
{
protected:
    // The objects have to be in the project before a model is made, and the edit preset must be
    // committed before the editor loads its inputs from it.
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        ensureObject<CanvasProperties>(project(), canvasPropertiesRef);
        ensureObject<VideoProperties>(project(), videoPropertiesRef);
        ensureObject<VideoTimingState>(project(), videoTimingStateRef);
        Archive::ObjectId slot = 0;
        for (const VideoInputKey &key : {hdmi, sdi, dvi}) {
            auto state = std::make_unique<VideoInputState>();
            state->key = key;
            project().add(VIDEO_INPUT_ARRAY_ID, std::move(state), slot++);
        }
        // The edit preset on SDI, with settings for all three inputs.
        commitEdit([] {
            // Kept for the whole edit: its contents are copied into the new preset and its
            // sequence number goes to replaceObject() to name the state being replaced.
            const Archive::ConstObjectPtr old = Archive::getObject(editPresetRef);
            auto preset = std::make_unique<EditPreset>();
            // Assigns the Preset part alone; whatever EditPreset adds of its own stays as
            // constructed.
            static_cast<Preset &>(*preset) = *old.as<Preset>();
            for (const VideoInputKey &key : {hdmi, sdi, dvi}) {
                auto input = std::make_unique<VideoInputPreset>(key);
                preset->setVideoInputPreset(input);
            }
            // With SDI selected, a test on HDMI starts with an input that is not the current one,
            // and a test on SDI starts with one that is.
            preset->setVideoInput(sdi);
            Archive::replaceObject(PRESET_ARRAY_ID, editPresetRef.objectId, old.sequence(),
                                   Archive::ObjectPtr(std::move(preset)));
        });
        // Nothing in this fixture forwards preset changes to the editor, so it is told by hand
        // after the commit.
        editor.loadInputs();
        editor.onEditPresetChanged();
    }
    // The follower's callback uses the model and the proxy was given a pointer to it, so both go
    // before it. Posted notifications are cleared so that the next test starts with none.
    void TearDown() override
    {
        inputs.reset();
        proxy.reset();
        model.reset();
        NotificationController::clearAll();
        CommandHarnessTest::TearDown();
    }

    // May be called repeatedly in one test: the single follower is replaced along with the model,
    // so a change is not delivered twice. Just the input array is followed; changes of the canvas,
    // timing, panels and preset have to be handed to the model by the helpers or the test.
    void make(const PlatformDefinition &definition, const VideoInputKey &key)
    {
        model = std::make_unique<VideoInputPropertyModel>(&definition, false, key, &editor, nullptr);
        model->reload();
        inputs =
            std::make_unique<ArrayFollower>(VIDEO_INPUT_ARRAY_ID, [this](const Archive::ArrayChangeSignal &change) {
                model->videoInputsChanged(change);
            });
    }
    // Edits the state of the model's input.
    void setState(const std::function<void(VideoInputState &)> &edit)
    {
        // Mirrors the slot order of SetUp(); a key other than HDMI or SDI is taken as DVI. The
        // commit below reaches the model through the follower, so no handler is called here.
        const Archive::ObjectId slot = model->key() == hdmi ? 0 : model->key() == sdi ? 1 : 2;
        commitEdit([&] { edit(*Archive::editObject(VIDEO_INPUT_ARRAY_ID, slot).as<VideoInputState>()); });
    }
    // Commits the size and rate together, then passes the committed object to the model itself,
    // since no follower watches the canvas.
    void setCanvas(QSize size, FrameRate rate)
    {
        commitEdit([&] {
            auto *canvas = Archive::editObject(canvasPropertiesRef).as<CanvasProperties>();
            canvas->capacity.resolution = size;
            canvas->capacity.frameRate = rate;
        });
        model->canvasPropertiesChanged(changeTo(Archive::getObject(canvasPropertiesRef).shared()));
    }
    // Stores the rate under the key of the model's input; -1 means that no rate is known.
    void setRate(double rate)
    {
        commitEdit([&] {
            Archive::editObject(videoTimingStateRef).as<VideoTimingState>()->setInputFrameRate(model->key(), rate);
        });
        model->videoTimingStateChanged(changeTo(Archive::getObject(videoTimingStateRef).shared()));
    }
    // Creates the panel state on first use. The old object is fetched before the commit because
    // the change signal carries both the new and the previous state.
    void setPanelsWithoutHdr(quint32 count)
    {
        ensureObject<PanelOutputState>(project(), panelOutputStateRef);
        const Archive::ConstObjectPtr before = Archive::getObject(panelOutputStateRef);
        commitEdit(
            [&] { Archive::editObject(panelOutputStateRef).as<PanelOutputState>()->oldFirmwarePanelCount = count; });
        model->panelOutputStateChanged(
            Archive::ObjectChangeSignal(0, 0, 0, Archive::getObject(panelOutputStateRef), before));
    }
    // Moves the editor's clock past its commit delays and runs the timer checks it posts.
    void commitPending()
    {
        // Three steps of 600 ms make 1800 ms in all. The event loop runs after each one, so a
        // check that is posted again can come due in a later round.
        for (int i = 0; i < 3; ++i) {
            clock.advanceMs(600);
            QCoreApplication::processEvents();
        }
        // As the application does on every change of the edited preset.
        editor.onEditPresetChanged();
    }
    // The property as text, which lets numbers, booleans and strings be compared in one way.
    std::string v(int property) const { return text(model->value(property)); }

    // Declaration order matters: the editor takes the clock by reference and the model takes the
    // editor's address, so each is built after what it uses and destroyed before it.
    ManualWaitClock clock;
    PresetEditor editor{nullptr, 1000, clock};
    std::unique_ptr<VideoInputPropertyModel> model;
    std::unique_ptr<VideoInputProxyPropertyModel> proxy;
    std::unique_ptr<ArrayFollower> inputs;
};

// A problem is either an unlocked input with a reason other than 0, or a locked interlaced one
// that cannot be deinterlaced. It replaces the status text, marks the status and withholds the
// picture, while a plain loss of signal does none of this.
TEST_F(VideoInputPropertyModelTest, ProblemStateHidesThePictureAndHighlightsTheStatus)
{
    struct Case
    {
        const char *name;
        bool casko;
        bool locked;
        // Goes into signalValue. 0 is a plain loss and 2 to 4 have texts of their own; 9 has none
        // and reads "No signal", yet it still counts as a problem.
        quint16 reason;
        // 0 is progressive, 1 interlaced and 2 segmented frames. Among the locked cases just 1 can
        // be a problem: Varro has no deinterlacer, and low latency turns off the one Casko has.
        quint8 scan;
        bool lowLatency;
        const char *status;
        bool problem;
    };
    const Case cases[] = {
        {"plain loss of signal", false, false, 0, 0, false, "No signal", false},
        {"other dual-link channel missing", false, false, 2, 0, false, "Missing other dual link channel", true},
        {"duplicated channel", false, false, 3, 0, false, "Duplicated dual link channel", true},
        {"dual link", false, false, 4, 0, false, "Dual link", true},
        {"unknown reason reads as a loss", false, false, 9, 0, false, "No signal", true},
        {"progressive signal", false, true, 0, 0, false, "Signal locked", false},
        {"segmented frames", false, true, 0, 2, false, "Signal locked", false},
        {"interlaced without deinterlacer", false, true, 0, 1, false, "No deinterlacer", true},
        {"interlaced with deinterlacer", true, true, 0, 1, false, "Signal locked", false},
        {"interlaced in low latency", true, true, 0, 1, true, "Deinterlacer disabled", true},
    };
    const VarroPlatformDefinition varro;
    const CaskoPlatformDefinition casko;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Committed before make() because nothing here forwards changes of the video properties;
        // the new model reads the setting when it loads.
        commitEdit(
            [&] { Archive::editObject(videoPropertiesRef).as<VideoProperties>()->lowLatencyEnabled = c.lowLatency; });
        if (c.casko)
            make(casko, sdi);
        else
            make(varro, sdi);
        setState([&](VideoInputState &s) {
            s.locked = c.locked;
            s.resolution = QSize(1920, 1080);
            s.signalValue = c.reason;
            s.scanType = c.scan;
        });
        // Supplies a picture, so that a missing one below can be put down to the problem and not
        // to there being none.
        model->setValue(VideoInputPropertyModel::Thumbnail, QImage(4, 4, QImage::Format_RGB32));
        EXPECT_EQ(v(18), c.status);
        EXPECT_EQ(model->hasProblem(), c.problem);
        // 0x4003 is the usual 0x3 with the bit 0x4000 added, which highlights the status.
        EXPECT_EQ(uint(model->flags(18)), c.problem ? 0x4003u : 0x3u);
        // This one needs a locked signal as well. After a plain loss of signal 54 is therefore
        // invalid while 55 stays valid.
        EXPECT_EQ(model->value(54).isValid(), c.locked && !c.problem);
        EXPECT_EQ(model->value(55).isValid(), !c.problem);
        const std::string title = model->title().toStdString();
        // The summary is the title followed by the status. A locked input without a problem shows
        // its format instead, which ResolutionFlagsAndSummary checks.
        if (c.problem) {
            EXPECT_EQ(v(56), title + " - " + c.status);
        } else if (!c.locked) {
            EXPECT_EQ(v(56), title + " - No signal");
        }
    }
}

// Sampling 1 gives 12 bits whatever the code, as {1, 0} and {1, 5} show. For the other samplings
// the code decides: 0 and 4 give 8 bits, 5 gives 10, 6 gives 12 and 7 gives 16. A code without a
// depth, such as 1, reads as 255.
TEST_F(VideoInputPropertyModelTest, HdmiBitDepth)
{
    const VarroPlatformDefinition varro;
    make(varro, hdmi);
    const struct
    {
        quint8 sampling;
        quint8 code;
        int bits;
    } cases[] = {{1, 0, 12}, {1, 5, 12}, {0, 0, 8}, {2, 4, 8}, {0, 5, 10}, {0, 6, 12}, {3, 7, 16}, {0, 1, 255}};
    for (const auto &c : cases) {
        setState([&](VideoInputState &s) {
            s.locked = true;
            s.signalFormat.bytes = {c.sampling, c.code, 1};
        });
        EXPECT_EQ(model->value(14).toInt(), c.bits) << int(c.sampling) << "/" << int(c.code);
    }
    // No signal: nothing to report.
    setState([](VideoInputState &s) { s.locked = false; });
    // The format bytes of the last case are still in the state, so it is the lost lock that blanks
    // the value.
    EXPECT_EQ(v(14), "-");
}

// The rates bracket both limits for a 60 Hz canvas: 60.43 is accepted and 60.45 is not, 23.5 is
// accepted and 23.4 is not. An unknown rate of -1 counts as in range and leaves the rate property
// without a value.
TEST_F(VideoInputPropertyModelTest, FrameRateOutOfRange)
{
    const VarroPlatformDefinition varro;
    make(varro, hdmi);
    setState([](VideoInputState &s) { s.locked = true; });
    setCanvas(QSize(1920, 1080), FrameRate(60.0, true));
    const struct
    {
        double rate;
        bool out;
    } cases[] = {{-1.0, false}, {60.0, false}, {60.43, false}, {60.45, true},
                 {61.0, true},  {23.5, false}, {23.4, true}};
    for (const auto &c : cases) {
        setRate(c.rate);
        EXPECT_EQ(model->value(11).toBool(), c.out) << c.rate;
        // The exact comparison holds because -1.0 is copied unchanged from the table and has an
        // exact binary form.
        EXPECT_EQ(model->value(10).isValid(), c.rate != -1.0) << c.rate;
    }
}

// Two conditions mark the resolution independently. A 3840 x 2160 signal on a 1920 x 1080 canvas
// adds 0x1000 to the usual 0x3, and unstable timing adds 0x2000 on top, giving 0x3003.
TEST_F(VideoInputPropertyModelTest, ResolutionFlagsAndSummary)
{
    const VarroPlatformDefinition varro;
    make(varro, hdmi);
    setCanvas(QSize(1920, 1080), FrameRate(60.0, true));
    EXPECT_EQ(uint(model->flags(8)), 0x3u);
    SignalRecord record(*model);
    setState([](VideoInputState &s) {
        s.locked = true;
        s.resolution = QSize(3840, 2160);
    });
    EXPECT_EQ(uint(model->flags(8)), 0x1003u);
    // The record writes changed flags as "f", the property number and the hexadecimal word. take()
    // also empties it, so each check sees just what happened since the last one.
    EXPECT_NE(record.take().find("f8=0x1003"), std::string::npos);
    setState([](VideoInputState &s) { s.timingUnstable = true; });
    EXPECT_EQ(uint(model->flags(8)), 0x3003u);
    EXPECT_EQ(record.take().find("v"), std::string::npos) << "only flags change with the unstable flag";
    // Both fields change in one commit, so the model goes straight back to a stable signal that
    // fits the canvas.
    setState([](VideoInputState &s) {
        s.resolution = QSize(1920, 1080);
        s.timingUnstable = false;
    });
    setRate(59.94);
    EXPECT_EQ(v(56), "HDMI - 1920x1080 59.94Hz");
    // An unchanged state announces nothing.
    record.take();
    // Commits an edit that leaves the contents as they were. The model has to compare values,
    // since a commit alone is no reason to announce anything.
    setState([](VideoInputState &s) { s.counters = s.counters; });
    EXPECT_EQ(record.take(), "");
}

// The colour space is worked out from the primaries and white point, and the status text from
// that, the HDR format and the peak light level. The steps build on one another because setState()
// edits the stored state and leaves the other fields alone.
TEST_F(VideoInputPropertyModelTest, HdrMetadataColourSpaceAndStatusText)
{
    const VarroPlatformDefinition varro;
    make(varro, hdmi);
    setState([](VideoInputState &s) {
        s.locked = true;
        // Format 3 reads as PQ, and the primaries below are those of Rec. 2020, reported as 5.
        s.hdrStatus.format = 3;
        s.hdrStatus.red = QPointF(0.708, 0.292);
        s.hdrStatus.green = QPointF(0.17, 0.797);
        s.hdrStatus.blue = QPointF(0.131, 0.046);
        // Within 1e-12 of D65: counts as D65.
        s.hdrStatus.white = QPointF(0.3127 + 1e-13, 0.329);
    });
    EXPECT_EQ(v(23), "5");
    EXPECT_EQ(v(21), "HDR (PQ), Rec. 2020");
    // The brightness joins the text once a level is known; before this the text ended with the
    // colour space.
    setState([](VideoInputState &s) { s.hdrStatus.maxContentLightLevel = 1000; });
    EXPECT_EQ(v(21), "HDR (PQ), Rec. 2020, 1000 Nits");
    EXPECT_EQ(v(26), "1000");
    // With the InfoFrames override the targets type follows the metadata and is not editable.
    commitEdit([] {
        auto *preset = Archive::editObject(editPresetRef).as<Preset>();
        // The targets are stored in this part of the preset, so it is created when absent and kept
        // when already there.
        if (!preset->spectrelPreset) {
            auto spectrel = std::make_unique<SpectrelPreset>();
            preset->setSpectrelPreset(spectrel);
        }
        Spectrel::InputTargets targets;
        // Deliberately differs from the metadata. Reading Rec2020 back below shows that the signal
        // wins while the override is on.
        targets.setGamut(Spectrel::RgbTargets::Rec709);
        targets.overridesTargets = true;
        preset->spectrelPreset->setInput(hdmi, targets);
    });
    // The fixture does not forward preset changes to the model, so the committed preset is handed
    // over here.
    model->activePresetChanged(changeTo(Archive::getObject(editPresetRef).shared()));
    EXPECT_EQ(model->value(45).value<Spectrel::RgbTargets>(), Spectrel::RgbTargets::Rec2020);
    // The editable bit 0x1 is gone from the usual 0x3, leaving 0x2.
    EXPECT_EQ(uint(model->flags(45)), 0x2u);
    EXPECT_EQ(v(46), "true");
    // A white point beyond the tolerance is a custom space.
    setState([](VideoInputState &s) { s.hdrStatus.white = QPointF(0.3127 + 1e-6, 0.329); });
    EXPECT_EQ(v(23), "1");
    // The overridden targets type follows the metadata again, with no preset change in between.
    EXPECT_EQ(model->value(45).value<Spectrel::RgbTargets>(), Spectrel::RgbTargets::Custom);
    // The primaries and the 1000 nits are still in the state, but with format 2 the text leaves
    // them out.
    setState([](VideoInputState &s) { s.hdrStatus.format = 2; });
    EXPECT_EQ(v(21), "Standard Dynamic Range");
    setState([](VideoInputState &s) { s.hdrStatus.format = 0; });
    EXPECT_EQ(v(21), "Unknown");
    EXPECT_EQ(v(22), "-");
}

// setValue() refuses an unchanged value, a string, a number out of range, a read-only property and
// an unknown one. An accepted edit shows in the model at once and reaches the preset when the
// editor's delay has passed.
TEST_F(VideoInputPropertyModelTest, ProcAmpEditsGoToTheEditorOnlyWhenChanged)
{
    const VarroPlatformDefinition varro;
    make(varro, hdmi);
    const int current = model->value(32).toInt();
    EXPECT_FALSE(model->setValue(32, current));
    EXPECT_FALSE(model->setValue(32, QStringLiteral("12")));
    EXPECT_FALSE(model->setValue(32, 40000)) << "outside the 16-bit range";
    EXPECT_FALSE(model->setValue(5, 1u)) << "read-only";
    EXPECT_FALSE(model->setValue(99, 1));
    EXPECT_TRUE(model->setValue(34, -20));
    EXPECT_EQ(model->value(34).toInt(), -20) << "shown at once, before the preset changes";
    commitPending();
    ASSERT_NE(editor.inputProperties(hdmi), nullptr);
    // Properties 32 onwards map to the procAmp entries from 0, so 34 is entry 2.
    EXPECT_EQ(editor.inputProperties(hdmi)->procAmp[2], -20);
    // One undo step for the one accepted edit; the refused ones left nothing behind.
    EXPECT_EQ(harness.stack().count(), 1);
    // The HDMI colour format: an unchanged value is refused, a new one goes to the editor.
    EXPECT_FALSE(model->setValue(42, QVariant::fromValue(HdmiColourFormat::FromInput)));
    EXPECT_TRUE(model->setValue(42, QVariant::fromValue(HdmiColourFormat::YCbCr)));
    // A plain number that is no HdmiColourFormat is refused before it reaches the editor.
    EXPECT_FALSE(model->setValue(42, 7));
    EXPECT_FALSE(model->setValue(47, 9)) << "no such HDR format";
}

// Setting the targets type pushes a command straight away, so no commitPending() is needed, and
// setValue() returns whether the command was carried out.
TEST_F(VideoInputPropertyModelTest, TargetsCommandsReturnTheExecutorsAnswer)
{
    const VarroPlatformDefinition varro;
    make(varro, hdmi);
    const int before = harness.stack().count();
    // Without the preset's colour-space part the command is refused: false, nothing pushed.
    EXPECT_FALSE(model->setValue(45, QVariant::fromValue(Spectrel::RgbTargets::Rec709)));
    EXPECT_EQ(harness.stack().count(), before);
    // Adds the part of the preset that the refused command lacked; the same call then succeeds.
    commitEdit([] {
        auto spectrel = std::make_unique<SpectrelPreset>();
        Archive::editObject(editPresetRef).as<Preset>()->setSpectrelPreset(spectrel);
    });
    EXPECT_TRUE(model->setValue(45, QVariant::fromValue(Spectrel::RgbTargets::Rec709)));
    EXPECT_EQ(harness.stack().undoText().toStdString(), "Set Input Colour Space Targets Type");
    // 200 is no targets type. The count below stays at one more than at the start, so the refusal
    // pushed nothing.
    EXPECT_FALSE(model->setValue(45, 200));
    EXPECT_EQ(harness.stack().count(), before + 1);
}

TEST_F(VideoInputPropertyModelTest, SelectActionFollowsThePresetSource)
{
    const VarroPlatformDefinition varro;
    make(varro, hdmi);
    QAction *select = model->action(0);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->objectName().toStdString(), "selectVideoInputAction");
    // SetUp() selected SDI, so the action of the HDMI model starts unchecked.
    EXPECT_FALSE(select->isChecked());
    select->trigger();
    // The selection goes through the editor, so it takes effect after the delay like any other
    // preset edit.
    commitPending();
    EXPECT_EQ(editor.currentInput(), hdmi);
    EXPECT_TRUE(select->isChecked());
    EXPECT_EQ(model->action(1)->text().toStdString(), "Reset To Defaults");
    // The model has two actions, and an index past them gives null.
    EXPECT_EQ(model->action(2), nullptr);
}

// Follows the warning from the first unstable state to its removal: it is posted under an id the
// model provides, logged as well, and withdrawn once the timing is stable.
TEST_F(VideoInputPropertyModelTest, UnstableTimingNotification)
{
    const VarroPlatformDefinition varro;
    make(varro, hdmi);
    testing_support::LogCapture log;
    const QUuid id = model->unstableNotificationId();
    EXPECT_FALSE(NotificationController::contains(id));
    setState([](VideoInputState &s) {
        s.locked = true;
        s.timingUnstable = true;
    });
    ASSERT_TRUE(NotificationController::contains(id));
    const auto posted = NotificationController::notification(id);
    EXPECT_EQ(posted->level, 3);
    EXPECT_EQ(posted->text().toStdString(), "HDMI source timing is unstable");
    const QStringList lines = posted->toolTip().split(QLatin1Char('\n'));
    // Has to stop the test on failure, because the lines are indexed below.
    ASSERT_EQ(lines.size(), 4);
    for (const QString &line : lines) {
        // Together the two checks pin the indent at 45 spaces exactly, no fewer and no more.
        EXPECT_TRUE(line.startsWith(QString(45, QLatin1Char(' '))));
        EXPECT_NE(line.at(45), QLatin1Char(' '));
    }
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("the video timing is stable.")));
    EXPECT_TRUE(log.contains("HDMI source timing is unstable"));
    // The user hid it; stable timing removes it and clears the hidden mark.
    NotificationController::setHidden(id, true);
    setState([](VideoInputState &s) { s.timingUnstable = false; });
    EXPECT_FALSE(NotificationController::contains(id));
    EXPECT_FALSE(NotificationController::isHidden(id));
}

// The warning needs three things at once: an HDR format on the input, at least one panel without
// HDR support, and the input being the selected one. The test starts with the format missing, then
// takes away the panels and finally the selection.
TEST_F(VideoInputPropertyModelTest, HdrBlackoutNotification)
{
    const VarroPlatformDefinition varro;
    make(varro, sdi);
    const QUuid id = model->hdrNotificationId();
    setPanelsWithoutHdr(2);
    EXPECT_FALSE(NotificationController::contains(id)) << "SDR input";
    // Makes the input HDR through the editor. The panel count of 2 is already known, so the
    // warning must appear without another panel change.
    EXPECT_TRUE(model->setValue(47, 3));
    commitPending();
    EXPECT_TRUE(NotificationController::contains(id));
    EXPECT_EQ(NotificationController::notification(id)->text().toStdString(),
              "Some online panels do not support HDR video. Video will not be displayed.");
    setPanelsWithoutHdr(0);
    EXPECT_FALSE(NotificationController::contains(id));
    setPanelsWithoutHdr(1);
    EXPECT_TRUE(NotificationController::contains(id));
    // Selecting another input removes it.
    editor.setInputSource(hdmi);
    commitPending();
    EXPECT_FALSE(NotificationController::contains(id));
}

// The proxy shows the model's values with the live control values for its input added. A property
// under live control refuses edits, and the others pass through to the model.
TEST_F(VideoInputPropertyModelTest, ProxyAddsTheDeskValueToTheProcAmp)
{
    const VarroPlatformDefinition varro;
    make(varro, sdi);
    proxy = std::make_unique<VideoInputProxyPropertyModel>(model.get(), nullptr);
    ensureObject<LiveControlProfile>(project(), liveControlProfileRef);
    commitEdit([] { Archive::editObject(liveControlProfileRef).as<LiveControlProfile>()->enabled = true; });
    // Code 1 drives property 33 and code 2 drives 34; the second number is the object id. 12.7 is
    // cut to 12, where rounding would have given 13, and -30 takes the hue below its stored value.
    for (auto [code, number, value] : {std::tuple<int, Archive::ObjectId, double>{1, 3, 12.7}, {2, 4, -30.0}}) {
        auto control = std::make_unique<LiveControlValue>();
        control->code = quint8(code);
        control->target = 1;
        control->videoInputKey = sdi;
        control->value = value;
        project().add(LIVE_CONTROL_ARRAY_ID, std::move(control), number);
    }
    // A value of another input is not this proxy's.
    auto other = std::make_unique<LiveControlValue>();
    // Code 0 would add 5 to property 32, so the proxy showing the plain model value there proves
    // that the input key is checked.
    other->code = 0;
    other->target = 1;
    other->videoInputKey = hdmi;
    other->value = 5;
    project().add(LIVE_CONTROL_ARRAY_ID, std::move(other), 5);
    // Nothing forwards changes of the live control objects to the proxy here, so it is told to
    // read them again.
    proxy->refresh();
    const int contrast = model->value(33).toInt();
    const int hue = model->value(34).toInt();
    EXPECT_EQ(proxy->value(33).toInt(), contrast + 12);
    EXPECT_EQ(proxy->value(34).toInt(), hue - 30) << "signed values may go below zero";
    EXPECT_EQ(proxy->value(32).toInt(), model->value(32).toInt());
    EXPECT_EQ(text(proxy->value(18)), text(model->value(18)));
    EXPECT_FALSE(proxy->setValue(33, 5)) << "driven by the desk";
    // No control drives 35, so the edit goes through.
    EXPECT_TRUE(proxy->setValue(35, 5));
    // A preset change that keeps the source leaves the set; losing the source rebuilds it.
    SignalRecord record(*proxy);
    const Archive::ConstObjectPtr before = Archive::getObject(editPresetRef);
    commitEdit([] { Archive::editObject(editPresetRef).as<Preset>()->name = QStringLiteral("x"); });
    proxy->handlePresetChange(Archive::ObjectChangeSignal(0, 0, 0, Archive::getObject(editPresetRef), before));
    EXPECT_EQ(record.take(), "");
    // Fetched after the rename, so the second signal describes just the change of source from SDI
    // to HDMI.
    const Archive::ConstObjectPtr kept = Archive::getObject(editPresetRef);
    commitEdit([] { Archive::editObject(editPresetRef).as<Preset>()->setVideoInput(hdmi); });
    proxy->handlePresetChange(Archive::ObjectChangeSignal(0, 0, 0, Archive::getObject(editPresetRef), kept));
    // Property 33 is announced again although no control value was touched, because the proxy's
    // input is no longer the source.
    EXPECT_NE(record.take().find("v33="), std::string::npos);
}

// The configuration makes its models before any project is open.
TEST(VideoInputPropertyModelWithoutProject, IsMadeAndShowsNoSignal)
{
    const VarroPlatformDefinition varro;
    VideoInputPropertyModel model(&varro, false, hdmi, nullptr, nullptr);
    EXPECT_EQ(text(model.value(VideoInputPropertyModel::StatusText)), "No signal");
    EXPECT_FALSE(model.setValue(VideoInputPropertyModel::BlackLevel, 3)) << "no editor";
    // There is no TearDown() here to clear the shared notifications.
    NotificationController::clearAll();
}

} // namespace
} // namespace property_model_test
