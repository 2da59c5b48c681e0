#include "appengine/selection/ZentavoSelectionManager.h"

#include "appengine/selection/PropertyWidgetList.h"

#include "command_helpers/ProjectTemplates.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectRef.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Manager = ZentavoSelectionManager;
using Flags = SelectionManager::SelectionFlags;
constexpr Flags Select = SelectionManager::Select;
constexpr Flags Deselect = SelectionManager::Deselect;
constexpr Flags Toggle = Select | Deselect;
constexpr Flags Replace = SelectionManager::Clear | SelectionManager::Select;

constexpr FixTemplateKey keyA{1, 1, 0x0ca1};
constexpr FixTemplateKey keyB{2, 1, 0x0ca1};
constexpr FixTemplateKey libraryOnlyKey{3, 1, 0x0ca1};

// Node n of card n.
constexpr quint64 node(quint64 n)
{
    return 0x001a2b3c0000ull << 16 | n << 16;
}

std::string runs(const Bitvector &bits)
{
    std::string text;
    bits.forEachRange([&text](uint32_t first, uint32_t last) {
        text += (text.empty() ? "" : ",") + std::to_string(first);
        if (last != first)
            text += '-' + std::to_string(last);
    });
    return text;
}

// "kind:ids" per kind with an entry, e.g. "2:0-1 6:0"; "-" when empty.
std::string describe(const IdChangeSet &set)
{
    std::string text;
    for (const auto &[kind, bits] : set.types())
        text += (text.empty() ? "" : " ") + std::to_string(kind) + ':' + runs(bits);
    return text.empty() ? "-" : text;
}

Bitvector bitsOf(std::initializer_list<uint32_t> ids, size_t size)
{
    Bitvector bits(size);
    for (uint32_t id : ids)
        bits.set(id, true);
    return bits;
}
Bitvector fixtures(std::initializer_list<uint32_t> ids)
{
    return bitsOf(ids, 2200);
}
Bitvector panels(std::initializer_list<uint32_t> ids)
{
    return bitsOf(ids, 2048);
}

// A project of two templates (0: key A, 1: key B), six fixtures and four panels:
//   fixture 0 (A) drives panel 0, fixture 1 (A) panel 1, fixture 3 (B) panel 3;
//   fixtures 2 (B) and 4 (A) drive no panel, fixture 5 uses template id 9, which does not exist;
//   panel 7 (key A) drives no fixture, panel 8 has a key only the fixture library knows.
// The usage tracker maps the nodes; the topology holds the panels.
class SelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        libraryTemplate->key = libraryOnlyKey;
        setLibraryTemplateLookup([this](const FixTemplateKey &key) -> const FixtureTemplate * {
            return key == libraryOnlyKey ? libraryTemplate.get() : nullptr;
        });
        for (const FixTemplateKey &key : {keyA, keyB}) {
            auto fixtureTemplate = std::make_unique<FixtureTemplate>();
            fixtureTemplate->key = key;
            database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
        }
        const std::pair<quint32, quint64> fixtureRows[] = {{0, node(1)}, {0, node(2)}, {1, 0},
                                                           {1, node(4)}, {0, 0},       {9, 0}};
        auto tracker = std::make_unique<FixtureUsageTracker>();
        for (Archive::ObjectId id : {0u, 1u})
            tracker->addTemplate(*Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, id).as<FixtureTemplate>());
        for (quint32 id = 0; id < 6; ++id) {
            auto fixture = std::make_unique<Fixture>(fixtureRows[id].first);
            fixture->nodeAddress = fixtureRows[id].second;
            database.add(FIXTURE_ARRAY_ID, std::move(fixture), id);
            if (fixtureRows[id].second)
                tracker->nodeFixtures[fixtureRows[id].second] = id;
        }
        database.add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), fixtureUsageTrackerRef.objectId);
        const std::tuple<quint32, quint64, FixTemplateKey> panelRows[] = {{0, node(1), keyA},
                                                                          {1, node(2), keyA},
                                                                          {3, node(4), keyB},
                                                                          {7, node(8), keyA},
                                                                          {8, node(9), libraryOnlyKey}};
        Archive::ArrayChange<Panel> change;
        for (const auto &[id, address, key] : panelRows) {
            auto panel = std::make_unique<Panel>(NodeAddress(address), key);
            panel->flags = 8;
            panel->interface = {1, 0};
            database.add(PANEL_ARRAY_ID, std::move(panel), id);
            change.added.push_back(Archive::getObject(PANEL_ARRAY_ID, id).shareAs<Panel>());
        }
        topology.setPlatformDefinition(std::make_shared<OrlenPlatformDefinition>());
        topology.applyPanelChanges(change);
        database.add(GROUP_ARRAY_ID, std::make_unique<Group>(), 0);
        database.add(PRESET_ARRAY_ID, std::make_unique<Preset>(), 1);
        renew();
    }
    void TearDown() override { setLibraryTemplateLookup(nullptr); }

    // A fresh selection and editor list.
    void renew()
    {
        manager.reset();
        editors = std::make_unique<PropertyWidgetList>(nullptr);
        manager = std::make_unique<Manager>(editors.get(), &topology);
        QObject::connect(manager.get(), &SelectionManager::selectionChanged,
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             emitted.push_back(describe(deselected) + " / " + describe(selected));
                         });
    }

    // Every kind with a selection, "kind:ids".
    std::string kinds() const
    {
        IdChangeSet set;
        for (Manager::TypeId kind : {1u, 2u, 3u, 4u, 6u, 8u, 10u}) {
            if (manager->isSelected(kind, SelectionManager::AnyObject))
                set.ids(kind) = manager->selection(kind);
        }
        return describe(set);
    }
    // The node set as card numbers.
    std::string nodes() const
    {
        std::string text;
        for (quint64 address : manager->selectedNodeAddresses())
            text += (text.empty() ? "" : ",") + std::to_string((address >> 16) & 0xFF);
        return text.empty() ? "-" : text;
    }
    std::string editorIds() const
    {
        std::string text;
        for (PropertyId id : editors->ids())
            text += (text.empty() ? "" : ",") + std::to_string(id);
        return text.empty() ? "-" : text;
    }

    object_test::ProjectTestDatabase database{{{PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), 2048},
                                               {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 999}}};
    std::shared_ptr<FixtureTemplate> libraryTemplate = std::make_shared<FixtureTemplate>();
    PanelTopology topology;
    std::unique_ptr<PropertyWidgetList> editors;
    std::unique_ptr<Manager> manager;
    std::vector<std::string> emitted;
};

// (prior operations, operation) -> the kinds, the node set, the editors and the emitted of the
// operation alone.
TEST_F(SelectionTest, Operations)
{
    using Step = std::function<void(Manager &)>;
    struct Row
    {
        const char *name;
        std::vector<Step> before;
        Step operation;
        const char *kinds;
        const char *nodes;
        const char *editors;
        std::vector<std::string> emitted;
    };
    const auto group = [](Manager &m) { m.selectGroup(0, Replace); };
    const Row rows[] = {
        {"replace fixtures links panels and clears groups",
         {group},
         [](Manager &m) {
             m.selectFixtures(fixtures({0, 1, 2}), Replace);
         },
         "2:0-2 6:0-1",
         "1,2",
         "1,3,5",
         {"3:0 / 2:0-2 6:0-1"}},
        {"fixtures without nodes show fixture and override only",
         {},
         [](Manager &m) {
             m.selectFixtures(fixtures({2, 4}), Replace);
         },
         "2:2,4",
         "-",
         "1,3",
         {"- / 2:2,4"}},
        {"reselecting the only fixture is no change",
         {[](Manager &m) { m.selectFixture(0, Replace); }},
         [](Manager &m) { m.selectFixture(0, Replace); },
         "2:0 6:0",
         "1",
         "1,3,5",
         {}},
        {"deselecting the last fixture clears panels and nodes",
         {[](Manager &m) { m.selectFixture(0, Replace); }},
         [](Manager &m) { m.selectFixture(0, Deselect); },
         "-",
         "-",
         "-",
         {"2:0 6:0 / -"}},
        {"deselecting one of two keeps the other's panel",
         {[](Manager &m) {
             m.selectFixtures(fixtures({0, 1}), Replace);
         }},
         [](Manager &m) { m.selectFixtures(fixtures({1}), Deselect); },
         "2:0 6:0",
         "1",
         "1,3,5",
         {"2:1 6:1 / -"}},
        {"adding a fixture adds its panel",
         {[](Manager &m) { m.selectFixture(2, Replace); }},
         [](Manager &m) { m.selectFixture(3, Select); },
         "2:2-3 6:3",
         "4",
         "1,3,5",
         {"- / 2:3 6:3"}},
        {"a toggle that deselects drops the node",
         {[](Manager &m) {
             m.selectFixtures(fixtures({0, 1}), Replace);
         }},
         [](Manager &m) {
             m.selectFixtures(fixtures({1, 3}), Toggle);
         },
         "2:0,3 6:0,3",
         "1,4",
         "1,3,5",
         {"2:1 6:1 / 2:3 6:3"}},
        {"one panel selects its fixture",
         {[](Manager &m) { m.selectFixture(2, Replace); }},
         [](Manager &m) { m.selectPanel(1, Replace); },
         "2:1 6:1",
         "2",
         "1,3,5",
         {"2:2 / 2:1 6:1"}},
        {"a panel without fixture selects none",
         {},
         [](Manager &m) { m.selectPanel(7, Replace); },
         "6:7",
         "8",
         "5",
         {"- / 6:7"}},
        {"panels with flag 1 keep groups and take the fixtures of all nodes",
         {group, [](Manager &m) { m.selectPanel(0, Select); }},
         [](Manager &m) {
             m.selectPanels(panels({3, 7}), Select);
         },
         "2:0,3 3:0 6:0,3,7",
         "1,4,8",
         "1,3,5",
         {"- / 2:3 6:3,7"}},
        {"deselecting the last panel clears fixtures",
         {[](Manager &m) {
             m.selectPanels(panels({0, 3}), Replace);
         }},
         [](Manager &m) {
             m.selectPanels(panels({0, 3}), Deselect);
         },
         "-",
         "-",
         "-",
         {"2:0,3 6:0,3 / -"}},
        {"a group clears fixtures, panels and nodes",
         {[](Manager &m) { m.selectFixture(0, Replace); }},
         group,
         "3:0",
         "-",
         "2,3",
         {"2:0 6:0 / 3:0"}},
        {"presets show the preset editor",
         {},
         [](Manager &m) { m.selectPreset(1, Replace); },
         "4:1",
         "-",
         "6",
         {"- / 4:1"}},
        {"the last preset deselected removes its editor",
         {[](Manager &m) { m.selectPreset(1, Replace); }},
         [](Manager &m) { m.selectPreset(1, Deselect); },
         "-",
         "-",
         "-",
         {"4:1 / -"}},
        {"deselecting presets while groups are current keeps the group editors",
         {[](Manager &m) { m.selectPreset(1, Replace); }, group},
         [](Manager &m) { m.selectPresets(bitsOf({1}, 129), Deselect); },
         "3:0",
         "-",
         "2,3",
         {"4:1 / -"}},
        {"clearing fixtures clears panels and nodes",
         {[](Manager &m) { m.selectFixture(0, Replace); }},
         [](Manager &m) { m.clearSelection(2); },
         "-",
         "-",
         "-",
         {"2:0 6:0 / -"}},
        {"clearing panels while fixtures are current keeps the editors",
         {[](Manager &m) { m.selectFixture(0, Replace); }},
         [](Manager &m) { m.clearSelection(6); },
         "-",
         "-",
         "1,3,5",
         {"2:0 6:0 / -"}},
        {"clearing everything",
         {[](Manager &m) { m.selectFixture(0, Replace); }, [](Manager &m) { m.selectVideoInput(3, Replace); },
          [](Manager &m) { m.selectFixtureTemplate(1, Replace); }},
         [](Manager &m) { m.clearSelection(Manager::NoKind); },
         "-",
         "-",
         "-",
         {"1:1 2:0 6:0 8:3 / -"}},
        {"kinds without rules change only themselves",
         {[](Manager &m) { m.selectFixture(0, Replace); }},
         [](Manager &m) {
             m.selectVideoInputs(bitsOf({2, 5}, 20), Replace);
             m.selectFixtureTemplates(bitsOf({0}, 128), Select);
         },
         "1:0 2:0 6:0 8:2,5",
         "1",
         "1,3,5",
         {"- / 8:2,5", "- / 1:0"}},
        {"an empty bitset without clear does nothing",
         {[](Manager &m) { m.selectFixture(0, Replace); }},
         [](Manager &m) {
             m.selectFixtures(fixtures({}), Select);
             m.selectPanels(panels({}), Deselect);
             m.selectGroups(bitsOf({}, 200), Select);
         },
         "2:0 6:0",
         "1",
         "1,3,5",
         {}},
        {"ids beyond the capacity are ignored",
         {},
         [](Manager &m) {
             m.selectFixture(2200, Replace);
             m.selectPanels(bitsOf({0, 4000}, 4001), Replace);
         },
         "2:0 6:0",
         "1",
         "1,3,5",
         {"- / 2:0 6:0"}},
        {"objects by reference",
         {},
         [](Manager &m) {
             m.selectObject(Archive::ObjectRef(Archive::CURRENT_DATABASE, GROUP_ARRAY_ID, 0), Replace);
             m.selectObject(Archive::ObjectRef(Archive::CURRENT_DATABASE, PANEL_ARRAY_ID, 0), Replace);
         },
         "3:0",
         "-",
         "2,3",
         {"- / 3:0"}},
        {"caller batches merge into one signal",
         {},
         [](Manager &m) {
             m.lock();
             m.selectFixture(0, Replace);
             m.selectFixture(3, Select);
             m.selectFixture(0, Deselect);
             m.unlock();
         },
         "2:3 6:3",
         "4",
         "1,3,5",
         {"- / 2:3 6:3"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        renew();
        for (const Step &step : row.before)
            step(*manager);
        emitted.clear();
        row.operation(*manager);
        EXPECT_EQ(kinds(), row.kinds);
        EXPECT_EQ(nodes(), row.nodes);
        EXPECT_EQ(editorIds(), row.editors);
        EXPECT_EQ(emitted, row.emitted);
    }
}

TEST_F(SelectionTest, CurrentKind)
{
    EXPECT_EQ(manager->currentKind(), Manager::NoKind);
    manager->selectFixture(0, Replace);
    EXPECT_EQ(manager->currentKind(), 2);
    manager->selectPanel(7, Replace);
    EXPECT_EQ(manager->currentKind(), 6);
    manager->selectGroup(0, Replace);
    EXPECT_EQ(manager->currentKind(), 3);
    manager->selectVideoInput(1, Replace);
    EXPECT_EQ(manager->currentKind(), 3) << "video inputs leave it alone";
    editors->setPinned(Manager::GroupEditor, true);
    manager->reset();
    EXPECT_EQ(manager->currentKind(), Manager::NoKind);
    EXPECT_EQ(kinds(), "-");
    EXPECT_EQ(editorIds(), "-") << "pinned editors go too";
}

TEST_F(SelectionTest, CurrentFixtureTemplate)
{
    EXPECT_EQ(manager->currentFixtureTemplate(), nullptr);
    manager->selectFixtures(fixtures({0, 3}), Replace);
    EXPECT_EQ(manager->currentFixtureTemplate(), nullptr) << "two templates";
    manager->selectFixture(3, Deselect);
    std::shared_ptr<const FixtureTemplate> current = manager->currentFixtureTemplate();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->key, keyA);
    manager->selectFixture(5, Replace);
    EXPECT_EQ(manager->currentFixtureTemplate(), nullptr) << "a template id that names nothing";

    manager->selectPanels(panels({0, 7}), Replace);
    current = manager->currentFixtureTemplate();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->key, keyA) << "the project's template of the key";
    manager->selectPanel(8, Replace);
    EXPECT_EQ(manager->currentFixtureTemplate(), libraryTemplate) << "the library's when the project has none";
    manager->selectPanels(panels({0, 3}), Replace);
    EXPECT_EQ(manager->currentFixtureTemplate(), nullptr);
    manager->selectPreset(1, Replace);
    EXPECT_EQ(manager->currentFixtureTemplate(), nullptr) << "presets current";
}

// The cached template stays valid and follows changes of the template array.
TEST_F(SelectionTest, CachedTemplateSurvivesTemplateChanges)
{
    manager->selectFixture(0, Replace);
    std::shared_ptr<const FixtureTemplate> before = manager->currentFixtureTemplate();
    ASSERT_NE(before, nullptr);
    {
        Archive::EditTransaction transaction(database.id());
        Archive::editObject(FIXTURE_TEMPLATE_ARRAY_ID, 0).as<FixtureTemplate>()->name = QStringLiteral("renamed");
        transaction.commit();
    }
    EXPECT_EQ(before->key, keyA) << "the old value is still held";
    manager->handleFixtureTemplateArrayChange({});
    const std::shared_ptr<const FixtureTemplate> after = manager->currentFixtureTemplate();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->name, QStringLiteral("renamed"));
}

TEST_F(SelectionTest, FixtureArrayChanges)
{
    const auto fixture = [](Archive::ObjectId id) {
        return Archive::getObject(FIXTURE_ARRAY_ID, id).shareAs<Fixture>();
    };
    const auto moved = [](const std::shared_ptr<const Fixture> &before, quint64 address, quint32 templateId) {
        auto after = std::make_shared<Fixture>(*before);
        after->nodeAddress = address;
        after->templateId = templateId;
        return after;
    };
    manager->selectFixture(0, Replace);
    (void)manager->currentFixtureTemplate();
    emitted.clear();

    // The selected fixture 0 moves from panel 0 to panel 7.
    Archive::ArrayChange<Fixture> change;
    change.changed.push_back({0, fixture(0), moved(fixture(0), node(8), 0)});
    manager->handleFixtureArrayChange(change);
    EXPECT_EQ(kinds(), "2:0 6:7");
    EXPECT_EQ(nodes(), "8");
    EXPECT_EQ(emitted, std::vector<std::string>{"6:0 / 6:7"});

    // An unselected fixture now drives the selected panel 7: the panel leaves the selection.
    emitted.clear();
    Archive::ArrayChange<Fixture> second;
    second.changed.push_back({4, fixture(4), moved(fixture(4), node(8), 0)});
    manager->handleFixtureArrayChange(second);
    EXPECT_EQ(kinds(), "2:0");
    EXPECT_EQ(nodes(), "-");

    // A template change of a selected fixture marks the cache.
    Archive::ArrayChange<Fixture> third;
    third.changed.push_back({0, fixture(0), moved(fixture(0), node(1), 1)});
    manager->handleFixtureArrayChange(third);
    {
        Archive::EditTransaction transaction(database.id());
        Archive::editObject(FIXTURE_ARRAY_ID, 0).as<Fixture>()->templateId = 1;
        transaction.commit();
    }
    const auto current = manager->currentFixtureTemplate();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->key, keyB);
}

TEST_F(SelectionTest, PanelArrayChanges)
{
    const auto panel = [](Archive::ObjectId id) { return Archive::getObject(PANEL_ARRAY_ID, id).shareAs<Panel>(); };
    manager->selectFixture(0, Replace);
    manager->selectPanel(7, Select);
    emitted.clear();

    Archive::ArrayChange<Panel> gone;
    gone.removed = {panel(0), panel(7)};
    manager->handlePanelArrayChange(gone);
    EXPECT_EQ(kinds(), "2:0");
    EXPECT_EQ(nodes(), "1") << "node 1 stays: the selected fixture 0 drives it";
    EXPECT_EQ(emitted, std::vector<std::string>{"6:0,7 / -"});

    emitted.clear();
    Archive::ArrayChange<Panel> back;
    back.added = {panel(0), panel(7)};
    manager->handlePanelArrayChange(back);
    EXPECT_EQ(kinds(), "2:0 6:0") << "panel 0 comes back selected, panel 7 not";
    EXPECT_EQ(emitted, std::vector<std::string>{"- / 6:0"});
}

TEST_F(SelectionTest, Instance)
{
    EXPECT_EQ(Manager::instance(), nullptr);
    Manager *created = Manager::createInstance(editors.get(), &topology);
    EXPECT_EQ(Manager::instance(), created);
    Manager::destroyInstance();
    EXPECT_EQ(Manager::instance(), nullptr);
}

} // namespace
