/*
 * Drives a selection bridge in both directions between a list view and a selection manager, and
 * compares journals of what crossed. A click or key press calls select on the bridge, which hands
 * ids to the manager through selectIndex or through beginCollect, collectIndex and
 * commitCollected. The manager then announces the difference, and the fixture passes that
 * announcement back to the bridge even when the bridge caused it, so an echo shows up as an extra
 * journal entry. The journals grow until forget empties them, so expectations depend on where it
 * was last called.
 */
#include "appengine/selection/SelectionModelBridge.h"
#include "appengine/object_models/ArchiveObjectModel.h"

#include <QListView>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Flags = SelectionManager::SelectionFlags;
// Differs from type 4, the second type the fixture's manager holds, so that a change of a foreign
// type can be tested too.
constexpr IdChangeSet::TypeId Fixtures = 2;

// The letters come in the fixed order C, S, D, however the flags were combined: Clear with Select
// gives "CS", and Select with Deselect, the form of a toggle, gives "SD".
std::string flagText(Flags flags)
{
    std::string text;
    if (flags & SelectionManager::Clear)
        text += 'C';
    if (flags & SelectionManager::Select)
        text += 'S';
    if (flags & SelectionManager::Deselect)
        text += 'D';
    return text;
}

// Neighbouring bits are joined and a single bit has no dash: bits 4, 10 and 11 give "4,10-11". An
// empty set gives "-", which stays visible inside texts such as "4 / -".
std::string runs(const Bitvector &bits)
{
    std::string text;
    bits.forEachRange([&text](uint32_t first, uint32_t last) {
        if (!text.empty())
            text += ',';
        text += std::to_string(first) + (first == last ? "" : "-" + std::to_string(last));
    });
    return text.empty() ? "-" : text;
}

// Both ends are written even for one row, unlike in runs: rows 0, 1 and 7 give "0-1,7-7". The
// ranges keep the order they have in the selection and are not merged here, so the text also shows
// how the selection was built.
std::string ranges(const QItemSelection &selection)
{
    std::string text;
    for (const QItemSelectionRange &range : selection) {
        if (!text.empty())
            text += ',';
        text += std::to_string(range.top()) + "-" + std::to_string(range.bottom());
    }
    return text.empty() ? "-" : text;
}

// The bridge of one archive type over a model with object ids in role 257; everything it forwards
// and every selection applied to it goes to the journal.
class ListBridge : public SelectionModelBridge
{
public:
    ListBridge(QAbstractItemModel *model, SelectionManager &manager) : SelectionModelBridge(model), m_manager(manager)
    { }

    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override
    {
        // Only commands with the Rows flag are journaled. The bridge sets it when it applies a
        // manager change to the view, while the commands of the view and of the tests come without
        // it and leave no "apply" entry.
        if (command & QItemSelectionModel::Rows)
            journal.push_back("apply " + ranges(selection) +
                              ((command & QItemSelectionModel::Select) ? " select" : " deselect"));
        SelectionModelBridge::select(selection, command);
    }
    using SelectionModelBridge::select;

    std::vector<std::string> journal;
    // selectIndex first clears the bridge, as a subclass might while forwarding.
    bool clearWhileForwarding = false;

protected:
    bool acceptsType(IdChangeSet::TypeId typeId) const override { return typeId == Fixtures; }
    QModelIndex indexForId(IdChangeSet::TypeId, Archive::ObjectId objectId) const override
    {
        return ArchiveObjectModel::findRow(model(), objectId);
    }
    void selectIndex(const QModelIndex &index, Flags flags) override
    {
        const uint id = index.data(ArchiveObjectModel::ObjectIdRole).toUInt();
        journal.push_back("index " + std::to_string(id) + " " + flagText(flags));
        // Re-enters the bridge in the middle of its own select call, before the manager has been
        // given the id.
        if (clearWhileForwarding)
            clear();
        m_manager.select(Fixtures, Archive::ObjectId(id), flags);
    }
    // Each collection starts empty; otherwise the ids of an earlier selection would be forwarded
    // again with the new ones.
    void beginCollect() override { m_collected = Bitvector(); }
    bool collectIndex(const QModelIndex &index) override
    {
        const QVariant id = index.data(ArchiveObjectModel::ObjectIdRole);
        // An invalid QVariant converts to 0, so without this check an index that has no id would
        // set bit 0 and be forwarded as object 0.
        if (!id.isValid())
            return false;
        m_collected.set(id.toUInt(), true);
        return true;
    }
    void commitCollected(Flags &flags) override
    {
        journal.push_back("collected " + runs(m_collected) + " " + flagText(flags));
        // Clearing with nothing to select still clears the type.
        if (m_collected.none() && (flags & SelectionManager::Clear))
            m_manager.clear(Fixtures);
        else
            m_manager.select(Fixtures, m_collected, flags);
    }
    void clearManagerSelection() override
    {
        journal.push_back("clear");
        m_manager.clear(Fixtures);
    }
    IdChangeSet managerSelection() const override { return selectionOf(&m_manager, Fixtures); }

private:
    SelectionManager &m_manager;
    Bitvector m_collected;
};

// Rows 0..9 hold the fixture ids 3, 4, 10, 11, 12, 13, 14, 5, 16, 17: ids 3, 4 and 5 lie in rows
// 0, 1 and 7. The list view shows the model through the bridge.
class SelectionModelBridgeTest : public ::testing::Test
{
protected:
    SelectionModelBridgeTest() : manager({{Fixtures, 32}, {4, 32}}), bridge(&model, manager)
    {
        std::vector<ArchiveObjectModel::Row> rows;
        for (Archive::ObjectId id : rowIds)
            rows.push_back({id, QStringLiteral("Fixture %1").arg(id), {}});
        model.appendRows(rows);
        // The change is journaled before it is passed on. Apart from managerSelection, this
        // connection is the only way the bridge learns of the manager's state, including changes
        // the bridge itself has just made.
        QObject::connect(&manager, &SelectionManager::selectionChanged,
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             managerJournal.push_back(runs(deselected.ids(Fixtures)) + " / " +
                                                      runs(selected.ids(Fixtures)));
                             bridge.handleSelectionChange(deselected, selected);
                         });
        view.setModel(&model);
        view.setSelectionModel(&bridge);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.resize(200, 400);
        view.show();
        // Clicks are aimed at positions from visualRect, so the view has to be laid out and on
        // screen before a test starts.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // The rows the view shows selected.
    std::string viewRows() const
    {
        // Setting bits puts the rows in ascending order, so the expected text does not depend on
        // the order in which selectedIndexes lists them.
        Bitvector rows(model.rowCount());
        for (const QModelIndex &index : bridge.selectedIndexes())
            rows.set(size_t(index.row()));
        return runs(rows);
    }
    std::string managerIds() const { return runs(manager.selection(Fixtures)); }

    void click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, view.visualRect(model.index(row, 0)).center());
    }
    // Empties the journals only. The selections of view and manager stay, so a test can prepare a
    // state, forget how it arose and check just the next step.
    void forget()
    {
        bridge.journal.clear();
        managerJournal.clear();
    }

    // Members are built in this order and destroyed in reverse: the bridge finds its model and
    // manager ready, and the view goes before the bridge it uses.
    const std::vector<Archive::ObjectId> rowIds{3, 4, 10, 11, 12, 13, 14, 5, 16, 17};
    ArchiveObjectModel model;
    SelectionManager manager;
    ListBridge bridge;
    QListView view;
    std::vector<std::string> managerJournal;
};

// Row 4 holds id 12. A plain click replaces the selection, so Clear and Select travel together. An
// "apply" entry after "collected" would mean that the manager's announcement was applied to the
// view once more.
TEST_F(SelectionModelBridgeTest, ClickSelectsTheRowInBothWithoutEcho)
{
    click(4);
    EXPECT_EQ(bridge.journal, (std::vector<std::string>{"collected 12 CS"}));
    EXPECT_EQ(managerJournal, (std::vector<std::string>{"- / 12"}));
    EXPECT_EQ(viewRows(), "4");
    EXPECT_EQ(managerIds(), "12");

    forget();
    click(7);
    EXPECT_EQ(bridge.journal, (std::vector<std::string>{"collected 5 CS"}));
    // The replacement is one announcement with both halves, not a clear followed by a select.
    EXPECT_EQ(managerJournal, (std::vector<std::string>{"12 / 5"}));
    EXPECT_EQ(viewRows(), "7");
    EXPECT_EQ(managerIds(), "5");
}

// Row 1 holds id 4 and row 2 id 10. The first Control click adds 10 and leaves 4 alone; the second
// hits a selected row and takes only 4 away.
TEST_F(SelectionModelBridgeTest, ControlClickTogglesInBoth)
{
    click(1);
    forget();
    click(2, Qt::ControlModifier);
    EXPECT_EQ(viewRows(), "1-2");
    EXPECT_EQ(managerIds(), "4,10");
    EXPECT_EQ(managerJournal, (std::vector<std::string>{"- / 10"}));
    click(1, Qt::ControlModifier);
    EXPECT_EQ(viewRows(), "2");
    EXPECT_EQ(managerIds(), "10");
    EXPECT_EQ(managerJournal.back(), "4 / -");
}

TEST_F(SelectionModelBridgeTest, ControlSpaceTogglesTheCurrentRowInBoth)
{
    click(1);
    // Control with Down makes row 2 current without selecting it, so the Space that follows
    // toggles an unselected row.
    QTest::keyClick(&view, Qt::Key_Down, Qt::ControlModifier);
    forget();
    QTest::keyClick(&view, Qt::Key_Space, Qt::ControlModifier);
    // QItemSelectionModel implements the select for one index by calling the virtual select for a
    // selection, so a bridge that forwarded in both would add a "collected" entry here.
    EXPECT_EQ(bridge.journal, (std::vector<std::string>{"index 10 S"})) << "forwarded once, not again by the base";
    EXPECT_EQ(viewRows(), "1-2");
    EXPECT_EQ(managerIds(), "4,10");
    QTest::keyClick(&view, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(viewRows(), "1");
    EXPECT_EQ(managerIds(), "4");
}

// A toggled selection toggles each row's id in the manager, as the view toggles each row.
TEST_F(SelectionModelBridgeTest, ToggledSelectionTogglesEachId)
{
    click(1);
    forget();
    bridge.select(QItemSelection(model.index(1, 0), model.index(2, 0)), QItemSelectionModel::Toggle);
    // Id 4 was selected and 10 was not, so one SD command turns 4 off and 10 on. The rows of a
    // selection can differ in state, which is why the toggle cannot be reduced to a single S or D
    // as for one index.
    EXPECT_EQ(bridge.journal, (std::vector<std::string>{"collected 4,10 SD"}));
    EXPECT_EQ(viewRows(), "2");
    EXPECT_EQ(managerIds(), "10");
}

// The range runs from row 1, clicked before, to row 3: ids 4, 10 and 11. Id 4 was already
// selected, so the manager announces only 10 and 11.
TEST_F(SelectionModelBridgeTest, ShiftClickSelectsARangeOfIds)
{
    click(1);
    forget();
    click(3, Qt::ShiftModifier);
    EXPECT_EQ(viewRows(), "1-3");
    EXPECT_EQ(managerIds(), "4,10-11");
    EXPECT_EQ(managerJournal, (std::vector<std::string>{"- / 10-11"}));
}

// The steps build on each other, so their order matters. A toggle is forwarded as what it means
// for the row at that moment: row 4 is selected, giving D, and row 6 is not, giving S.
TEST_F(SelectionModelBridgeTest, SingleIndexFlags)
{
    struct Step
    {
        int row;
        QItemSelectionModel::SelectionFlags command;
        const char *forwarded;
        const char *view;
        const char *manager;
    };
    const Step steps[] = {
        {4, QItemSelectionModel::ClearAndSelect, "index 12 CS", "4", "12"},
        {5, QItemSelectionModel::Select, "index 13 S", "4-5", "12-13"},
        {4, QItemSelectionModel::Toggle, "index 12 D", "5", "13"},
        {6, QItemSelectionModel::Toggle, "index 14 S", "5-6", "13-14"},
        {5, QItemSelectionModel::Deselect, "index 13 D", "6", "14"},
        {7, QItemSelectionModel::Clear | QItemSelectionModel::Toggle, "index 5 CS", "7", "5"},
    };
    for (const Step &step : steps) {
        forget();
        bridge.select(model.index(step.row, 0), step.command);
        EXPECT_EQ(bridge.journal, (std::vector<std::string>{step.forwarded})) << step.forwarded;
        EXPECT_EQ(viewRows(), step.view) << step.forwarded;
        EXPECT_EQ(managerIds(), step.manager) << step.forwarded;
    }
    forget();
    bridge.select(model.index(2, 0), QItemSelectionModel::NoUpdate);
    EXPECT_TRUE(bridge.journal.empty());
}

// Ids 3, 4 and 5 are neighbours but their rows 0, 1 and 7 are not, so the change arrives as one
// select call with two ranges, not as one call for each range or id.
TEST_F(SelectionModelBridgeTest, ManagerChangeReachesTheViewAsOneSelectionPerParent)
{
    Bitvector ids(32);
    ids.set(3);
    ids.set(4);
    ids.set(5);
    manager.select(Fixtures, ids, SelectionManager::Select);
    EXPECT_EQ(bridge.journal, (std::vector<std::string>{"apply 0-1,7-7 select"}));
    EXPECT_EQ(viewRows(), "0-1,7");

    forget();
    manager.select(Fixtures, 10u, SelectionManager::Clear | SelectionManager::Select);
    // Replacing 3 to 5 by 10 reaches the view as two calls, the deselection first.
    EXPECT_EQ(bridge.journal, (std::vector<std::string>{"apply 0-1,7-7 deselect", "apply 2-2 select"}));
    EXPECT_EQ(viewRows(), "2");
    EXPECT_EQ(managerJournal.size(), 1u) << "the bridge echoed the change";

    // Ids without a row and other types change nothing in the view.
    forget();
    manager.select(Fixtures, 30u, SelectionManager::Select);
    manager.select(4, 3u, SelectionManager::Select);
    EXPECT_EQ(viewRows(), "2");
    EXPECT_TRUE(bridge.journal.empty());
}

TEST_F(SelectionModelBridgeTest, ClearReachesTheManager)
{
    click(2);
    forget();
    bridge.clear();
    EXPECT_EQ(bridge.journal, (std::vector<std::string>{"clear"}));
    EXPECT_EQ(managerJournal, (std::vector<std::string>{"10 / -"}));
    EXPECT_EQ(viewRows(), "-");
    EXPECT_EQ(managerIds(), "-");
}

// A model reset (a language change resets a list so that the view fetches its texts again, a
// reload) is no choice of the user's: the manager keeps its selection and the view shows it again
// on the rows the model has after the reset.
TEST_F(SelectionModelBridgeTest, AModelResetKeepsTheManagersSelectionAndShowsItAgain)
{
    click(2);
    click(7, Qt::ControlModifier);
    ASSERT_EQ(managerIds(), "5,10");
    forget();
    std::vector<ArchiveObjectModel::Row> rows;
    for (Archive::ObjectId id : rowIds)
        rows.push_back({id, QStringLiteral("Fixture %1").arg(id), {}});
    model.reloadRows(rows);
    EXPECT_EQ(managerIds(), "5,10");
    EXPECT_TRUE(managerJournal.empty()) << "the manager announced a change";
    EXPECT_EQ(viewRows(), "2,7");

    // After a reset without some of the rows, the view shows the selected ids it still has.
    model.clearRows();
    // Losing all rows empties the view's selection, but this is not forwarded as a clear; the
    // manager still has what is needed to restore it.
    EXPECT_EQ(managerIds(), "5,10");
    EXPECT_EQ(viewRows(), "-");
    rows.erase(rows.begin() + 2); // id 10
    model.reloadRows(rows);
    EXPECT_EQ(managerIds(), "5,10");
    // With id 10 gone, the rows behind it moved up by one and id 5 is now in row 6. Remembered row
    // numbers would select row 7, which now holds id 16.
    EXPECT_EQ(viewRows(), "6");
}

// Row 2 holds id 10 and row 5 id 13. The nested clear removes row 2 from the view, yet no "clear"
// is journaled and the manager keeps 10 while gaining 13.
TEST_F(SelectionModelBridgeTest, ClearWhileForwardingClearsOnlyTheView)
{
    click(2);
    bridge.clearWhileForwarding = true;
    forget();
    bridge.select(model.index(5, 0), QItemSelectionModel::Select);
    EXPECT_EQ(bridge.journal, (std::vector<std::string>{"index 13 S"})) << "the manager was cleared";
    EXPECT_EQ(managerIds(), "10,13");
    EXPECT_EQ(viewRows(), "5");
}

// A selection whose indexes lie under two parents is refused: the view selects nothing.
TEST(SelectionModelBridgeTreeTest, SelectionUnderTwoParentsLeavesAnEmptySelection)
{
    // This manager is not connected to the bridge, so nothing but the select call below can change
    // what the bridge has selected.
    SelectionManager manager({{Fixtures, 32}});
    QStandardItemModel tree;
    for (uint id : {1u, 2u}) {
        auto *item = new QStandardItem(QStringLiteral("top %1").arg(id));
        item->setData(id, ArchiveObjectModel::ObjectIdRole);
        tree.appendRow(item);
    }
    auto *child = new QStandardItem(QStringLiteral("child"));
    child->setData(7u, ArchiveObjectModel::ObjectIdRole);
    tree.item(0)->appendRow(child);
    ListBridge bridge(&tree, manager);

    QItemSelection selection;
    selection.select(tree.index(1, 0), tree.index(1, 0));
    selection.select(child->index(), child->index());
    bridge.select(selection, QItemSelectionModel::Select);
    // Id 2 from the first range still goes to the manager, the child's id 7 does not, and the
    // bridge itself selects neither.
    EXPECT_EQ(bridge.journal, (std::vector<std::string>{"collected 2 S"}));
    EXPECT_TRUE(bridge.selectedIndexes().isEmpty());
}

} // namespace
