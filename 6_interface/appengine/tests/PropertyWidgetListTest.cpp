#include "appengine/selection/PropertyWidgetList.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/state/StateMachine.h"

#include <QAction>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text(const PropertyWidgetIdList &ids)
{
    std::string result = "[";
    for (PropertyId id : ids)
        result += (result.size() > 1 ? "," : "") + std::to_string(id);
    return result + "]";
}

// The list with spies on both signals; the signals are read as short texts.
class PropertyWidgetListTest : public ::testing::Test
{
protected:
    void open(const PropertyWidgetIdList &ids, const std::vector<PropertyId> &pins = {})
    {
        list.select(ids, 1);
        for (PropertyId id : pins)
            list.setPinned(id, true);
        changed.clear();
        activated.clear();
    }
    std::string changes() const
    {
        std::string result;
        for (const QList<QVariant> &signal : changed) {
            result += (result.empty() ? "" : " ") + text(signal.at(0).value<PropertyWidgetIdList>()) + "->" +
                text(signal.at(1).value<PropertyWidgetIdList>());
        }
        return result;
    }
    std::string activations() const
    {
        std::string result;
        for (const QList<QVariant> &signal : activated)
            result += (result.empty() ? "" : ",") + std::to_string(signal.at(0).toInt());
        return result;
    }

    PropertyWidgetList list{nullptr};
    QSignalSpy changed{&list, &PropertyWidgetList::changed};
    QSignalSpy activated{&list, &PropertyWidgetList::activated};
};

TEST_F(PropertyWidgetListTest, Select)
{
    struct Row
    {
        const char *name;
        PropertyWidgetIdList before;
        std::vector<PropertyId> pins;
        PropertyWidgetIdList ids;
        uint flags;
        const char *after;
        const char *changes;
        const char *activations;
    };
    const Row rows[] = {
        {"replace keeps pins", {21, 2}, {21}, {1, 3, 5}, 5, "[21,1,3,5]", "[21,2]->[21,1,3,5]", ""},
        {"open activates the open one", {1}, {}, {1, 3}, 1, "[1,3]", "[1]->[1,3]", "1"},
        {"toggle with both open closes both", {1, 3}, {}, {1, 3}, 3, "[]", "[1,3]->[]", ""},
        {"toggle with one open opens the other", {1}, {}, {1, 3}, 3, "[1,3]", "[1]->[1,3]", "1"},
        {"empty list with 4 closes the unpinned", {1, 21, 2}, {21}, {}, 4, "[21]", "[1,21,2]->[21]", ""},
        {"close", {1, 2, 3}, {}, {2, 7}, 2, "[1,3]", "[1,2,3]->[1,3]", ""},
        {"mode 0 closes too", {1, 2}, {}, {1}, 0, "[2]", "[1,2]->[2]", ""},
        {"ids 0 are skipped", {}, {}, {0, 6, 0}, 1, "[6]", "[]->[6]", ""},
        {"nothing to do emits nothing", {1}, {}, {1}, 1, "[1]", "", "1"},
        {"replace with the same ids emits nothing", {1, 3}, {}, {1, 3}, 5, "[1,3]", "", ""},
        {"replace in another order emits", {1, 3}, {}, {3, 1}, 5, "[3,1]", "[1,3]->[3,1]", ""},
        {"pinned ids can be closed explicitly", {21}, {21}, {21}, 2, "[]", "[21]->[]", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        list.reset();
        open(row.before, row.pins);
        list.select(row.ids, row.flags);
        EXPECT_EQ(text(list.ids()), row.after);
        EXPECT_EQ(changes(), row.changes);
        EXPECT_EQ(activations(), row.activations);
    }
}

TEST_F(PropertyWidgetListTest, SelectOne)
{
    struct Row
    {
        const char *name;
        PropertyWidgetIdList before;
        std::vector<PropertyId> pins;
        PropertyId id;
        uint flags;
        const char *after;
        const char *changes;
        const char *activations;
    };
    const Row rows[] = {
        {"closed id with flags 2 is added", {1}, {}, 5, 2, "[1,5]", "[1]->[1,5]", ""},
        {"closed id with 4 closes the unpinned first", {1, 21}, {21}, 5, 5, "[21,5]", "[1,21]->[21,5]", ""},
        {"open id with mode 1 is activated", {1, 5}, {}, 5, 5, "[1,5]", "", "5"},
        {"open id with another mode is removed", {1, 5}, {}, 1, 2, "[5]", "[1,5]->[5]", ""},
        {"toggle of an open id removes it", {1, 5}, {}, 5, 3, "[1]", "[1,5]->[1]", ""},
        {"id 0 is nothing", {1}, {}, 0, 5, "[1]", "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        list.reset();
        open(row.before, row.pins);
        list.selectOne(row.id, row.flags);
        EXPECT_EQ(text(list.ids()), row.after);
        EXPECT_EQ(changes(), row.changes);
        EXPECT_EQ(activations(), row.activations);
    }
}

TEST_F(PropertyWidgetListTest, BatchesAndPins)
{
    open({1, 2, 3});
    {
        ScopeLock batch(list);
        list.remove(2);
        list.add(2);
        list.remove(4); // not open: nothing
    }
    EXPECT_EQ(changes(), "[1,2,3]->[1,3,2]") << "re-added at the end";
    changed.clear();
    {
        ScopeLock batch(list);
        list.remove(3);
        list.remove(2);
        list.add(3);
        list.add(2);
    }
    EXPECT_EQ(changes(), "") << "back in the same order";

    list.setPinned(2, true);
    list.setPinned(9, true);
    EXPECT_EQ(changes(), "") << "pinning signals nothing";
    list.closeUnpinned();
    EXPECT_EQ(text(list.ids()), "[2]");
    list.remove(2);
    EXPECT_FALSE(list.isPinned(2)) << "remove unpins";
    list.add(2);
    list.closeUnpinned();
    EXPECT_EQ(text(list.ids()), "[]");
    list.add(9);
    list.reset();
    EXPECT_EQ(text(list.ids()), "[]") << "reset drops the pins too";
    EXPECT_FALSE(list.isPinned(9));
}

TEST(PropertyWidgetListPinnable, Ids)
{
    for (PropertyId id : {22, 24, 6, 32, -1, 0, 1, 5, 29})
        EXPECT_FALSE(PropertyWidgetList::isPinnable(id)) << id;
    for (PropertyId id : {7, 11, 12, 21, 23, 25, 30, 31})
        EXPECT_TRUE(PropertyWidgetList::isPinnable(id)) << id;
}

// "Show Failover Settings" while adding fixtures leaves the mode, keeps pins, opens 25.
TEST(PropertyWidgetListActions, ShowSettingsCancelsTheTask)
{
    UndoStack undoStack(12u);
    StateMachine machine(&undoStack, nullptr);
    machine.processPendingEvents();
    PropertyWidgetList list(&machine);
    list.select({1, 21, 3}, 1);
    list.setPinned(21, true);
    machine.post(StateMachine::addOfflineFixturesEvent);
    machine.processPendingEvents();
    ASSERT_EQ(machine.taskCode(), 1);
    QSignalSpy changed(&list, &PropertyWidgetList::changed);

    PropertyWidgetList::showFailoverSettingsAction->trigger();
    machine.processPendingEvents();
    EXPECT_EQ(machine.taskCode(), 0);
    EXPECT_EQ(text(list.ids()), "[21,25]");
    EXPECT_EQ(changed.count(), 2) << "the close and the open are separate batches";
    EXPECT_EQ(PropertyWidgetList::showFailoverSettingsAction->text().toStdString(), "Show Failover Settings");
    EXPECT_EQ(PropertyWidgetList::showControlSettingsAction->toolTip().toStdString(), "Show Control Settings");
    PropertyWidgetList::showNetworkSettingsAction->trigger();
    EXPECT_EQ(text(list.ids()), "[21,30]");
}

} // namespace
