// The fixture error table: header and decoration, the roles of a row, resets only when the table
// or the new content is empty, the merge of a changed FixtureErrors object into insertions,
// removals and batched dataChanged, and reload from the project database.

#include "models/FixtureErrorModel.h"

#include "zentavo_objects/FixtureErrors.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QIcon>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ErrorModels::FixtureErrorModel;
using Key = FixtureErrors::Key;
using Type = FixtureErrorType;

// An initializer_list does not convert to one with another element type, so the pairs carry the
// const Key that the Entries constructor is given here. This lets the tests write a table as a
// braced list.
FixtureErrorModel::Entries entriesOf(std::initializer_list<std::pair<const Key, QVariant>> list)
{
    return FixtureErrorModel::Entries(list);
}

// The change signal of a FixtureErrors object with these entries; an empty handle when null.
Archive::ObjectChangeSignal changeTo(const FixtureErrorModel::Entries *entries)
{
    // A null pointer and a pointer to empty entries are two different cases: the first leaves this
    // handle empty, as for a removed object, the second sends an object that has no errors in it.
    Archive::ConstObjectPtr object;
    if (entries) {
        auto errors = std::make_unique<FixtureErrors>();
        errors->entries = *entries;
        object = Archive::ConstObjectPtr(std::move(errors));
    }
    // The signal is built by hand and handed straight to the slot, so the merge tests need no
    // database.
    return Archive::ObjectChangeSignal(1, MISC_STATE_ARRAY_ID, fixtureErrorsRef.objectId, object, {});
}

class FixtureErrorModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tester stays attached while a test runs and checks the model at each signal. In
        // Fatal mode an inconsistent row count or signal pair aborts the test program instead of
        // being noted and passed over.
        tester =
            std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // "fixture/type=value" per row, in row order.
    std::string rows() const
    {
        // Types appear as their enum numbers: CalvioUnsupportedPanel prints as 1 and
        // RedundancyCabling as 2, so Key{5, RedundancyCabling} with the value "b" reads "5/2=b".
        std::string text;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            if (!text.empty())
                text += ' ';
            // Fixture and type are read through roles of column 0, the value through the display
            // text of column 1, so one comparison of rows() covers both columns.
            text += std::to_string(model.data(index, AbstractErrorModel::ObjectIdRole).toUInt()) + '/' +
                std::to_string(int(model.data(index, AbstractErrorModel::ErrorCodeRole).value<Type>())) + '=' +
                model.data(model.index(row, 1)).toString().toStdString();
        }
        return text;
    }

    // Declared before the tester, because members are destroyed in reverse order and the tester
    // has to go first.
    FixtureErrorModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(FixtureErrorModelTest, HeaderAndDecoration)
{
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Alerts"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    // A section past the two columns, the vertical header and a role other than display all have
    // to give an invalid variant.
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // Rows come out by fixture and then by type, so these keys become rows 0, 1 and 2 in the order
    // written. The last one is cast from 9 to get a kind for which the model has no text.
    model.setErrors(entriesOf({{Key{3, Type::Unspecified}, QVariant()},
                               {Key{4, Type::CalvioUnsupportedPanel}, 2},
                               {Key{4, FixtureErrorType(9)}, QVariant()}}));
    ASSERT_EQ(model.rowCount(), 3);
    // With a valid index as parent both counts are 0: a table has no children, and a view that
    // asked would otherwise find nested rows.
    EXPECT_EQ(model.columnCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);

    // None and unknown kinds: no icon, a transparent colour; no text for the unknown kind.
    for (int row : {0, 2}) {
        const QVariant decoration = model.data(model.index(row, 0), Qt::DecorationRole);
        // The stored type is checked before the value, because value<QColor>() can also convert
        // from other types such as a string.
        ASSERT_EQ(decoration.userType(), QMetaType::QColor) << row;
        EXPECT_EQ(decoration.value<QColor>(), QColor(Qt::transparent)) << row;
        EXPECT_EQ(model.data(model.index(row, 0), AbstractErrorModel::SeverityRole).value<SeverityLevel>(),
                  SeverityLevel::None);
    }
    // Both rows have severity None, but their texts differ: Unspecified has a message of its own,
    // the kind 9 an empty string.
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("An unknown fixture error has occurred"));
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), QString());

    const QVariant icon = model.data(model.index(1, 0), Qt::DecorationRole);
    ASSERT_EQ(icon.userType(), QMetaType::QIcon);
    EXPECT_FALSE(icon.value<QIcon>().isNull());
    // The icon belongs to column 0 alone. A role the model does not serve and an invalid index
    // both give an invalid variant.
    EXPECT_FALSE(model.data(model.index(1, 1), Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), AbstractErrorModel::SeverityRole).isValid());
}

TEST_F(FixtureErrorModelTest, RolesOfARow)
{
    // The value is a string here and an integer in other tests; the entry holds a QVariant, so
    // both have to pass through the model.
    model.setErrors(entriesOf({{Key{7, Type::RedundancyCabling}, QStringLiteral("Output 3")}}));
    const QModelIndex index = model.index(0, 0);
    // toUInt() would accept a signed number or a numeric string as well, so the type of the
    // variant is pinned separately.
    EXPECT_EQ(model.data(index, AbstractErrorModel::ObjectIdRole).userType(), QMetaType::UInt);
    EXPECT_EQ(model.data(index, AbstractErrorModel::ObjectIdRole).toUInt(), 7u);
    EXPECT_EQ(model.data(index, AbstractErrorModel::ErrorCodeRole).value<Type>(), Type::RedundancyCabling);
    EXPECT_EQ(model.data(index, AbstractErrorModel::SeverityRole).value<SeverityLevel>(), SeverityLevel::Error);
    EXPECT_EQ(model.data(index, AbstractErrorModel::ErrorValueRole).toString(), QStringLiteral("Output 3"));
    EXPECT_EQ(model.data(index).toString(), QStringLiteral("Incorrect redundancy cabling"));
    // Column 1 shows as text the same value that ErrorValueRole returns from column 0.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Output 3"));
}

TEST_F(FixtureErrorModelTest, ResetsOnlyWhenTheTableOrTheNewContentIsEmpty)
{
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    const FixtureErrorModel::Entries none;
    const FixtureErrorModel::Entries some = entriesOf({{Key{1, Type::CalvioUnsupportedPanel}, 1}});

    // Empty content on an empty table changes nothing, so neither this call nor clear() may reset.
    model.onFixtureErrorsChanged(changeTo(&none));
    model.clear();
    EXPECT_EQ(resets.count(), 0);

    // The first rows arrive as a reset and not as an insertion, although by content they are one.
    model.onFixtureErrorsChanged(changeTo(&some));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(rows(), "1/1=1");

    model.onFixtureErrorsChanged(changeTo(&none));
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(rows(), "");

    // A removed object empties a table with rows and leaves an empty one alone.
    model.setErrors(some);
    model.onFixtureErrorsChanged(changeTo(nullptr));
    // setErrors on the emptied table made the third reset and the removed object the fourth. The
    // second removal below finds no rows and adds none.
    EXPECT_EQ(resets.count(), 4);
    model.onFixtureErrorsChanged(changeTo(nullptr));
    EXPECT_EQ(resets.count(), 4);
}

TEST_F(FixtureErrorModelTest, MergesAChangeIntoInsertionsRemovalsAndBatchedChanges)
{
    model.setErrors(entriesOf({{Key{1, Type::CalvioUnsupportedPanel}, 1},
                               {Key{2, Type::CalvioUnsupportedPanel}, 1},
                               {Key{5, Type::RedundancyCabling}, QStringLiteral("a")}}));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // Against the rows 1, 2 and 5 this drops 1, keeps 2 as it was, adds 3 and gives 5 a new value,
    // so one change produces one signal of each kind.
    const FixtureErrorModel::Entries next = entriesOf({{Key{2, Type::CalvioUnsupportedPanel}, 1},
                                                       {Key{3, Type::CalvioUnsupportedPanel}, 1},
                                                       {Key{5, Type::RedundancyCabling}, QStringLiteral("b")}});
    model.onFixtureErrorsChanged(changeTo(&next));

    EXPECT_EQ(rows(), "2/1=1 3/1=1 5/2=b");
    EXPECT_EQ(resets.count(), 0);
    // Row numbers are those of the table at the time of the signal. Removing fixture 1 at row 0
    // leaves 2 and 5; fixture 3 then goes in at row 1; fixture 5 has by then moved to row 2, where
    // its change is reported. Another order of the steps would give other numbers.
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(removed[0][2].toInt(), 0);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 1);
    ASSERT_EQ(changed.count(), 1);
    const QModelIndex topLeft = changed[0][0].value<QModelIndex>();
    const QModelIndex bottomRight = changed[0][1].value<QModelIndex>();
    EXPECT_EQ(topLeft.row(), 2);
    EXPECT_EQ(bottomRight.row(), 2);
    EXPECT_EQ(topLeft.column(), 0);
    EXPECT_EQ(bottomRight.column(), 1);
    // The signal spans both columns but names just the two roles through which a value shows.
    EXPECT_EQ(changed[0][2].value<QVector<int>>(), (QVector<int>{AbstractErrorModel::ErrorValueRole, Qt::DisplayRole}));
}

TEST_F(FixtureErrorModelTest, MergeCases)
{
    struct Case
    {
        const char *name;
        FixtureErrorModel::Entries before;
        FixtureErrorModel::Entries after;
        const char *rows;
        // "r:first-last" per signal in order; "c:first-last" for dataChanged.
        const char *emitted;
    };
    // k4 and k4b share fixture 4 and differ in type, so a row is identified by the pair and not by
    // the fixture alone.
    const Key k1{1, Type::CalvioUnsupportedPanel}, k2{2, Type::CalvioUnsupportedPanel},
        k3{3, Type::CalvioUnsupportedPanel}, k4{4, Type::CalvioUnsupportedPanel}, k4b{4, Type::RedundancyCabling};
    // In "two runs of changes" rows 0 and 1 change, row 2 stays and rows 3 and 4 change, which
    // gives two dataChanged ranges instead of four signals or one that covers row 2. In
    // "everything replaced" no key survives, yet the old rows are removed and the new ones
    // inserted without a reset, because neither side is empty.
    const Case cases[] = {
        {"identical", entriesOf({{k1, 1}, {k2, 2}}), entriesOf({{k1, 1}, {k2, 2}}), "1/1=1 2/1=2", ""},
        {"tail removed", entriesOf({{k1, 1}, {k2, 2}, {k3, 3}}), entriesOf({{k1, 1}}), "1/1=1", "r:1-2"},
        {"tail added", entriesOf({{k1, 1}}), entriesOf({{k1, 1}, {k2, 2}, {k3, 3}}), "1/1=1 2/1=2 3/1=3", "i:1-2"},
        {"head run inserted", entriesOf({{k3, 3}}), entriesOf({{k1, 1}, {k2, 2}, {k3, 3}}), "1/1=1 2/1=2 3/1=3",
         "i:0-1"},
        {"everything replaced", entriesOf({{k1, 1}, {k2, 2}}), entriesOf({{k3, 3}, {k4, 4}}), "3/1=3 4/1=4",
         "r:0-1 i:0-1"},
        {"two runs of changes", entriesOf({{k1, 1}, {k2, 2}, {k3, 3}, {k4, 4}, {k4b, 5}}),
         entriesOf({{k1, 9}, {k2, 9}, {k3, 3}, {k4, 9}, {k4b, 9}}), "1/1=9 2/1=9 3/1=3 4/1=9 4/2=9", "c:0-1 c:3-4"},
        {"second kind of one fixture", entriesOf({{k4, 4}}), entriesOf({{k4, 4}, {k4b, 5}}), "4/1=4 4/2=5", "i:1-1"},
    };
    // One model serves all cases. setErrors sets the starting rows before the recorders are
    // connected, so its own signals stay out of the record.
    for (const Case &c : cases) {
        model.setErrors(c.before);
        std::string emitted;
        auto add = [&](char kind, int first, int last) {
            if (!emitted.empty())
                emitted += ' ';
            // The kind is made a string first; adding two chars would give an integer.
            emitted += std::string(1, kind) + ':' + std::to_string(first) + '-' + std::to_string(last);
        };
        // The handles are kept for the disconnects below. The lambdas refer to locals of this
        // pass, so a connection left in place would write to dead variables at the next setErrors.
        const auto removed = QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                                              [&](const QModelIndex &, int first, int last) { add('r', first, last); });
        const auto inserted =
            QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                             [&](const QModelIndex &, int first, int last) { add('i', first, last); });
        const auto changed = QObject::connect(&model, &QAbstractItemModel::dataChanged,
                                              [&](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                                                  add('c', topLeft.row(), bottomRight.row());
                                              });
        // No expected text contains "reset", so a reset in any case fails the comparison.
        const auto reset = QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { emitted += " reset"; });
        model.onFixtureErrorsChanged(changeTo(&c.after));
        QObject::disconnect(removed);
        QObject::disconnect(inserted);
        QObject::disconnect(changed);
        QObject::disconnect(reset);
        EXPECT_EQ(rows(), c.rows) << c.name;
        EXPECT_EQ(emitted, c.emitted) << c.name;
        // rows() compares texts, in which the number 1 and the string "1" look alike; the entries
        // compare the stored values too.
        EXPECT_EQ(model.entries(), c.after) << c.name;
    }
}

TEST_F(FixtureErrorModelTest, FollowsTheProjectDatabase)
{
    ZentavoObjects::registerTypes();
    Archive::DatabaseSettings settings;
    settings.name = QStringLiteral("fixture-error-model");
    settings.streamVersion = ProjectStreamVersion;
    // The misc-state array is the one that holds the FixtureErrors object, so it is enough here.
    // The EndOfTable row closes the list of definitions.
    const Archive::DatabaseId databaseId =
        Archive::createDatabase(settings,
                                {{MISC_STATE_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("misc_state"), 32},
                                 {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
    // projectOpened() and addObject() take no database, so the new one has to be made current
    // before them.
    Archive::setCurrentDatabaseId(databaseId);

    // No FixtureErrors object yet: reload leaves the rows as they are.
    model.setErrors(entriesOf({{Key{9, Type::CalvioUnsupportedPanel}, 1}}));
    model.projectOpened();
    EXPECT_EQ(rows(), "9/1=1");

    {
        // The object is committed before projectOpened() is called again, and is filed under the
        // id in fixtureErrorsRef, where the model finds it.
        Archive::EditTransaction transaction;
        auto errors = std::make_unique<FixtureErrors>();
        errors->set(Key{2, Type::RedundancyCabling}, QStringLiteral("x"));
        Archive::ObjectId id = fixtureErrorsRef.objectId;
        Archive::addObject(MISC_STATE_ARRAY_ID, id, Archive::ObjectPtr(std::move(errors)));
        transaction.commit();
    }
    model.projectOpened();
    EXPECT_EQ(rows(), "2/2=x");
    // Closing empties the rows although the object is still in the database, which is destroyed
    // afterwards.
    model.projectClosed();
    EXPECT_EQ(rows(), "");
    Archive::destroyDatabase(databaseId);
}

} // namespace
