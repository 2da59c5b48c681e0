/*
 * Checks the scaler model against a test project, a real PresetEditor and the undo stack. SetUp
 * stores one input and an edit preset and loads them into the editor; each test then calls make()
 * with a platform definition, which builds and attaches the model. Edits made through the model
 * are checked in the editor or on the undo stack. Changes to stored objects travel the other way:
 * a test commits them and hands them to the model's handlers, directly or through an
 * ArrayFollower.
 */
#include "property_models/ScalerPropertyModel.h"

#include "property_models/ScalerProxyPropertyModel.h"
#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/notifications/NotificationController.h"
#include "appengine/tools/PresetEditor.h"
#include "commands/tests/CommandHarness.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QAction>

#include <gtest/gtest.h>

namespace property_model_test {
namespace {

using command_test::commitEdit;

// The stored input state and the edit preset both use this key, which ties the preset to the input
// whose resolution is 1920x1080.
const VideoInputKey dvi{VideoInputKey::Dvi, 0};

class ScalerPropertyModelTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        auto state = std::make_unique<VideoInputState>();
        state->key = dvi;
        state->resolution = QSize(1920, 1080);
        project().add(VIDEO_INPUT_ARRAY_ID, std::move(state), 0);
        // The edit preset as the application keeps it: on DVI 0, scaling on, the whole canvas.
        commitEdit([] {
            const Archive::ConstObjectPtr old = Archive::getObject(editPresetRef);
            auto preset = std::make_unique<EditPreset>();
            // Only the Preset part is assigned from the stored object; whatever EditPreset adds
            // keeps its defaults.
            static_cast<Preset &>(*preset) = *old.as<Preset>();
            auto input = std::make_unique<VideoInputPreset>(dvi);
            preset->setVideoInputPreset(input);
            preset->setVideoInput(dvi);
            auto area = std::make_unique<ActiveAreaPreset>();
            // Built from two corner points, both inside the rectangle: 0 to 1919 is 1920 columns
            // and 0 to 1079 is 1080 rows.
            area->area = QRect(QPoint(0, 0), QPoint(1919, 1079));
            preset->setActiveAreaPreset(area);
            Archive::replaceObject(PRESET_ARRAY_ID, editPresetRef.objectId, old.sequence(),
                                   Archive::ObjectPtr(std::move(preset)));
        });
        // Neither call is given any data, so both have to come after the commit that stores the
        // input and the preset.
        editor.loadInputs();
        editor.onEditPresetChanged();
    }
    void TearDown() override
    {
        // The model is destroyed while the harness still stands, and before clearAll(), so that
        // notifications it raised do not outlast the test.
        model.reset();
        NotificationController::clearAll();
        CommandHarnessTest::TearDown();
    }

    // May be called repeatedly in a test. The new model is constructed before the assignment
    // destroys the previous one, and attach() runs last, when only the new one is left.
    void make(const PlatformDefinition &definition)
    {
        model = std::make_unique<ScalerPropertyModel>(&definition, &editor, nullptr);
        model->attach();
    }
    // Only stores the setting. A model made afterwards starts from it; one that already exists is
    // told through tellVideo().
    static void setLowLatency(bool on)
    {
        commitEdit([&] { Archive::editObject(videoPropertiesRef).as<VideoProperties>()->lowLatencyEnabled = on; });
    }
    // Sends the object as it is stored now, so a second call without a commit in between repeats
    // the same state and should cause no signals.
    void tellVideo() const { model->videoPropertiesChanged(changeTo(Archive::getObject(videoPropertiesRef).shared())); }
    // Edits object 0, where SetUp put the input; its key stays as it was.
    void setSignal(bool locked, QSize resolution, quint8 scanType = VideoInputState::Progressive)
    {
        commitEdit([&] {
            auto *state = Archive::editObject(VIDEO_INPUT_ARRAY_ID, 0).as<VideoInputState>();
            state->locked = locked;
            state->resolution = resolution;
            state->scanType = scanType;
        });
    }
    // Decimal flags of ids 0 to 18 in one string, so that a failed comparison shows every id at
    // once.
    std::string allFlags() const
    {
        std::string result;
        for (int id = 0; id <= 18; ++id)
            result += (id ? " " : "") + std::to_string(uint(model->flags(id)));
        return result;
    }
    // The low 16 bits of the target hold the change kind; the upper bits are masked off because
    // the tests compare the kind alone.
    quint32 editorKind() const { return editor.target() & 0xFFFF; }

    // Declared before the model, which holds a pointer to it: members are destroyed in reverse
    // order, so the editor outlives the model.
    PresetEditor editor{nullptr, 1000};
    std::unique_ptr<ScalerPropertyModel> model;
};

TEST_F(ScalerPropertyModelTest, FlagsNormalAndBlockedOnVarroAndCasko)
{
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<PlatformDefinition>()> definition;
        bool lowLatency;
        // Expected result of allFlags(). On Casko, low latency takes bit 0 from ids 0 to 15 and 18
        // (3 becomes 2) and from 17 (1 becomes 0), while 16 goes from 1 to 2.
        const char *flags;
        bool blocked;
    };
    // Ids 0 to 18; 4 is the viewport, 16 the low-latency message, 17 the filter, 18 none.
    const Case cases[] = {
        {"Casko", [] { return std::make_unique<CaskoPlatformDefinition>(); }, false,
         "3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 1 1 3", false},
        {"Casko in low latency", [] { return std::make_unique<CaskoPlatformDefinition>(); }, true,
         "2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 0 2", true},
        // Varro sets no viewport (4 is 1) but has the filter choice, and keeps its scaler in low
        // latency.
        {"Varro", [] { return std::make_unique<VarroPlatformDefinition>(); }, false,
         "3 3 3 3 1 3 3 3 3 3 3 3 3 3 3 3 1 3 3", false},
        {"Varro in low latency", [] { return std::make_unique<VarroPlatformDefinition>(); }, true,
         "3 3 3 3 1 3 3 3 3 3 3 3 3 3 3 3 1 3 3", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before make(), so these cases test the state a new model starts with; the handler is
        // tested after the loop.
        setLowLatency(c.lowLatency);
        const auto definition = c.definition();
        make(*definition);
        EXPECT_EQ(allFlags(), c.flags);
        EXPECT_EQ(model->isScalerBlocked(), c.blocked);
        // The preset enables scaling: shown, and the switch on, unless blocked.
        EXPECT_EQ(text(model->value(3)), c.blocked ? "false" : "true");
        QAction *toggle = model->action(0);
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->objectName().toStdString(), "scalingToggle");
        EXPECT_EQ(toggle->isChecked(), !c.blocked);
        EXPECT_EQ(toggle->isEnabled(), !c.blocked);
        // The value 1 is accepted for id 9 in the unblocked cases, so a refusal here comes from
        // the block and not from the value.
        EXPECT_EQ(model->setValue(9, 1u), !c.blocked);
        if (std::string(c.name) == "Casko in low latency") {
            EXPECT_EQ(model->value(16).toString().toStdString(), "Scaler is not available in Low Latency mode.");
        }
    }
    // Switching low latency announces the scaling switch and the flags that change.
    setLowLatency(false);
    const CaskoPlatformDefinition casko;
    make(casko);
    // Connected after make(), so signals sent while attaching are not recorded.
    SignalRecord record(*model);
    setLowLatency(true);
    tellVideo();
    // The order is part of the expectation: first the switch going off, then the flags of 4, 9,
    // 15, 10 and 16.
    EXPECT_EQ(record.take(), "v3=false f4=0x2 f9=0x2 f15=0x2 f10=0x2 f16=0x2");
    tellVideo();
    EXPECT_EQ(record.take(), "");
}

TEST_F(ScalerPropertyModelTest, ViewportEditsGiveTheEditorTheRectangleAndItsEdge)
{
    const VarroPlatformDefinition varro;
    make(varro);
    // This constructor takes width and height, unlike the two-point form in the table below; both
    // describe the same kind of rectangle, here ending at 1919,1079.
    ASSERT_EQ(model->value(4).toRect(), QRect(0, 0, 1920, 1080));
    struct Case
    {
        int property;
        int value;
        // The viewport after this edit and all earlier ones, since the cases build on each other.
        // Setting left to 10 keeps the right edge at 1919; width 100 then puts it at 10 + 100 - 1
        // = 109. In the same way top 20 and height 50 give the bottom edge 20 + 50 - 1 = 69.
        QRect viewport;
        quint32 kind;
    };
    // The editor's change kind names the edge: 275 left (mask 2), 276 top (1), 277 right (8),
    // 278 bottom (4).
    const Case cases[] = {
        {5, 10, QRect(QPoint(10, 0), QPoint(1919, 1079)), 275},
        {7, 100, QRect(QPoint(10, 0), QPoint(109, 1079)), 277},
        {6, 20, QRect(QPoint(10, 20), QPoint(109, 1079)), 276},
        {8, 50, QRect(QPoint(10, 20), QPoint(109, 69)), 278},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_TRUE(model->setValue(c.property, c.value));
        EXPECT_EQ(editor.currentInputViewport(), c.viewport);
        EXPECT_EQ(editorKind(), c.kind);
    }
    // Out of the 16-bit range, negative or of the wrong type: refused, the editor untouched.
    for (const auto &[property, value] : std::vector<std::pair<int, QVariant>>{
             {5, -1}, {6, 70000}, {7, 0}, {8, QStringLiteral("wide")}, {9, 4u}, {15, 9u}, {17, 2u}, {10, 5}}) {
        // Ids 9 and 15 accept other unsigned values in these tests, so for them it is the number
        // that is refused; id 10 gets an int where it takes a rectangle.
        EXPECT_FALSE(model->setValue(property, value)) << property;
    }
    // Still the rectangle of the last accepted case, so no refused write got through in part.
    EXPECT_EQ(editor.currentInputViewport(), cases[3].viewport);
}

// Flags do not tell whether an id can be written: on Varro id 0 has the same 3 as the writable id
// 5 and still refuses. The -1 stands for ids outside the model.
TEST_F(ScalerPropertyModelTest, ReadOnlyIdsAreRefused)
{
    const VarroPlatformDefinition varro;
    make(varro);
    for (int id : {0, 1, 2, 3, 4, 11, 12, 13, 14, 16, 18, -1})
        EXPECT_FALSE(model->setValue(id, 1)) << id;
    EXPECT_EQ(harness.stack().count(), 0);
}

TEST_F(ScalerPropertyModelTest, TheSameActiveAreaAgainFreesTheAspectLock)
{
    const VarroPlatformDefinition varro;
    make(varro);
    ASSERT_TRUE(model->setValue(15, 2u));
    EXPECT_EQ(editor.aspectRatioLock(), AspectRatioLock::FourByThree);
    // Counted after the lock is set, so the one extra step below can only be the one that frees
    // it.
    const int before = harness.stack().count();
    SignalRecord record(*model);
    // Writing back exactly what was read is the trigger: with no edge moved, the model takes the
    // edit as a request to free the lock.
    const QRect area = model->value(10).toRect();
    EXPECT_TRUE(model->setValue(10, area));
    EXPECT_EQ(editor.aspectRatioLock(), AspectRatioLock::Free);
    EXPECT_EQ(harness.stack().undoText().toStdString(), "Set Active Area Aspect Ratio");
    EXPECT_EQ(harness.stack().count(), before + 1);
    // The rectangle is announced although its value is the same as before.
    EXPECT_EQ(record.take(), "v10=(0,0,1919,1079)");

    // A moved rectangle goes to the editor with the edges that moved (here left and right: mask
    // 10, a gated drag) and leaves the lock alone.
    EXPECT_TRUE(model->setValue(10, QRect(QPoint(8, 0), QPoint(1911, 1079))));
    EXPECT_EQ(editor.activeArea(), QRect(QPoint(8, 0), QPoint(1911, 1079)));
    // Left goes from 0 to 8 and right from 1919 to 1911, and their masks 2 and 8 add up to 10.
    EXPECT_EQ(editorKind(), 283u);
    EXPECT_FALSE(model->setValue(10, QRect()));
}

TEST_F(ScalerPropertyModelTest, TheSwitchFollowsTheProjectWithoutAnUndoStep)
{
    const VarroPlatformDefinition varro;
    make(varro);
    QAction *toggle = model->action(0);
    ASSERT_TRUE(toggle->isChecked());
    // The stored state switches scaling off: the switch follows, nothing is pushed.
    commitEdit([] {
        auto *preset = Archive::editObject(editPresetRef).as<Preset>();
        preset->activeAreaPreset->flag = false;
    });
    // The handler must move the switch without running its command, otherwise following the
    // project would itself add an undo step; the count of 0 below checks that.
    model->activePresetChanged(changeTo(Archive::getObject(editPresetRef).shared()));
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(harness.stack().count(), 0);
    // The user's switch runs the command.
    toggle->trigger();
    EXPECT_EQ(harness.stack().count(), 1);
    EXPECT_EQ(harness.stack().undoText().toStdString(), "Set Scaler Enabled");
    EXPECT_EQ(model->title().toStdString(), "Scaler");
}

TEST_F(ScalerPropertyModelTest, TheInputResolutionFollowsTheSignal)
{
    const VarroPlatformDefinition varro;
    make(varro);
    // Forwards each commit of setSignal() to the model, so the signals are already recorded when
    // take() is called.
    ArrayFollower inputs(VIDEO_INPUT_ARRAY_ID,
                         [this](const Archive::ArrayChangeSignal &change) { model->videoInputsChanged(change); });
    // SetUp stored a resolution but did not set the lock, and a resolution alone does not count as
    // a signal.
    EXPECT_EQ(text(model->value(1)), "-");
    EXPECT_EQ(text(model->value(2)), "No signal");
    SignalRecord record(*model);
    setSignal(true, QSize(1920, 1080));
    EXPECT_EQ(record.take(), "v1=1920x1080 v2=1920x1080");
    setSignal(true, QSize(1920, 1080), VideoInputState::Interlaced);
    // A change of scan type alone is not announced; the "i" shows up with the next change of
    // resolution.
    EXPECT_EQ(record.take(), "");
    setSignal(true, QSize(1280, 720), VideoInputState::Interlaced);
    EXPECT_EQ(record.take(), "v1=1280x720 v2=1280x720i");
    setSignal(false, QSize(1280, 720));
    EXPECT_EQ(record.take(), "v1=- v2=No signal");
    // The signal returns at the resolution it had: its text is shown again.
    setSignal(true, QSize(1280, 720));
    EXPECT_EQ(record.take(), "v1=1280x720 v2=1280x720");
    model->detach();
    // Detaching drops the input's text even though the stored input is still locked at 1280x720.
    EXPECT_EQ(text(model->value(2)), "No signal");
}

TEST_F(ScalerPropertyModelTest, TheProxyShowsTheDeskDrivenAreaWithinTheCanvas)
{
    const VarroPlatformDefinition varro;
    make(varro);
    ScalerProxyPropertyModel proxy(model.get(), nullptr);
    project().add(MISC_ARRAY_ID, std::make_unique<LiveControlProfile>(), liveControlProfileRef.objectId);
    commitEdit([] { Archive::editObject(liveControlProfileRef).as<LiveControlProfile>()->enabled = true; });
    auto value = std::make_unique<LiveControlValue>();
    value->code = 12;
    value->target = 0;
    // Added to the source width of 1920 this makes 1970, which is more than the canvas holds, so
    // property 13 shows 1920.
    value->value = 50;
    project().add(LIVE_CONTROL_ARRAY_ID, std::move(value), 7);
    // The proxy was built before the profile and the desk value were stored, so it has to read
    // them now.
    proxy.refresh();
    // Source width 1920, desk +50, canvas 1920 wide.
    EXPECT_EQ(text(proxy.value(13)), "1920");
    // The model's own flags for id 13 on Varro are 3; while the desk drives it, the proxy takes
    // away bit 0 and adds the bits of 0x3000.
    EXPECT_EQ(uint(proxy.flags(13)), 0x3002u);
    // An edit of a property the desk does not drive reaches the model.
    EXPECT_TRUE(proxy.setValue(10, QRect(QPoint(0, 0), QPoint(99, 99))));
    EXPECT_EQ(editor.activeArea(), QRect(QPoint(0, 0), QPoint(99, 99)));
    EXPECT_EQ(proxy.title().toStdString(), "Scaler");
    // Both return the same QAction, so the switch has one checked state wherever it is shown.
    EXPECT_EQ(proxy.action(0), model->action(0));
}

} // namespace
} // namespace property_model_test
