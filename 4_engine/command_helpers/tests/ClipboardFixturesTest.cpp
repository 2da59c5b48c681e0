#include "command_helpers/ClipboardFixtures.h"

#include "command_helpers/CanvasPitchChange.h"
#include "command_helpers/ProjectTemplates.h"
#include "command_helpers/StackingOrder.h"
#include "commands/tests/CommandHarness.h"

#include "platform_definitions/VarroPlatformDefinition.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace clipboard_fixtures_test {

using namespace command_test;

constexpr FixTemplateKey finePanelKey{10, 3, 0x1B0};
constexpr FixTemplateKey coarsePanelKey{11, 3, 0x1B0};
constexpr FixTemplateKey deviceKey{12, 3, 0x1B0};
constexpr FixTemplateKey subFixtureKey{13, 3, 0x1B0};
constexpr FixTemplateKey unknownKey{99, 3, 0x1B0};

const char unknownTypes[] = "The clipboard contains unknown fixture types.";
const char rotated[] = "The clipboard contains rotated fixtures that this platform doesn't support.";
const char subfixtures[] = "The clipboard contains subfixtures that this platform doesn't support";

std::unique_ptr<FixtureTemplate> libraryTemplate(const FixTemplateKey &key, FixtureClass fixtureClass, double pitchMm)
{
    auto made = std::make_unique<FixtureTemplate>();
    made->key = key;
    made->name = QStringLiteral("library %1").arg(key.productId);
    made->fixtureClass = fixtureClass;
    made->setDimensions(100, 100, 100 * pitchMm, 100 * pitchMm);
    return made;
}

ClipboardFixture record(quint32 id, const FixTemplateKey &key, double rotation = 0.0, double x = 0.0, double y = 0.0)
{
    return ClipboardFixture{id, key, x, y, rotation};
}

class PlatformWith : public VarroPlatformDefinition
{
public:
    explicit PlatformWith(quint64 featureBits) { features = featureBits; }
};

// The small project (two panel templates of pitch 2.5 and 3.125 mm and a root node) with a
// library of a finer (1 mm) and a coarser (5 mm) panel, a device and a sub-fixture.
class ClipboardFixturesTest : public CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        library[finePanelKey] = libraryTemplate(finePanelKey, FixtureClass::Fixture, 1.0);
        library[coarsePanelKey] = libraryTemplate(coarsePanelKey, FixtureClass::Fixture, 5.0);
        library[deviceKey] = libraryTemplate(deviceKey, FixtureClass::DistributionUnit, 0.5);
        library[subFixtureKey] = libraryTemplate(subFixtureKey, FixtureClass::Subdevice, 2.0);
        setLibraryTemplateLookup([this](const FixTemplateKey &key) -> const FixtureTemplate * {
            const auto found = library.find(key);
            return found == library.end() ? nullptr : found->second.get();
        });
    }
    void TearDown() override
    {
        setLibraryTemplateLookup(nullptr);
        CommandHarnessTest::TearDown();
    }

    // The check's message, empty on success.
    std::string check(const std::vector<ClipboardFixture> &records, quint64 features,
                      CanvasPitchChange *pitch = nullptr)
    {
        CanvasPitchChange own;
        const PlatformWith platform(features);
        const CheckResult result = checkClipboardFixtures(records, pitch ? *pitch : own, platform);
        return result ? std::string() : result.error().toStdString();
    }

    std::map<FixTemplateKey, std::unique_ptr<FixtureTemplate>> library;
};

constexpr quint64 RightAngles = PlatformFeature::Rotation90;
constexpr quint64 FreeRotation = PlatformFeature::FreeRotation;
constexpr quint64 SubFixtures = PlatformFeature::SubFixtures;

TEST_F(ClipboardFixturesTest, RecordsAreCheckedInOrderAndTheFirstFailureCounts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *name;
        std::vector<ClipboardFixture> records;
        quint64 features;
        std::string message;
    };
    const Case cases[] = {
        {"empty", {}, 0, ""},
        {"unknown and rotated", {record(1, unknownKey, 45.0)}, RightAngles, unknownTypes},
        {"unknown before a rotated one",
         {record(1, unknownKey), record(2, SmallProject::panelKey, 45.0)},
         RightAngles,
         unknownTypes},
        {"rotated before an unknown one",
         {record(1, SmallProject::panelKey, 45.0), record(2, unknownKey)},
         RightAngles,
         rotated},
        {"45 degrees with right angles", {record(1, SmallProject::panelKey, 45.0)}, RightAngles, rotated},
        {"45 degrees with free rotation", {record(1, SmallProject::panelKey, 45.0)}, FreeRotation, ""},
        {"-270 degrees with right angles", {record(1, SmallProject::panelKey, -270.0)}, RightAngles, ""},
        {"90.5 degrees with right angles", {record(1, SmallProject::panelKey, 90.5)}, RightAngles, ""},
        {"90 degrees without rotation", {record(1, SmallProject::panelKey, 90.0)}, 0, rotated},
        {"0 degrees without rotation", {record(1, SmallProject::panelKey, 0.0)}, 0, ""},
        {"a root node without sub-fixtures", {record(1, SmallProject::rootKey)}, 0, subfixtures},
        {"a sub-fixture without sub-fixtures", {record(1, subFixtureKey)}, 0, subfixtures},
        {"both with sub-fixtures", {record(1, SmallProject::rootKey), record(2, subFixtureKey)}, SubFixtures, ""},
        {"panels and devices without sub-fixtures", {record(1, finePanelKey), record(2, deviceKey)}, 0, ""},
        // Clipboard content comes from outside the program.
        {"a NaN rotation with free rotation", {record(1, SmallProject::panelKey, nan)}, FreeRotation, rotated},
        {"an infinite rotation with free rotation", {record(1, SmallProject::panelKey, inf)}, FreeRotation, rotated},
        {"a NaN position", {record(1, SmallProject::panelKey, 0.0, nan, 0.0)}, FreeRotation, unknownTypes},
        {"an infinite position", {record(1, SmallProject::panelKey, 0.0, 0.0, -inf)}, FreeRotation, unknownTypes},
    };
    for (const Case &c : cases)
        EXPECT_EQ(check(c.records, c.features), c.message) << c.name;
}

TEST_F(ClipboardFixturesTest, TheFinestNewPanelPitchIsOffered)
{
    struct Case
    {
        const char *name;
        std::vector<ClipboardFixture> records;
        std::optional<double> pitch;
    };
    const Case cases[] = {
        {"templates of the project", {record(1, SmallProject::panelKey), record(2, SmallProject::otherPanelKey)}, {}},
        {"a coarser new panel", {record(1, coarsePanelKey)}, {}},
        {"a finer new panel", {record(1, coarsePanelKey), record(2, finePanelKey)}, 1.0},
        {"a device is no panel", {record(1, deviceKey)}, {}},
        {"a new sub-fixture", {record(1, subFixtureKey)}, 2.0},
        {"empty", {}, {}},
    };
    for (const Case &c : cases) {
        CanvasPitchChange pitch;
        EXPECT_EQ(check(c.records, SubFixtures, &pitch), "") << c.name;
        EXPECT_EQ(pitch.pixelPitch, c.pitch) << c.name;
    }
}

TEST_F(ClipboardFixturesTest, TheProjectMustHoldTheFixturesRootNodesAndNewTypes)
{
    // Ten panels and two root nodes ask for (10, 2).
    std::vector<ClipboardFixture> records;
    for (quint32 n = 0; n < 10; ++n)
        records.push_back(record(n, SmallProject::panelKey));
    records.push_back(record(10, SmallProject::rootKey));
    records.push_back(record(11, SmallProject::rootKey));
    auto counted = [](int fixtures, int rootNodes) {
        commitEdit([=] {
            auto edited = Archive::editObject(fixtureUsageTrackerRef);
            edited.as<FixtureUsageTracker>()->fixtureCount = quint16(fixtures);
            edited.as<FixtureUsageTracker>()->rootNodeCount = quint16(rootNodes);
        });
    };
    counted(FixtureUsageTracker::FixtureCapacity - 10, FixtureUsageTracker::RootNodeCapacity - 2);
    EXPECT_EQ(check(records, SubFixtures), "");
    counted(FixtureUsageTracker::FixtureCapacity - 9, FixtureUsageTracker::RootNodeCapacity - 2);
    EXPECT_EQ(check(records, SubFixtures),
              "There is insufficient capacity to add 10 fixtures in this project.\nYou can only add 9 more.");
    counted(FixtureUsageTracker::FixtureCapacity - 10, FixtureUsageTracker::RootNodeCapacity - 1);
    EXPECT_EQ(check(records, SubFixtures),
              "There is insufficient capacity to add 2 root nodes in this project.\nYou can only add 1 more.");
    counted(0, 0);

    // The project holds 3 templates: 125 distinct new ones fit the 128 slots, 126 do not, and a
    // key repeated on the clipboard takes one slot.
    std::vector<ClipboardFixture> many;
    for (quint32 n = 0; n < 126; ++n) {
        const FixTemplateKey key{quint8(n), 4, 0x1C0};
        library[key] = libraryTemplate(key, FixtureClass::Fixture, 2.0);
        many.push_back(record(n, key));
        many.push_back(record(1000 + n, key));
    }
    EXPECT_EQ(check(many, 0),
              "There is insufficient capacity to add 126 fixture types in this project.\nYou can only add 125 more.");
    many.resize(many.size() - 2);
    EXPECT_EQ(check(many, 0), "");
}

TEST_F(ClipboardFixturesTest, APasteCreatesTheFixturesWithTheirLinksInOneStackingStep)
{
    const quint32 layer = smallProject().secondLayer;
    ClipboardFixtures clipboard;
    clipboard.fixtures = {record(7, SmallProject::panelKey, 270.0, 10, 20), record(8, finePanelKey, -90.0, 30, 40),
                          record(9, SmallProject::rootKey)};
    // 7 feeds 8 and 8 feeds a fixture that was not copied.
    clipboard.links = {{7, 0, 8}, {8, 1, 42}, {42, 0, 7}};
    setNextStackingOrder(5);
    Bitvector newIds(8);
    newIds.set(3);
    std::map<quint32, quint32> idMap{{1, 1}};
    commitEdit([&] { pasteFixtures(clipboard, QPointF(100, 200), layer, newIds, idMap); });

    ASSERT_EQ(idMap.size(), 3u);
    EXPECT_FALSE(newIds.test(3)) << "cleared first";
    const auto fixtureOf = [](quint32 id) { return Archive::getObject(FIXTURE_ARRAY_ID, id).as<Fixture>(); };
    const Fixture *first = fixtureOf(idMap.at(7));
    const Fixture *second = fixtureOf(idMap.at(8));
    ASSERT_TRUE(first && second && fixtureOf(idMap.at(9)));
    for (const auto &[clipboardId, id] : idMap) {
        EXPECT_TRUE(newIds.test(id)) << clipboardId;
        EXPECT_EQ(fixtureOf(id)->zOrder, 5);
        EXPECT_EQ(fixtureOf(id)->layerId, layer);
        EXPECT_EQ(fixtureOf(id)->groupId, Archive::INVALID_OBJECT);
        EXPECT_EQ(Archive::getObject(LAYER_ARRAY_ID, layer).as<Layer>()->fixtures.count(id), 1u);
    }
    EXPECT_EQ(nextStackingOrder(), 6);
    EXPECT_EQ(first->position, QPointF(110, 220));
    EXPECT_EQ(first->rotation, -90.0) << "brought into (-180, 180]";
    EXPECT_EQ(second->rotation, -90.0);
    EXPECT_EQ(first->links, (std::map<quint8, quint32>{{0, idMap.at(8)}}));
    EXPECT_TRUE(second->links.empty()) << "the link to a fixture outside the clipboard is dropped";
    // The library's template was copied into the project.
    int projectId = -1;
    ASSERT_TRUE(findFixtureTemplate(finePanelKey, &projectId));
    EXPECT_EQ(second->templateId, quint32(projectId));
    EXPECT_TRUE(Archive::getObject(MIREL_ITEMS_ARRAY_ID, idMap.at(7)).as<MirelItems>());
    EXPECT_FALSE(Archive::getObject(MIREL_ITEMS_ARRAY_ID, idMap.at(9))) << "root nodes have no seam items";

    // A second paste takes the next number; an empty one still advances it.
    commitEdit([&] { pasteFixtures(clipboard, QPointF(), layer, newIds, idMap); });
    EXPECT_EQ(fixtureOf(idMap.at(7))->zOrder, 6);
    commitEdit([&] { pasteFixtures(ClipboardFixtures(), QPointF(), layer, newIds, idMap); });
    EXPECT_TRUE(idMap.empty());
    EXPECT_FALSE(newIds.any());
    EXPECT_EQ(nextStackingOrder(), 8);
}

} // namespace clipboard_fixtures_test
