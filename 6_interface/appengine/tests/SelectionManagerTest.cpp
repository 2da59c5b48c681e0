/*
 * Runs selection steps on a manager and compares what it announces, in order, with expected text.
 * A subclass writes its hooks and the change signal into one journal, and small formatters turn id
 * sets into short strings, so a table row can state a whole scenario. The table covers flags,
 * batches, capacity limits and unknown types. Separate tests cover log warnings, queries, a
 * receiver that changes the selection during an emission, and the order in which a change set is
 * visited.
 */
#include "appengine/selection/SelectionManager.h"

#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Flags = SelectionManager::SelectionFlags;
constexpr Flags Select = SelectionManager::Select;
constexpr Flags Deselect = SelectionManager::Deselect;
constexpr Flags Clear = SelectionManager::Clear;
// Both bits together flip each id of a bitset, but the one-id form of select() leaves a selected
// id selected.
constexpr Flags Toggle = Select | Deselect;

// "type:ids" per entry, ids as runs ("1:2-3,7 4:0"); "-" for an empty set.
std::string describe(const IdChangeSet &set)
{
    std::string text;
    for (const auto &[typeId, bits] : set.types()) {
        if (!text.empty())
            text += ' ';
        // An entry without bits still prints its type and colon, so "-" means that the set has no
        // entry at all.
        text += std::to_string(typeId) + ':';
        // Kept apart from text so that the comma test sees the runs of this type only.
        std::string runs;
        bits.forEachRange([&runs](uint32_t first, uint32_t last) {
            if (!runs.empty())
                runs += ',';
            runs += std::to_string(first);
            if (last != first)
                runs += '-' + std::to_string(last);
        });
        text += runs;
    }
    return text.empty() ? "-" : text;
}

// Borrows the other overload by filing the bits under type 0, which is why expected selections
// read "0:5". The any() test keeps an empty bitset from becoming an entry, so it prints as "-" and
// not as "0:".
std::string describe(const Bitvector &bits)
{
    IdChangeSet set;
    if (bits.any())
        set.ids(0) = bits;
    return describe(set);
}

// Starts at size 0 by default and relies on set() growing the vector. The sets given to the
// manager therefore need not have the size of its own bitsets.
Bitvector bitsOf(std::initializer_list<uint32_t> ids, size_t size = 0)
{
    Bitvector bits(size);
    for (uint32_t id : ids)
        bits.set(id, true);
    return bits;
}

// Two registered types: 1 with capacity 10 and 2 with capacity 4. Every hook and emission goes to
// the journal as a short text.
class JournalManager : public SelectionManager
{
public:
    JournalManager() : SelectionManager({{1, 10}, {2, 4}})
    {
        // Connected during construction, so this receiver runs before those a test connects later.
        connect(this, &SelectionManager::selectionChanged,
                [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                    journal.push_back("changed " + describe(deselected) + " / " + describe(selected));
                    // Called after the journal entry is written, so a change made inside onChanged
                    // is journalled behind the one that caused it. The test is needed because
                    // calling an empty std::function throws.
                    if (onChanged)
                        onChanged();
                });
    }

    std::vector<std::string> journal;
    std::function<void()> onChanged;

protected:
    // Expected just once around the outermost lock() and unlock(); a select() outside a lock
    // journals neither begin nor end.
    void beginBatch() override { journal.push_back("begin"); }
    void endBatch() override { journal.push_back("end"); }
    // Comes after "end" and before "changed". It is also called with two empty sets when the
    // changes of a batch cancel out, and then no "changed" follows.
    void aboutToNotify(const IdChangeSet &deselected, const IdChangeSet &selected) override
    {
        journal.push_back("about " + describe(deselected) + " / " + describe(selected));
    }
};

// One scenario. An empty setUp is skipped by the test body, but steps is called unchecked and must
// be given.
struct SelectionCase
{
    const char *name;
    std::function<void(SelectionManager &)> setUp; // before the journal starts
    std::function<void(SelectionManager &)> steps;
    std::vector<std::string> journal;
    std::string type1; // the selection of type 1 afterwards
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const SelectionCase &c, std::ostream *os)
{
    *os << c.name;
}

void selectOne(SelectionManager &manager, uint32_t id, Flags flags = Select)
{
    manager.select(1, id, flags);
}

// Each row lists name, setUp, steps, expected journal and the final selection of type 1. Journal
// texts read "deselected / selected", with a dash for an empty side.
const SelectionCase selectionCases[] = {
    {"SelectOneId", {}, [](SelectionManager &m) { selectOne(m, 5); }, {"about - / 1:5", "changed - / 1:5"}, "0:5"},
    {"SelectingASelectedIdAnnouncesNothing",
     [](SelectionManager &m) { selectOne(m, 5); },
     [](SelectionManager &m) { selectOne(m, 5); },
     {},
     "0:5"},
    {"OneIdFormDoesNotToggle",
     [](SelectionManager &m) { selectOne(m, 5); },
     [](SelectionManager &m) { selectOne(m, 5, Toggle); },
     {},
     "0:5"},
    {"DeselectOneId",
     [](SelectionManager &m) {
         m.select(1, bitsOf({2, 5}), Select);
     },
     [](SelectionManager &m) { selectOne(m, 5, Deselect); },
     {"about 1:5 / -", "changed 1:5 / -"},
     "0:2"},
    {"DeselectingAnUnselectedIdAnnouncesNothing", {}, [](SelectionManager &m) { selectOne(m, 5, Deselect); }, {}, "-"},
    {"ClearAndSelectTheOnlySelectedIdChangesNothing",
     [](SelectionManager &m) { selectOne(m, 5); },
     [](SelectionManager &m) { selectOne(m, 5, Clear | Select); },
     {},
     "0:5"},
    {"ClearAndSelectAnotherId",
     [](SelectionManager &m) { selectOne(m, 5); },
     [](SelectionManager &m) { selectOne(m, 7, Clear | Select); },
     {"about 1:5 / 1:7", "changed 1:5 / 1:7"},
     "0:7"},
    {"ClearAndSelectOneOfSeveralKeepsIt",
     [](SelectionManager &m) {
         // Clear with Select on 5 leaves {5}. Only 2 is announced, because 5 was selected before
         // and after.
         m.select(1, bitsOf({2, 5}), Select);
     },
     [](SelectionManager &m) { selectOne(m, 5, Clear | Select); },
     {"about 1:2 / -", "changed 1:2 / -"},
     "0:5"},
    {"BitsetToggle",
     [](SelectionManager &m) { selectOne(m, 1); },
     [](SelectionManager &m) {
         m.select(1, bitsOf({1, 2}), Toggle);
     },
     {"about 1:1 / 1:2", "changed 1:1 / 1:2"},
     "0:2"},
    {"BitsetDeselect",
     [](SelectionManager &m) {
         m.select(1, bitsOf({1, 2, 3}), Select);
     },
     [](SelectionManager &m) {
         // Id 4 was not selected, so it is missing from the announcement: {1, 2, 3} less {2, 3, 4}
         // reports 2-3 and leaves 1.
         m.select(1, bitsOf({2, 3, 4}), Deselect);
     },
     {"about 1:2-3 / -", "changed 1:2-3 / -"},
     "0:1"},
    {"BitsetClearAndSelectReportsOnlyTheDifference",
     [](SelectionManager &m) {
         m.select(1, bitsOf({1, 2}), Select);
     },
     [](SelectionManager &m) {
         // Going from {1, 2} to {2, 3}, id 2 is in both sets and is reported on neither side.
         m.select(1, bitsOf({2, 3}), Clear | Select);
     },
     {"about 1:1 / 1:3", "changed 1:1 / 1:3"},
     "0:2-3"},
    {"EmptyBitsetWithClearChangesNothing",
     [](SelectionManager &m) { selectOne(m, 5); },
     [](SelectionManager &m) { m.select(1, Bitvector(), Clear | Select); },
     {},
     "0:5"},
    {"AllTypesBitsetChangesNothing",
     {},
     [](SelectionManager &m) { m.select(SelectionManager::AllTypes, bitsOf({1}), Select); },
     {},
     "-"},
    {"ClearOneType",
     [](SelectionManager &m) {
         selectOne(m, 3);
         // Gives type 2 a selection too; its absence from the expected journal shows that clear(1)
         // leaves it alone.
         m.select(2, 1u, Select);
     },
     [](SelectionManager &m) { m.clear(1); },
     {"about 1:3 / -", "changed 1:3 / -"},
     "-"},
    {"ClearEveryType",
     [](SelectionManager &m) {
         selectOne(m, 3);
         m.select(2, 1u, Select);
     },
     [](SelectionManager &m) { m.clear(SelectionManager::AllTypes); },
     {"about 1:3 2:1 / -", "changed 1:3 2:1 / -"},
     "-"},
    {"ClearWithNothingSelectedAnnouncesNothing",
     {},
     [](SelectionManager &m) { m.clear(SelectionManager::AllTypes); },
     {},
     "-"},
    {"SelectAndDeselectInOneBatchCancelOut",
     {},
     [](SelectionManager &m) {
         // The lock holds announcements back until the matching unlock, when selecting and
         // deselecting 5 add up to no net change.
         m.lock();
         selectOne(m, 5);
         selectOne(m, 5, Deselect);
         m.unlock();
     },
     {"begin", "end", "about - / -"},
     "-"},
    {"NestedLocksAnnounceOnceAtTheLastUnlock",
     {},
     [](SelectionManager &m) {
         m.lock();
         m.lock();
         selectOne(m, 5);
         // Only leaves the inner lock, so the change to type 2 that follows still joins the same
         // announcement.
         m.unlock();
         m.select(2, 3u, Select);
         m.unlock();
     },
     {"begin", "end", "about - / 1:5 2:3", "changed - / 1:5 2:3"},
     "0:5"},
    {"UnbalancedUnlockChangesNothing", {}, [](SelectionManager &m) { m.unlock(); }, {}, "-"},
    {"LastIdOfTheCapacity",
     {},
     [](SelectionManager &m) { selectOne(m, 9); },
     {"about - / 1:9", "changed - / 1:9"},
     "0:9"},
    {"IdAtCapacityIsIgnored", {}, [](SelectionManager &m) { selectOne(m, 10, Clear | Select); }, {}, "-"},
    {"BitsetIdsBeyondCapacityAreIgnored",
     {},
     [](SelectionManager &m) {
         // Capacity 10 allows ids 0 to 9. The ids 10 and 40 are dropped one by one, while 8 and 9
         // of the same set are still applied.
         m.select(1, bitsOf({8, 9, 10, 40}), Select);
     },
     {"about - / 1:8-9", "changed - / 1:8-9"},
     "0:8-9"},
    {"UnregisteredTypeIsIgnored",
     {},
     [](SelectionManager &m) {
         // The one-id and the bitset forms are separate overloads, so each is tried with the
         // unknown type.
         m.select(9, 1u, Select);
         m.select(9, bitsOf({1}), Select);
     },
     {},
     "-"},
    {"AnyObjectIsNotAnId", {}, [](SelectionManager &m) { selectOne(m, SelectionManager::AnyObject); }, {}, "-"},
};

class SelectionCaseTest : public ::testing::TestWithParam<SelectionCase>
{ };

TEST_P(SelectionCaseTest, JournalAndSelection)
{
    const SelectionCase &c = GetParam();
    JournalManager manager;
    if (c.setUp)
        c.setUp(manager);
    // Drops what setUp announced, so the expected journal covers the steps alone.
    manager.journal.clear();
    c.steps(manager);
    EXPECT_EQ(manager.journal, c.journal);
    EXPECT_EQ(describe(manager.selection(1)), c.type1);
    // Type 1 was registered with 10 and type 2 with 4; these sizes must hold after each row,
    // including those with ids past the end.
    EXPECT_EQ(manager.selection(1).size(), 10u) << "a bitset grew or shrank";
    EXPECT_EQ(manager.selection(2).size(), 4u);
    EXPECT_EQ(manager.selection(9).size(), 0u) << "an unregistered type got a bitset";
}

// The row name becomes part of the test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, SelectionCaseTest, ::testing::ValuesIn(selectionCases),
                         [](const ::testing::TestParamInfo<SelectionCase> &info) { return info.param.name; });

TEST(SelectionManagerTest, WarnsOfUnbalancedUnlocksAndIgnoredIds)
{
    JournalManager manager;
    testing_support::LogCapture log;
    manager.unlock();
    EXPECT_TRUE(log.contains("Unbalanced locking of selection manager"));
    // Emptied between the steps so that a message from an earlier one cannot satisfy the next
    // check.
    log.clear();
    manager.select(1, 10u, Select);
    EXPECT_TRUE(log.contains("id 10 of type 1")) << log.text();
    log.clear();
    manager.select(9, 0u, Select);
    EXPECT_TRUE(log.contains("type 9")) << log.text();
    // A balanced batch afterwards works as ever.
    manager.lock();
    // Had the stray unlock() above left the lock count off balance, this batch would not be
    // announced properly at its own unlock().
    manager.select(1, 1u, Select);
    manager.unlock();
    EXPECT_EQ(manager.journal.back(), "changed - / 1:1");
}

TEST(SelectionManagerTest, IsSelected)
{
    SelectionManager manager({{1, 10}});
    // AnyObject asks whether the type has any id selected, so the answer changes once id 4 is
    // selected below.
    EXPECT_FALSE(manager.isSelected(1, SelectionManager::AnyObject));
    manager.select(1, 4u, SelectionManager::Select);
    EXPECT_TRUE(manager.isSelected(1, 4));
    EXPECT_FALSE(manager.isSelected(1, 3));
    EXPECT_TRUE(manager.isSelected(1, SelectionManager::AnyObject));
    // Ids at or far beyond the capacity, and a type that was not registered, answer false.
    EXPECT_FALSE(manager.isSelected(1, 10));
    EXPECT_FALSE(manager.isSelected(1, 1000000));
    EXPECT_FALSE(manager.isSelected(2, SelectionManager::AnyObject));
}

TEST(SelectionManagerTest, TypeListedTwiceKeepsTheLaterCapacity)
{
    SelectionManager manager({{1, 10}, {1, 3}});
    EXPECT_EQ(manager.selection(1).size(), 3u);
}

TEST(SelectionManagerTest, ReceiverChangingTheSelectionGetsALaterEmission)
{
    JournalManager manager;
    JournalManager *self = &manager;
    int rounds = 0;
    manager.onChanged = [self, &rounds] {
        // Only the first emission reselects. The emission caused by this nested call comes back
        // here with rounds at 1 and passes through.
        if (rounds++ == 0)
            self->select(1, 6u, SelectionManager::Clear | SelectionManager::Select);
    };
    // A second receiver, connected after the first, must see the first change before the second.
    std::vector<std::string> second;
    // Directly connected receivers run in connection order. If the nested select() emitted at
    // once, this one would hear of the change from 5 to 6 before it heard of 5.
    QObject::connect(&manager, &SelectionManager::selectionChanged,
                     [&second](const IdChangeSet &deselected, const IdChangeSet &selected) {
                         second.push_back(describe(deselected) + " / " + describe(selected));
                     });
    manager.select(1, 5u, SelectionManager::Select);
    // The second "about" follows the first "changed", so the nested change is a full announcement
    // of its own and is not merged into the first.
    EXPECT_EQ(manager.journal,
              (std::vector<std::string>{"about - / 1:5", "changed - / 1:5", "about 1:5 / 1:6", "changed 1:5 / 1:6"}));
    EXPECT_EQ(second, (std::vector<std::string>{"- / 1:5", "1:5 / 1:6"}));
    EXPECT_EQ(describe(manager.selection(1)), "0:6");
}

TEST(IdChangeSetTest, VisitsAcceptedTypesAndIdsAscending)
{
    IdChangeSet set;
    // Types are filled in the order 7, 2, 4, 5 and type 2 gets 5 before 3, so ascending output
    // cannot come from insertion order.
    set.ids(7) = bitsOf({0, 63, 64, 200});
    set.ids(2) = bitsOf({5, 3});
    set.ids(4) = bitsOf({1});
    set.ids(5) = Bitvector(8); // an entry without bits

    struct Recorder : IdChangeSet::Visitor
    {
        bool acceptType(uint typeId) override
        {
            // Noted before the answer, so the refused type 4 appears in asked but has nothing in
            // visited. Type 5 is accepted yet adds no visit, having no bits.
            asked.push_back(typeId);
            return typeId != 4;
        }
        void visit(uint typeId, Archive::ObjectId objectId) override
        {
            visited.push_back(std::to_string(typeId) + ':' + std::to_string(objectId));
        }
        std::vector<uint> asked;
        std::vector<std::string> visited;
    } recorder;
    set.accept(recorder);
    EXPECT_EQ(recorder.asked, (std::vector<uint>{2, 4, 5, 7}));
    EXPECT_EQ(recorder.visited, (std::vector<std::string>{"2:3", "2:5", "7:0", "7:63", "7:64", "7:200"}));
    EXPECT_TRUE(set.hasType(5));
    // Asked before ids(3) below, since ids() is also the call that created the entries above.
    EXPECT_FALSE(set.hasType(3));
    EXPECT_EQ(set.ids(3).size(), 0u);
}

} // namespace
