/*
 * Tests a list model that mirrors the objects of one archive array, using a project's groups. A
 * committed transaction makes the transponder emit its changes, the fixture passes them to
 * handleArrayChange(), and the model's resulting row signals are written to a journal as short
 * texts. Most tests therefore edit inside an EditTransaction, commit it, and compare both the
 * journal and the rows. A Qt model tester watches the model throughout and aborts on inconsistent
 * signals. The remaining tests cover the row search through proxies, direct appending and removing
 * of rows, and the events that name archive objects.
 */
#include "appengine/object_models/ArchiveObjectModel.h"
#include "commands/ArchiveObjectEvent.h"

#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "zentavo_objects/Group.h"

#include "archive/Archive.h"
#include "archive/ArrayTransponder.h"
#include "archive/EditTransaction.h"

#include <QAbstractItemModelTester>
#include <QSortFilterProxyModel>
#include <QStringListModel>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Archive::ObjectId;

// A list model of the project's groups, following the group array's commits, with every model
// notification in a journal.
class GroupModelTest : public ::testing::Test
{
protected:
    GroupModelTest()
        : groups(GROUP_ARRAY_ID, database.id()), tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
        // `filter` is read at each signal and not when connecting, so a test can set it later.
        // While it is empty, every update is signalled.
        QObject::connect(&groups, &Archive::ArrayTransponder::arrayChanged,
                         [this](const Archive::ArrayChangeSignal &signal) {
                             model.handleArrayChange(*signal.changes, &groupDisplayName, filter);
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex &, int first, int last) {
            journal.push_back("insert " + std::to_string(first) + "-" + std::to_string(last));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex &, int first, int last) {
            journal.push_back("remove " + std::to_string(first) + "-" + std::to_string(last));
        });
        // An empty role list is Qt's way of saying that all roles may have changed, so " roles"
        // appears in the journal only when the model named particular ones. A change of row 1
        // reads "changed 1,0-1,0".
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles) {
                             journal.push_back(
                                 "changed " + std::to_string(topLeft.row()) + "," + std::to_string(topLeft.column()) +
                                 "-" + std::to_string(bottomRight.row()) + "," + std::to_string(bottomRight.column()) +
                                 (roles.isEmpty() ? "" : " roles"));
                         });
    }

    // The rows as "id:name" texts, separated by blanks.
    std::string rows() const
    {
        // Names may contain blanks themselves: an unnamed group with id 4 gives "4:Group 5".
        std::string text;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            if (!text.empty())
                text += ' ';
            text += std::to_string(index.data(ArchiveObjectModel::ObjectIdRole).toUInt()) + ':' +
                index.data().toString().toStdString();
        }
        return text;
    }

    // Like the two helpers after it, this expects an open EditTransaction on the database; the
    // model hears of the edit when that is committed.
    void addGroup(ObjectId id, const char *name)
    {
        auto group = std::make_unique<Group>();
        group->name = QString::fromUtf8(name);
        Archive::addObject(GROUP_ARRAY_ID, id, Archive::ObjectPtr(std::move(group)), database.id());
    }
    void removeGroup(ObjectId id)
    {
        Archive::removeObject(GROUP_ARRAY_ID, Archive::getObject(GROUP_ARRAY_ID, id, database.id()), database.id());
    }
    void renameGroup(ObjectId id, const char *name)
    {
        // Gives the writable object within the transaction, so the new name is set directly on it
        // and no separate store call is needed.
        Archive::ObjectPtr edited = Archive::editObject(GROUP_ARRAY_ID, id, database.id());
        edited.as<Group>()->name = QString::fromUtf8(name);
    }
    // Adds groups "g<id>" for the ids in one transaction.
    void addGroups(std::initializer_list<ObjectId> ids)
    {
        Archive::EditTransaction transaction(database.id());
        for (ObjectId id : ids)
            addGroup(id, ("g" + std::to_string(id)).c_str());
        transaction.commit();
    }

    // The order of these members matters: `groups` is constructed with database.id() and `tester`
    // with the address of `model`. Destruction runs the other way round, so the tester and the
    // transponder go before the model and the database.
    object_test::ProjectTestDatabase database;
    ArchiveObjectModel model;
    Archive::ArrayTransponder groups;
    QAbstractItemModelTester tester;
    ArchiveObjectModel::ChangeFilter filter;
    std::vector<std::string> journal;
};

TEST_F(GroupModelTest, AddsInAscendingIdOrderWithOneInsertPerCommit)
{
    {
        // The block ends the transaction before the checks. Id 9 is added before id 4, yet one
        // commit gives one insertion with the rows in ascending id order.
        Archive::EditTransaction transaction(database.id());
        addGroup(9, "nine");
        addGroup(4, "");
        transaction.commit();
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"insert 0-1"}));
    // An unnamed group shows its display name.
    EXPECT_EQ(rows(), "4:Group 5 9:nine");
    addGroups({1});
    EXPECT_EQ(rows(), "4:Group 5 9:nine 1:g1") << "rows are appended, never re-sorted";
    EXPECT_EQ(journal.back(), "insert 2-2");
    EXPECT_EQ(model.rowOfObject(1), 2);
    EXPECT_EQ(model.rowOfObject(9), 1);
    // -1 is the answer for an id that has no row.
    EXPECT_EQ(model.rowOfObject(5), -1);
}

TEST_F(GroupModelTest, RemovesRunsWithCurrentRowNumbers)
{
    addGroups({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Drops the insertion made by the setup, so the journal holds just the commit under test.
    journal.clear();
    {
        Archive::EditTransaction transaction(database.id());
        removeGroup(2);
        removeGroup(3);
        removeGroup(7);
        transaction.commit();
    }
    // Ids 2 and 3 are neighbours and leave as one run. Id 7 was at row 7, but with those two gone
    // it is at row 5, and that current number is what the signal has to carry.
    EXPECT_EQ(journal, (std::vector<std::string>{"remove 2-3", "remove 5-5"}));
    EXPECT_EQ(rows(), "0:g0 1:g1 4:g4 5:g5 6:g6 8:g8 9:g9");
    // Id 8 started at row 8 and three rows before it were removed, which gives 5. The id lookup
    // must be renumbered along with the rows.
    EXPECT_EQ(model.rowOfObject(8), 5);
}

TEST_F(GroupModelTest, RenamesInPlace)
{
    addGroups({3, 5, 8});
    journal.clear();
    {
        Archive::EditTransaction transaction(database.id());
        renameGroup(5, "five");
        transaction.commit();
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"changed 1,0-1,0"}));
    EXPECT_EQ(rows(), "3:g3 5:five 8:g8");
    // The row holds the new object as well as the new text, so readers of `object` do not see the
    // state before the commit.
    EXPECT_EQ(model.row(1).object.as<Group>()->name, QStringLiteral("five"));
}

TEST_F(GroupModelTest, FilterThatRefusesUpdatesWithoutSignalling)
{
    addGroups({3, 5});
    std::vector<std::string> seen;
    // The filter gets the object before and after the change and decides whether the update is
    // worth a signal. It does not decide whether the row is updated: below, the name is "three"
    // although the journal is empty.
    filter = [&seen](const Archive::ConstObjectPtr &oldObject, const Archive::ConstObjectPtr &newObject) {
        seen.push_back(oldObject.as<Group>()->name.toStdString() + ">" + newObject.as<Group>()->name.toStdString());
        return false;
    };
    journal.clear();
    {
        Archive::EditTransaction transaction(database.id());
        renameGroup(3, "three");
        transaction.commit();
    }
    // One call, for the renamed group; the unchanged group 5 is not offered to the filter.
    EXPECT_EQ(seen, (std::vector<std::string>{"g3>three"}));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(rows(), "3:three 5:g5");
}

TEST_F(GroupModelTest, OneCommitRemovingAddingAndRenaming)
{
    addGroups({1, 2, 3});
    journal.clear();
    {
        Archive::EditTransaction transaction(database.id());
        removeGroup(1);
        addGroup(0, "zero");
        renameGroup(3, "three");
        transaction.commit();
    }
    // The rename is signalled at the row it had before the removal, which runs after it.
    EXPECT_EQ(journal, (std::vector<std::string>{"changed 2,0-2,0", "remove 0-0", "insert 2-2"}));
    // After the removal two rows are left, so the new group lands at row 2. It stays last although
    // its id is the lowest, because ordering by id applies only among the objects added by one
    // commit.
    EXPECT_EQ(rows(), "2:g2 3:three 0:zero");
}

TEST_F(GroupModelTest, RolledBackTransactionChangesNothing)
{
    addGroups({1});
    journal.clear();
    {
        // Goes out of scope without commit(), which rolls the edits back; no change may reach the
        // model.
        Archive::EditTransaction transaction(database.id());
        addGroup(2, "two");
        removeGroup(1);
    }
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(rows(), "1:g1");
}

TEST_F(GroupModelTest, FindsRowsThroughChainedSortProxies)
{
    // One commit, so the model's rows are 2, 4, 7 and id 7 is at row 2.
    addGroups({4, 2, 7});
    // Sorts by name downwards, giving g7, g4, g2, so id 7 moves to row 0. The second proxy sorts
    // this one by id upwards and puts it at row 2 again. The differing rows show whether an index
    // was mapped through both levels.
    QSortFilterProxyModel byName;
    byName.setSourceModel(&model);
    byName.sort(0, Qt::DescendingOrder);
    QSortFilterProxyModel byId;
    byId.setSourceModel(&byName);
    byId.setSortRole(ArchiveObjectModel::ObjectIdRole);
    byId.sort(0, Qt::AscendingOrder);
    QAbstractItemModelTester outerTester(&byId, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // The index returned belongs to the model that was passed in, the outermost proxy here, so it
    // can be used with that model directly.
    const QModelIndex outer = ArchiveObjectModel::findRow(&byId, 7);
    ASSERT_TRUE(outer.isValid());
    EXPECT_EQ(outer.model(), &byId);
    EXPECT_EQ(outer.row(), 2);
    EXPECT_EQ(outer.data().toString(), QStringLiteral("g7"));
    const QModelIndex middle = ArchiveObjectModel::findRow(&byName, 7);
    EXPECT_EQ(middle.model(), &byName);
    EXPECT_EQ(middle.row(), 0);
    EXPECT_EQ(ArchiveObjectModel::findRow(&model, 7).row(), 2);

    EXPECT_FALSE(ArchiveObjectModel::findRow(&byId, 5).isValid());
    EXPECT_FALSE(ArchiveObjectModel::findRow(&model, 5).isValid());
    // Has a row with the text "g7" but is no ArchiveObjectModel, so there are no object ids to
    // search. A null model and a proxy without a source also give an invalid index.
    QStringListModel other({QStringLiteral("g7")});
    EXPECT_FALSE(ArchiveObjectModel::findRow(&other, 0).isValid());
    EXPECT_FALSE(ArchiveObjectModel::findRow(nullptr, 0).isValid());
    QSortFilterProxyModel empty;
    EXPECT_FALSE(ArchiveObjectModel::findRow(&empty, 7).isValid());
}

TEST_F(GroupModelTest, DataHeaderAndRoles)
{
    addGroups({6});
    EXPECT_EQ(model.columnCount(), 1);
    // A list has no children, so a valid parent must report zero rows; otherwise a view could
    // treat the model as an endless tree.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.index(0, 0).data(ArchiveObjectModel::ObjectIdRole), QVariant(6u));
    EXPECT_FALSE(model.index(0, 0).data(Qt::EditRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), ArchiveObjectModel::ObjectIdRole).isValid());
    // An index kept past the removal of its row.
    addGroups({8});
    // A plain QModelIndex is not adjusted when rows go, unlike a persistent one. After the removal
    // it still says row 1 while the model has one row, so data() has to check the range.
    const QModelIndex stale = model.index(1, 0);
    {
        Archive::EditTransaction transaction(database.id());
        removeGroup(8);
        transaction.commit();
    }
    EXPECT_FALSE(model.data(stale, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(stale, ArchiveObjectModel::ObjectIdRole).isValid());
    // There is a title for column 0 and the horizontal direction; the vertical header and further
    // sections yield an invalid value.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal), QVariant(QStringLiteral("Name")));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal).isValid());
    // The id role is added to Qt's default role names, so "display" must still be there.
    EXPECT_EQ(model.roleNames().value(ArchiveObjectModel::ObjectIdRole), QByteArrayLiteral("objectId"));
    EXPECT_EQ(model.roleNames().value(Qt::DisplayRole), QByteArrayLiteral("display"));
}

// Rows appended directly: duplicates of known ids and within the list are left out.
TEST(ArchiveObjectModelTest, AppendSkipsKnownIds)
{
    ArchiveObjectModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Id 1 occurs twice in this list and the first entry, "a", wins. In the next call id 2 is
    // known already, so "b" stays and "d" is dropped. An empty list must be accepted as well.
    model.appendRows({{1, QStringLiteral("a"), {}}, {2, QStringLiteral("b"), {}}, {1, QStringLiteral("c"), {}}});
    model.appendRows({{2, QStringLiteral("d"), {}}});
    model.appendRows({});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("b"));
    // Bits beyond the rows name nothing.
    Bitvector rows(8);
    // The bits are row numbers and not object ids: bit 1 removes the second row, "b" with id 2.
    // Bit 5 lies past the two rows and has no effect.
    rows.set(1);
    rows.set(5);
    model.removeRows(rows);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("a"));
}

TEST(ArchiveObjectEventTest, NamesOneObject)
{
    const ObjectCreatedEvent first(2, 0);
    EXPECT_EQ(first.type(), ObjectCreatedEvent::eventType());
    EXPECT_EQ(first.archiveTypeId, 2);
    // The ids are kept as a bit vector just long enough for the highest one: id 0 needs one bit,
    // id 70 needs 71.
    EXPECT_EQ(first.objectIds.size(), 1u);
    EXPECT_EQ(first.singleSelectedId(), 0u);
    EXPECT_FALSE(first.data.isValid());

    PresetAppliedEvent several(4, 70);
    EXPECT_EQ(several.objectIds.size(), 71u);
    EXPECT_EQ(several.singleSelectedId(), 70u);
    // With bits 3 and 70 both set there is no single object any more, so singleSelectedId() gives
    // the invalid id instead of picking one.
    several.objectIds.set(3);
    EXPECT_EQ(several.singleSelectedId(), Archive::INVALID_OBJECT);

    // The invalid id must not be taken as a bit position; it leaves the set empty, which also
    // means that no single object is named.
    const ObjectRemovedEvent none(10, Archive::INVALID_OBJECT);
    EXPECT_EQ(none.objectIds.size(), 0u);
    EXPECT_EQ(none.singleSelectedId(), Archive::INVALID_OBJECT);

    const std::vector<QEvent::Type> types{ObjectCreatedEvent::eventType(), ObjectRemovedEvent::eventType(),
                                          FixturesRemovedFromGroupEvent::eventType(), PresetRecordedEvent::eventType(),
                                          PresetAppliedEvent::eventType()};
    // Compares each type with those before it, which covers every pair once. Two event classes
    // sharing a number could not be told apart by a receiver that looks at type(), and numbers
    // below QEvent::User belong to Qt.
    for (size_t i = 0; i < types.size(); ++i) {
        EXPECT_GE(types[i], QEvent::User);
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(types[i], types[j]);
    }
    // Asking again must return the number from the first call; a fresh registration per call would
    // make comparisons with type() fail.
    EXPECT_EQ(ObjectCreatedEvent::eventType(), types[0]) << "registered once";
}

} // namespace
