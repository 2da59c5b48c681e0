/*
 * Checks how the frame property model shows, edits, removes and exports frames of the frame store.
 * Followers pass changes of the frame metadata, the store directory and the video mode state to
 * the model, so a command's effect returns to it through the archive, whoever ran the command.
 * Each test stores its frames, opens the project with a platform and usually selects a frame
 * through property 3 before editing. The selected frame (3) and the test pattern's frame (2) are
 * separate: most properties act on the first, 4 on the second. Dialogs and message boxes are
 * scripted, so no test waits for a user.
 */
#include "property_models/FramePropertyModel.h"

#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/dialogs/Dialogs.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "command_helpers/FrameStoreDirectory.h"
#include "commands/FrameMetadataCommands.h"
#include "commands/tests/CommandHarness.h"
#include "commands/tests/FrameStoreProject.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "vortan_core/ScaleMode.h"
#include "vortan_widgets/ToggleControlAction.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "testing/Files.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace property_model_test {
namespace {

using command_test::commitEdit;
using command_test::storeCommittedFrame;

// The eight bytes of the PNG signature and 21 bytes of filler, 29 in all. The signature is enough
// for the format to be detected, but the data does not decode, so an export that matches it must
// have copied the bytes.
const QByteArray ImageBytes("\x89PNG\r\n\x1a\n-not-really-a-picture", 29);

// Answers the save dialog with a scripted path and records what it was asked.
class ScriptedDialogs : public Dialogs
{
public:
    QString getSaveFileName(const QString &caption, const QString &filterName, const QString &extension,
                            const QString &proposedName, const QString &settingsKey, QWidget *) override
    {
        asked.push_back(
            (caption + "|" + filterName + "|" + extension + "|" + proposedName + "|" + settingsKey).toStdString());
        return path;
    }

    // An empty path stands for a cancelled dialog.
    QString path;
    std::vector<std::string> asked;
};

class FramePropertyModelTest : public command_test::CommandHarnessTest
{
protected:
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        return std::make_unique<command_test::FrameStoreProject>();
    }

    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        // Both are installed globally and point at members of this test, so TearDown has to take
        // them out again before the members are destroyed.
        Dialogs::install(&dialogs);
        MessageBoxes::install(&boxes);
        model = std::make_unique<FramePropertyModel>(nullptr);
        // The three followers are the model's only news of the project in these tests; without
        // them a command would change the archive and leave the shown values stale.
        frames = std::make_unique<ArrayFollower>(
            FRAME_STORE_METADATA_ARRAY_ID,
            [this](const Archive::ArrayChangeSignal &change) { model->framesChanged(change); });
        directory = std::make_unique<ObjectFollower>(
            frameStoreDirectoryRef, [this](const Archive::ObjectChangeSignal &c) { model->frameImagesChanged(c); });
        videoMode = std::make_unique<ObjectFollower>(
            videoModeStateRef, [this](const Archive::ObjectChangeSignal &c) { model->videoModeStateChanged(c); });
        record = std::make_unique<SignalRecord>(*model);
    }
    void TearDown() override
    {
        // The record and the followers refer to the model, so they go first. Resetting the model
        // earlier would leave their callbacks with a dangling pointer.
        record.reset();
        videoMode.reset();
        directory.reset();
        frames.reset();
        model.reset();
        MessageBoxes::install(nullptr);
        Dialogs::install(nullptr);
        CommandHarnessTest::TearDown();
    }

    // Values 0 to 15.
    std::string values() const
    {
        // The position in the string is the property id: the fourth entry is the selected frame,
        // the sixth its name and the last its user number.
        std::string result;
        for (int id = 0; id <= 15; ++id)
            result += (id ? " " : "") + text(model->value(id));
        return result;
    }
    // Flags of the ids, in hex.
    std::string flags(std::initializer_list<int> ids) const
    {
        std::string result;
        // Hex without a prefix, so 0x103 reads "103".
        for (int id : ids)
            result += (result.empty() ? "" : " ") + QString::number(uint(model->flags(id)), 16).toStdString();
        return result;
    }
    // The ids of the recorded signals, without their values.
    std::string signalIds()
    {
        std::string ids;
        // Each entry looks like "v15=9" and is cut at the equals sign, giving "v15". Entries are
        // parted by spaces, so this suits recorded values that contain none.
        for (const QString &entry : QString::fromStdString(record->take()).split(' ', Qt::SkipEmptyParts))
            ids += (ids.empty() ? "" : " ") + entry.section('=', 0, 0).toStdString();
        return ids;
    }
    // Choosing a frame changes only the model's own state: it returns true but puts no command on
    // the undo stack, and undo does not bring an earlier choice back.
    bool select(std::optional<FrameId> frame) { return model->setValue(3, QVariant::fromValue(frame)); }

    VarroPlatformDefinition varro;
    CaskoPlatformDefinition casko;
    ScriptedDialogs dialogs;
    ScriptedBoxes boxes;
    std::unique_ptr<FramePropertyModel> model;
    std::unique_ptr<ArrayFollower> frames;
    std::unique_ptr<ObjectFollower> directory;
    std::unique_ptr<ObjectFollower> videoMode;
    std::unique_ptr<SignalRecord> record;
};

// The emit-all order after a frame's own changes: values 1, 3, 4, 5, 6, 7, 15, 8 to 14, then the
// flags of 5, 6, 15, 8 to 14.
const char EmitAll[] = "v1 v3 v4 v5 v6 v7 v15 v8 v9 v10 v11 v12 v13 v14 f5 f6 f15 f8 f9 f10 f11 f12 f13 f14";

TEST_F(FramePropertyModelTest, SelectingAFrameShowsItAndEmitsAll)
{
    // The 2 is the user number, not the frame's id. The first stored frame gets id 0, so after
    // selection value 3 reads 0 and value 15 reads 2.
    const FrameId logo = storeCommittedFrame(2, ImageBytes, [](FrameImageMetadata &m) {
        m.name = QStringLiteral("logo.png");
        m.imageSize = QSize(640, 360);
        m.format = quint32(HdrFormat::Pq);
        m.formatFlag = false;
    });
    model->projectOpened(false, varro);
    // Opening a project announces flags only, as no frame is chosen yet and the values keep their
    // defaults.
    EXPECT_EQ(signalIds(), "f8 f11 f12 f9 f10 f5 f6");
    EXPECT_FALSE(model->action(0)->isEnabled());
    EXPECT_EQ(values(), "false false none none true <QString> -1x-1 true 1 0 true false 1000 3 true 0");

    EXPECT_TRUE(select(logo));
    // The frame's own changes are announced first, some ids more than once, and the full round
    // follows. The order is part of what is checked, so moving an emit in the model breaks this
    // line.
    EXPECT_EQ(signalIds(), std::string("v5 v6 v7 v8 f11 f12 v9 v10 v8 f8 f11 f12 v15 ") + EmitAll);
    EXPECT_EQ(values(), "false false none 0 true logo.png 640x360 false 3 2 false false 1000 3 true 2");
    EXPECT_TRUE(model->action(0)->isEnabled());
    EXPECT_TRUE(model->action(1)->isEnabled());
    EXPECT_EQ(model->action(0)->text(), "Export...");
    EXPECT_EQ(model->action(1)->toolTip(), "Remove the selected frame");
    EXPECT_EQ(model->action(2), nullptr);

    // Selecting none keeps showing the last frame, with the actions off.
    EXPECT_TRUE(select(std::nullopt));
    // The shown values did not change, so only the full round is emitted.
    EXPECT_EQ(signalIds(), EmitAll);
    EXPECT_EQ(text(model->value(5)), "logo.png");
    EXPECT_FALSE(model->action(0)->isEnabled());
    EXPECT_EQ(flags({6}), "1");

    // A frame that is not in the store keeps what was shown.
    EXPECT_TRUE(model->setValue(3, 77));
    // A plain integer is accepted for property 3 as well as an optional frame id. The unknown id
    // 77 becomes the selection although there is nothing to load for it.
    EXPECT_EQ(signalIds(), EmitAll);
    EXPECT_EQ(text(model->value(3)), "77");
    EXPECT_EQ(text(model->value(5)), "logo.png");
}

TEST_F(FramePropertyModelTest, FlagsFollowPlatformAlphaAndFormat)
{
    struct Case
    {
        const char *name;
        bool hasAlpha;
        bool alphaEnabled;
        HdrFormat format;
        const char *value8;
        const char *flags; // ids 8, 9, 10, 11, 12
    };
    // Value 8 joins the alpha switch and the format: 1 with alpha on, 2 with alpha off and SDR, 3
    // with alpha off and PQ. Flags look at the image too. Alpha in use, meaning the image has it
    // and it is on, blocks 8, 11 and 12 (flag 2). An opaque image blocks the alpha switch 10. SDR
    // hides the PQ settings 11 and 12 (flag 1).
    const Case cases[] = {
        {"alpha image, alpha on, PQ", true, true, HdrFormat::Pq, "1", "2 3 3 2 2"},
        {"opaque image, alpha on, PQ", false, true, HdrFormat::Pq, "1", "3 3 2 3 3"},
        {"alpha image, alpha off, SDR", true, false, HdrFormat::Sdr, "2", "3 3 3 1 1"},
        {"opaque image, alpha off, PQ", false, false, HdrFormat::Pq, "3", "3 3 2 3 3"},
    };
    int number = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The user number rises with each case because two frames cannot hold the same one.
        const FrameId frame = storeCommittedFrame(number++, ImageBytes, [&](FrameImageMetadata &m) {
            m.imageFlag = c.hasAlpha;
            m.formatFlag = c.alphaEnabled;
            m.format = quint32(c.format);
        });
        // Every case ends on the platform without these features, so the full one has to be opened
        // again first.
        model->projectOpened(false, varro);
        select(frame);
        EXPECT_EQ(text(model->value(8)), c.value8);
        EXPECT_EQ(flags({8, 9, 10, 11, 12}), c.flags);
        // A platform without HDR, alpha and scaling hides them all.
        model->projectOpened(false, casko);
        EXPECT_EQ(flags({8, 9, 10, 11, 12}), "1 1 1 1 1");
    }

    // Generated names, the variant's hidden picker, the resolution without a selection.
    const FrameId capture = storeCommittedFrame(40, ImageBytes, [](FrameImageMetadata &m) { m.name = quint32(3); });
    // The type held by the name decides the text: a string is shown as it is, a number gives
    // "Capture 3" and an empty alternative gives "Custom Test Pattern".
    const FrameId custom =
        storeCommittedFrame(41, ImageBytes, [](FrameImageMetadata &m) { m.name = std::monostate(); });
    model->projectOpened(true, varro);
    select(capture);
    EXPECT_EQ(text(model->value(5)), "Capture 3");
    // Opened as the variant, the project hides the frame picker, so id 3 has flag 1. A generated
    // name adds 0x100 to the flags of id 5.
    EXPECT_EQ(flags({0, 3, 4, 5, 6, 7}), "3 1 3 103 3 3");
    select(custom);
    EXPECT_EQ(text(model->value(5)), "Custom Test Pattern");
    EXPECT_EQ(flags({5}), "103");
    model->projectOpened(false, varro);
    EXPECT_EQ(flags({3}), "3");
    model->projectClosed();
    // Closing drops the selection: the name loses its extra flag bit and the resolution is hidden.
    EXPECT_EQ(flags({5, 6}), "3 1");
    EXPECT_EQ(text(model->value(3)), "none");
}

TEST_F(FramePropertyModelTest, EditsBuildTheirCommands)
{
    const FrameId frame = storeCommittedFrame(2);
    // A second frame takes user number 3, so that the table can try a number already in use.
    storeCommittedFrame(3);
    model->projectOpened(false, varro);

    // Without a selection nothing is built.
    for (int id : {5, 8, 9, 10, 11, 12, 13, 14, 15})
        EXPECT_FALSE(model->setValue(id, 1)) << id;
    // Property 4 needs a test pattern frame rather than a selected one, and none is set yet.
    EXPECT_FALSE(model->setValue(4, true));
    select(frame);

    struct Case
    {
        int id;
        QVariant value;
        const char *undoText; // null: refused
    };
    // The rows run in order on one project and build on each other. Row one sets the test
    // pattern's frame, without which the rows for id 4 would be refused. The accepted ranges show
    // at their edges: 1 to 4 for the format, 1 to 50 for the user number, and a Max CLL of 0 or
    // 10001 is refused. A value of the wrong type is refused, not converted: 1 is no bool and 5 is
    // no name. Ids 0, 6, 7 and 16 take no edit here.
    const Case cases[] = {
        {2, QVariant::fromValue(std::optional<FrameId>(frame)), "Set Test Pattern"},
        {4, false, "Set Frame Enable Alpha"},
        {4, 1, nullptr},
        {1, true, "Set Test Pattern Enabled"},
        {1, QStringLiteral("yes"), nullptr},
        {5, QStringLiteral("Stage"), "Rename Frame"},
        {5, 5, nullptr},
        {8, QVariant::fromValue(HdrFormat::Pq), "Set Frame Format"},
        {8, 4, "Set Frame Format"},
        {8, 0, nullptr},
        {8, 5, nullptr},
        {9, QVariant::fromValue(Vortan::ScaleMode::Stretch), "Set Frame Scaling Mode"},
        {9, 4, nullptr},
        {10, false, "Set Frame Enable Alpha"},
        {11, true, "Set Frame PQ Override Max CLL"},
        {12, 4000, "Set Frame PQ Max CLL"},
        {12, 0, nullptr},
        {12, 10001, nullptr},
        {13, QVariant::fromValue(Spectrel::RgbTargets::DciP3), "Set Frame Colour Space"},
        {13, 0, "Set Frame Colour Space"},
        {13, 8, nullptr},
        {14, false, "Set Frame To Use Native Colour Space"},
        {15, 1, "Set Frame User Number"},
        {15, 50, "Set Frame User Number"},
        {15, 3, nullptr}, // held by the other frame
        {15, 0, nullptr},
        {15, 51, nullptr},
        {15, FramePropertyModel::NoUserNumber, nullptr},
        {2, QVariant(), "Set Test Pattern"},
        {0, true, nullptr},
        {6, QSize(1, 1), nullptr},
        {7, true, nullptr},
        {16, true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id) + " value " + c.value.toString().toStdString());
        const int before = harness.stack().count();
        EXPECT_EQ(model->setValue(c.id, c.value), c.undoText != nullptr);
        // An accepted edit adds exactly one command and a refused one adds none, so one undo takes
        // back one edit.
        EXPECT_EQ(harness.stack().count(), before + (c.undoText ? 1 : 0));
        if (c.undoText) {
            EXPECT_EQ(harness.stack().undoText().toStdString(), c.undoText);
        }
    }
    // The last accepted row for each id wins: format 4, Max CLL 4000, colour space 0, user number
    // 50. Value 2 is back to none because a late row clears the test pattern's frame.
    EXPECT_EQ(values(), "false true none 0 false Stage -1x-1 false 4 3 false true 4000 0 false 50");
    // Every step undoes: back to the stored frame as it was.
    while (harness.stack().canUndo())
        harness.stack().undo();
    // Value 3 still reads 0, since the selection is not part of the undo history.
    EXPECT_EQ(values(), "false false none 0 true frame -1x-1 false 1 2 true false 1000 3 true 2");
}

TEST_F(FramePropertyModelTest, TestPatternFrameFollowsVideoModeState)
{
    const FrameId frame = storeCommittedFrame(1, ImageBytes, [](FrameImageMetadata &m) { m.formatFlag = false; });
    model->projectOpened(false, varro);
    record->take();
    EXPECT_TRUE(model->setValue(2, frame));
    // Value 4 is the alpha switch of the test pattern's frame, stored as off above, so it changes
    // together with value 2.
    EXPECT_EQ(record->take(), "v2=0 v4=false");
    // Switching the pattern on sets the toggle without a command and emits all.
    EXPECT_TRUE(model->setValue(1, true));
    EXPECT_TRUE(model->testPatternToggle()->isChecked());
    EXPECT_EQ(signalIds(), EmitAll);
    // One command for the frame and one for the switch. Had checking the toggle from the model
    // fired it as well, there would be a third.
    EXPECT_EQ(harness.stack().count(), 2);
    // The toggle builds the command itself.
    model->testPatternToggle()->trigger();
    EXPECT_EQ(harness.stack().count(), 3);
    EXPECT_EQ(text(model->value(1)), "false");

    // Removing the test pattern's frame shows no frame.
    boxes.answers = {};
    // Removal goes by id, so it works although this frame was never selected through property 3.
    model->deleteStoredFrame(frame);
    EXPECT_EQ(text(model->value(2)), "none");
}

TEST_F(FramePropertyModelTest, RemovingAndRenumberingTheSelectedFrame)
{
    const FrameId frame = storeCommittedFrame(5);
    model->projectOpened(false, varro);
    select(frame);
    record->take();

    // The command goes straight to the executor, past the model, which can learn of the new number
    // only through the metadata follower.
    std::unique_ptr<ArchiveCommand> renumber = std::make_unique<SetFrameUserNumber>(frame, 9.0);
    ASSERT_TRUE(harness.executor().executeCommand(renumber));
    // A change to the selected frame announces just the value that differs, without the full
    // round.
    EXPECT_EQ(record->take(), "v15=9");

    // Removed from any source: the selection goes, ids 5 to 15 are cleared and all emitted.
    model->deleteStoredFrame(frame);
    EXPECT_EQ(signalIds(), EmitAll);
    // These are the values of a freshly opened project. Deselecting keeps the last frame on show,
    // whereas removal clears it, since the shown data no longer exists.
    EXPECT_EQ(values(), "false false none none true <QString> -1x-1 true 1 0 true false 1000 3 true 0");
    // A trigger without a selection does nothing.
    model->action(1)->trigger();
    // The two commands are the renumbering and the removal; the trigger without a selection added
    // nothing.
    EXPECT_EQ(harness.stack().count(), 2);
}

TEST_F(FramePropertyModelTest, RemovalAsksWhereTheFrameIsUsed)
{
    const FrameId frame = storeCommittedFrame(1);
    // The frame is given two uses by a direct commit, which leaves the undo stack empty for the
    // counts below.
    commitEdit([&] {
        auto *fallback = Archive::editObject(fallbackFrameRef).as<FallbackFrame>();
        fallback->frame = frame;
        fallback->enabled = true;
        Archive::editObject(projectPropertiesRef).as<ProjectProperties>()->freezeButtonFrame = frame;
    });
    model->projectOpened(false, varro);
    select(frame);
    const auto stored = [&] { return bool(Archive::getObject(FRAME_STORE_METADATA_ARRAY_ID, frame)); };
    // Gives the fallback frame's id and the freeze button's frame, or "-" if the button has none.
    // The frame under test has id 0, so "0 0" means both uses are intact.
    const auto uses = [&] {
        const Archive::ConstObjectPtr fallback = Archive::getObject(fallbackFrameRef);
        const Archive::ConstObjectPtr properties = Archive::getObject(projectPropertiesRef);
        const auto freeze = properties.as<ProjectProperties>()->freezeButtonFrame;
        return std::to_string(fallback.as<FallbackFrame>()->frame) + " " + (freeze ? std::to_string(*freeze) : "-");
    };
    const std::string fallbackQuestion =
        "3 Frame Store: The frame selected as the fallback frame will be removed. Proceed?";
    const std::string freezeQuestion =
        "3 Frame Store: The frame selected for the freeze button will be removed. Proceed?";

    // No to the first question, then Yes and No: the frame and its uses stay.
    for (const auto &script : {std::deque<QMessageBox::StandardButton>{QMessageBox::No},
                               std::deque<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No}}) {
        // Clearing for each script means that the check after the loop sees the second run alone,
        // the one that gets as far as the second question.
        boxes.shown.clear();
        boxes.answers = script;
        model->action(1)->trigger();
        EXPECT_TRUE(stored());
        EXPECT_EQ(uses(), "0 0");
        EXPECT_EQ(harness.stack().count(), 0);
        EXPECT_EQ(boxes.shown.front(), fallbackQuestion);
    }
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{fallbackQuestion, freezeQuestion}));

    boxes.answers = {QMessageBox::Yes, QMessageBox::Yes};
    model->action(1)->trigger();
    EXPECT_FALSE(stored());
    // Removal also clears both uses, so neither is left pointing at a frame that is gone.
    EXPECT_EQ(uses(), "4294967295 -");
    EXPECT_EQ(harness.stack().undoText(), "Remove Frame From Frame Store");
    // The frame and its two uses belong to one command, so a single undo restores all three.
    harness.stack().undo();
    EXPECT_TRUE(stored());
    EXPECT_EQ(uses(), "0 0");
}

TEST_F(FramePropertyModelTest, ExportWritesTheStoredBytes)
{
    // Only the last suffix is dropped from the proposed name, so "stage.logo.png" becomes
    // "stage.logo". The format holds eight bytes, and what follows the zero byte must not reach
    // the extension, which stays "png".
    const FrameId frame = storeCommittedFrame(1, ImageBytes, [](FrameImageMetadata &m) {
        m.name = QStringLiteral("stage.logo.png");
        m.imageFormat = QByteArray("png\0junk", 8);
    });
    // Name and format both carry folder parts, which must not end up in the proposed file name or
    // its extension.
    const FrameId crafted = storeCommittedFrame(2, ImageBytes, [](FrameImageMetadata &m) {
        m.name = QStringLiteral("../../x");
        m.imageFormat = "../x";
    });
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    model->projectOpened(false, varro);
    select(frame);

    dialogs.path = folder.filePath(QStringLiteral("out.png"));
    model->action(0)->trigger();
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"Export frame||png|stage.logo|File/LastFrameExport"}));
    QFile written(dialogs.path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file has to match the stored bytes exactly; the export does not decode and encode the
    // image again.
    EXPECT_EQ(written.readAll(), ImageBytes);
    EXPECT_TRUE(boxes.shown.empty());

    // A crafted format gives way to the format detected in the image; the base name has no folder
    // part.
    dialogs.asked.clear();
    // With an empty path the export ends as cancelled: the dialog is asked, but no message box
    // follows.
    dialogs.path.clear();
    model->exportFrame(crafted);
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"Export frame||png|x|File/LastFrameExport"}));
    EXPECT_TRUE(boxes.shown.empty());

    // Control characters are not offered.
    dialogs.asked.clear();
    const FrameId control = storeCommittedFrame(3, ImageBytes, [](FrameImageMetadata &m) {
        m.name = QStringLiteral("a") + QChar(0) + QStringLiteral("b\n.png");
        m.imageFormat = "png";
    });
    model->exportFrame(control);
    // The zero character and the line break are removed and the suffix is cut, which leaves "ab".
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"Export frame||png|ab|File/LastFrameExport"}));

    // A folder that cannot be written shows the failure and leaves nothing behind.
    dialogs.path = folder.filePath(QStringLiteral("missing/out.png"));
    model->exportFrame(frame);
    // An assert, because the next check reads the first entry, which must exist.
    ASSERT_EQ(boxes.shown.size(), 1u);
    // Only the start of the message is compared, so any detail that follows the path may differ
    // between systems.
    EXPECT_EQ(
        boxes.shown.front().rfind("0 Export frame: The frame could not be written to " + dialogs.path.toStdString(), 0),
        0u)
        << boxes.shown.front();
    EXPECT_FALSE(QFile::exists(dialogs.path));

    // A frame that is gone.
    boxes.shown.clear();
    // No frame has the id 99, so the export reports that the image could not be read.
    model->exportFrame(99);
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{"0 Export frame: The frame's image could not be read."}));
}

} // namespace
} // namespace property_model_test
