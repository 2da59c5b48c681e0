/*
 * Cases for the list of frame user numbers, where row r stands for number r + 1. Frames go into
 * the store through commands or committed edits, the model takes its numbers from the directory on
 * projectOpened() and again on frameImagesChanged(), and inUse() flattens the rows into one string
 * to compare. Which numbers are taken is held in the model, while the tool tip's frame name is
 * read from the current database at request time. That split explains why a rename needs no signal
 * and why rows can still be asked for with no database current.
 */
#include "models/FrameUserNumberModel.h"

#include "command_helpers/FrameStoreDirectory.h"
#include "commands/FrameMetadataCommands.h"
#include "commands/tests/CommandHarness.h"
#include "commands/tests/FrameStoreProject.h"

#include "archive/Archive.h"
#include "archive/ObjectTransponder.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using command_test::commitEdit;
using command_test::storeCommittedFrame;

class FrameUserNumberModelTest : public command_test::CommandHarnessTest
{
protected:
    // Puts the cases on a FrameStoreProject, since they need a frame directory to fill; the caller
    // owns the returned project.
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        return std::make_unique<command_test::FrameStoreProject>();
    }

    // The numbers in use as "<number>:<tool tip>" joined by spaces, after checking every row's
    // label and that free numbers have no tool tip.
    static std::string inUse(const QAbstractItemModel &model)
    {
        std::string result;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            EXPECT_EQ(index.data().toString().toStdString(), std::to_string(row + 1));
            const std::string tip = index.data(Qt::ToolTipRole).toString().toStdString();
            EXPECT_EQ(index.data(Qt::StatusTipRole).toString().toStdString(), tip);
            // A number can be listed in the directory and still count as free, so the role decides
            // and the tool tip is checked against it.
            if (!index.data(ItemModels::FrameUserNumberModel::InUseRole).toBool()) {
                EXPECT_EQ(tip, "") << row;
                continue;
            }
            result += (result.empty() ? "" : " ") + std::to_string(row + 1) + ":" + tip;
        }
        return result;
    }
};

TEST_F(FrameUserNumberModelTest, RowsFollowTheDirectory)
{
    ItemModels::FrameUserNumberModel model(nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    EXPECT_EQ(model.rowCount(), 0);
    // On an empty model index(0, 0) is an invalid index, so this also checks that data() copes
    // with one.
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid());

    const Archive::ObjectId first = storeCommittedFrame(1);
    storeCommittedFrame(50, QByteArray(8, 'y'), [](FrameImageMetadata &m) { m.name = quint32(7); });
    model.projectOpened();
    EXPECT_EQ(model.rowCount(), 50);
    // The second frame's name was stored as the number 7, not as text, and is shown as "Capture
    // 7"; the first keeps the name it was stored with.
    EXPECT_EQ(inUse(model), "1:Number in use by frame \"frame\" 50:Number in use by frame \"Capture 7\"");
    EXPECT_FALSE(model.index(0, 0).data(Qt::DecorationRole).isValid());
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);

    // A rename changes no number: no signal, but the next request reads the new name.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    std::unique_ptr<ArchiveCommand> rename = std::make_unique<SetFrameNameCommand>(first, QStringLiteral("Logo"));
    ASSERT_TRUE(harness.executor().executeCommand(rename));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inUse(model), "1:Number in use by frame \"Logo\" 50:Number in use by frame \"Capture 7\"");

    // Every directory change resets the model from the changed object.
    Archive::ObjectTransponder directory(frameStoreDirectoryRef.arrayId, frameStoreDirectoryRef.objectId);
    // The lambda has no receiver object, so the connection lasts as long as its sender. The
    // transponder is declared after the model and therefore destroyed first, which keeps the
    // captured reference valid.
    QObject::connect(&directory, &Archive::ObjectTransponder::objectChanged,
                     [&](const Archive::ObjectChangeSignal &change) { model.frameImagesChanged(change); });
    std::unique_ptr<ArchiveCommand> renumber = std::make_unique<SetFrameUserNumber>(first, 12.0);
    ASSERT_TRUE(harness.executor().executeCommand(renumber));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inUse(model), "12:Number in use by frame \"Logo\" 50:Number in use by frame \"Capture 7\"");
    // Undo writes the directory again and so arrives by the same signal. Only the renumbering is
    // taken back: the frame returns to number 1 but keeps the name "Logo".
    harness.stack().undo();
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(inUse(model), "1:Number in use by frame \"Logo\" 50:Number in use by frame \"Capture 7\"");

    // A change that is not a directory frees every number; the rows stay.
    model.frameImagesChanged(Archive::ObjectChangeSignal());
    EXPECT_EQ(model.rowCount(), 50);
    EXPECT_EQ(inUse(model), "");
}

TEST_F(FrameUserNumberModelTest, AnEntryWithoutMetadataIsNotInUse)
{
    storeCommittedFrame(3);
    // Number 4 names a frame id whose metadata is not in the store.
    commitEdit([] {
        Archive::ObjectPtr holder;
        editedFrameStoreDirectory(holder).enter(4, 77);
    });
    ItemModels::FrameUserNumberModel model(nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.projectOpened();
    // Number 4 has a directory entry but no metadata, so it is reported free; inUse() also checks
    // that its tool tip is empty.
    EXPECT_EQ(inUse(model), "3:Number in use by frame \"frame\"");
}

TEST_F(FrameUserNumberModelTest, RowsOutliveTheProjectWithoutReadingIt)
{
    storeCommittedFrame(2);
    ItemModels::FrameUserNumberModel model(nullptr);
    model.projectOpened();
    // The only frame has number 2, yet there are 50 rows, so the row count is not simply the
    // highest number in use.
    ASSERT_EQ(model.rowCount(), 50);
    // Without a database the tool tip is empty rather than an exception out of data().
    {
        // The id must be put back before the fixture is torn down. The checks in between are
        // EXPECT rather than ASSERT, because an ASSERT that failed would return early and skip the
        // restore.
        const auto keep = Archive::currentDatabaseId();
        Archive::setCurrentDatabaseId(Archive::INVALID_ID);
        EXPECT_TRUE(model.index(1, 0).data(ItemModels::FrameUserNumberModel::InUseRole).toBool());
        EXPECT_EQ(model.index(1, 0).data(Qt::ToolTipRole).toString(), QString());
        Archive::setCurrentDatabaseId(keep);
    }
    // Rows count from 0 and numbers from 1: 17 becomes row 16 and comes back as 17.
    EXPECT_EQ(rowToFrameUserNumber(frameUserNumberToRow(17)), 17);
    EXPECT_EQ(frameUserNumberToRow(1), 0);
}

} // namespace
