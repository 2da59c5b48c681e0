/*
 * Checks how the process-wide layer cache sorts fixtures and root nodes by layer and which visible
 * set it derives from them. Each case commits edits to the layer or fixture array. The watches set
 * up in the test class pass those changes to the cache, whose signal is recorded as text and then
 * applied to the selection. Because the cache outlives each case, setup clears and reloads it
 * before the watches start. The death cases skip that setup, as they need a process with no cache.
 */
#include "EngineTesting.h"

#include "appengine/layers/LayerCache.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;
using command_test::commitEdit;

std::string idsOf(const Bitvector &bits)
{
    // A set of size zero prints differently from a sized set with no bits on, which gives "{}".
    // The cases rely on this to tell an unknown layer from an empty one.
    if (bits.size() == 0)
        return "(none)";
    std::string text;
    for (uint32_t id : bits)
        text += (text.empty() ? "" : " ") + std::to_string(id);
    return "{" + text + "}";
}

// The one cache of the process, created on first use.
LayerCache &cache()
{
    static LayerCache *instance = LayerCache::create();
    return *instance;
}

class LayerCacheTest : public EngineTest
{
protected:
    // The order matters: the cache still holds the previous case's state, so it is cleared and
    // root nodes are shown again before the signal is connected. The reload then fills it, the
    // record is emptied of whatever that emitted, and the watches start last.
    void SetUp() override
    {
        EngineTest::SetUp();
        cache().clear();
        cache().setRootNodesVisible(true);
        // As the application wires it: hidden fixtures are deselected.
        QObject::connect(&cache(), &LayerCache::visibleFixturesChanged, &m_context,
                         [this](const Bitvector &visible, const Bitvector &deselect) {
                             emitted.push_back(idsOf(visible) + " -" + idsOf(deselect));
                             // An unsized set means there is nothing to deselect, so the selection
                             // is left alone. A sized set without bits still goes through and
                             // removes nothing.
                             if (deselect.size())
                                 ZentavoSelectionManager::instance()->select(FIXTURE_ARRAY_ID, deselect,
                                                                             SelectionManager::Deselect);
                         });
        cache().reload();
        emitted.clear();
        // The change handlers of the application object.
        m_layers = std::make_unique<ArrayWatch>(
            LAYER_ARRAY_ID, [](const Archive::ArrayChangeSignal &change) { cache().handleLayerArrayChange(change); });
        m_fixtures = std::make_unique<ArrayWatch>(FIXTURE_ARRAY_ID, [](const Archive::ArrayChangeSignal &change) {
            cache().handleFixtureArrayChange(Archive::ArrayChange<Fixture>::fromChangeSet(*change.changes));
        });
    }
    void TearDown() override
    {
        // The watches end before the base class tears its state down, so they must not be left to
        // the destructor.
        m_layers.reset();
        m_fixtures.reset();
        EngineTest::TearDown();
    }

    quint32 fixture(int index) const { return smallProject().fixtures.at(size_t(index)); }
    quint32 first() const { return smallProject().firstLayer; }
    quint32 second() const { return smallProject().secondLayer; }

    // Edits one layer inside a commit. The cases check the cache right after the call, so they
    // depend on the change reaching it through the watch before this returns.
    static void setLayer(quint32 layerId, const std::function<void(Layer &)> &edit)
    {
        commitEdit([&] { edit(*Archive::editObject(LAYER_ARRAY_ID, layerId).as<Layer>()); });
    }
    static void editFixture(quint32 fixtureId, const std::function<void(Fixture &)> &edit)
    {
        commitEdit([&] { edit(*Archive::editObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>()); });
    }
    static std::string selectedFixtures()
    {
        return idsOf(ZentavoSelectionManager::instance()->selection(FIXTURE_ARRAY_ID));
    }

    // One entry per signal, in order: the visible ids, then " -", then the ids to deselect.
    std::vector<std::string> emitted;
    std::unique_ptr<ArrayWatch> m_layers;
    std::unique_ptr<ArrayWatch> m_fixtures;

private:
    // Receiver of the connection. The cache lives longer than the test object, so the connection
    // has to end with this member, or the lambda would be called with a dangling pointer.
    QObject m_context;
};

using Emitted = std::vector<std::string>;

TEST_F(LayerCacheTest, ReloadSplitsFixturesByLayerAndKind)
{
    EXPECT_EQ(idsOf(cache().fixturesOfLayer(first())), "{0 1 2}");
    EXPECT_EQ(idsOf(cache().rootNodesOfLayer(first())), "{5}");
    EXPECT_EQ(idsOf(cache().fixturesOfLayer(second())), "{3 4}");
    EXPECT_EQ(idsOf(cache().rootNodesOfLayer(second())), "{}");
    EXPECT_EQ(idsOf(cache().visibleFixtures()), "{0 1 2 3 4 5}");
    EXPECT_EQ(idsOf(cache().visibleLayers()), "{0 1}");
    // Size is the width of the bit set, not the number of ids in it: six fixtures are visible
    // here, yet the size is 2200.
    EXPECT_EQ(cache().visibleFixtures().size(), 2200u);
    EXPECT_EQ(cache().visibleLayers().size(), 999u);
    // No layer 7 exists, so the answer is an unsized set rather than the "{}" of a known layer
    // without root nodes.
    EXPECT_EQ(cache().fixturesOfLayer(7).size(), 0u);
}

TEST_F(LayerCacheTest, HidingALayerDeselectsItsFixtures)
{
    ZentavoSelectionManager::instance()->select(FIXTURE_ARRAY_ID, fixtureBits({0, 3}), SelectionManager::Select);
    setLayer(second(), [](Layer &layer) { layer.visible = false; });
    // The deselect set names both fixtures of the hidden layer, though only 3 was selected. Taking
    // {3 4} from the selection {0 3} leaves {0}.
    EXPECT_EQ(emitted, Emitted{"{0 1 2 5} -{3 4}"});
    EXPECT_EQ(selectedFixtures(), "{0}");
    setLayer(second(), [](Layer &layer) { layer.visible = true; });
    EXPECT_EQ(emitted.back(), "{0 1 2 3 4 5} -(none)");
}

TEST_F(LayerCacheTest, RootNodesShownAndHidden)
{
    ZentavoSelectionManager::instance()->select(FIXTURE_ARRAY_ID, fixtureBits({5, 1}), SelectionManager::Select);
    cache().setRootNodesVisible(false);
    EXPECT_EQ(emitted, Emitted{"{0 1 2 3 4} -{5}"});
    EXPECT_EQ(selectedFixtures(), "{1}");
    cache().setRootNodesVisible(false);
    // Repeating the current setting emits nothing, so the count stays at one.
    EXPECT_EQ(emitted.size(), 1u);
    cache().setRootNodesVisible(true);
    // Showing root nodes sends a sized deselect set without bits, unlike showing a layer, which
    // sends an unsized one.
    EXPECT_EQ(emitted.back(), "{0 1 2 3 4 5} -{}");
}

TEST_F(LayerCacheTest, ChangesThatLeaveTheVisibleSetAloneEmitNothing)
{
    setLayer(first(), [](Layer &layer) { layer.name = QStringLiteral("Renamed"); });
    // Starts invalid and is read afterwards as the new layer's id, which adding the object fills
    // in.
    quint32 empty = Archive::INVALID_OBJECT;
    commitEdit([&] { Archive::addObject(LAYER_ARRAY_ID, empty, Archive::ObjectPtr(std::make_unique<Layer>())); });
    EXPECT_EQ(idsOf(cache().fixturesOfLayer(empty)), "{}");
    setLayer(empty, [](Layer &layer) { layer.visible = false; });
    editFixture(fixture(0), [](Fixture &fixture) { fixture.position = QPointF(5, 5); });
    EXPECT_TRUE(emitted.empty());

    // A removed layer loses its entries.
    commitEdit([&] { Archive::removeObject(LAYER_ARRAY_ID, Archive::getObject(LAYER_ARRAY_ID, empty)); });
    EXPECT_EQ(cache().fixturesOfLayer(empty).size(), 0u);
    EXPECT_EQ(cache().rootNodesOfLayer(empty).size(), 0u);
    EXPECT_TRUE(emitted.empty());
}

TEST_F(LayerCacheTest, ReloadWithEveryLayerHidden)
{
    for (quint32 layer : {first(), second()})
        setLayer(layer, [](Layer &edited) { edited.visible = false; });
    emitted.clear();
    cache().clear();
    // Clearing keeps the visible set sized but drops the layer entries, so the next lookup gives
    // size zero.
    EXPECT_EQ(idsOf(cache().visibleFixtures()), "{}");
    EXPECT_EQ(cache().fixturesOfLayer(first()).size(), 0u);
    cache().reload();
    EXPECT_TRUE(emitted.empty());
    EXPECT_EQ(idsOf(cache().visibleFixtures()), "{}");
    // The maps by layer are filled whether or not the layer is visible; only the visible set
    // leaves out 3 and 4.
    EXPECT_EQ(idsOf(cache().fixturesOfLayer(second())), "{3 4}");
}

TEST_F(LayerCacheTest, FixtureChangesAreVisibleAtOnce)
{
    // Moved onto a hidden layer: gone from the visible set and deselected.
    setLayer(second(), [](Layer &layer) { layer.visible = false; });
    ZentavoSelectionManager::instance()->select(FIXTURE_ARRAY_ID, fixtureBits({0, 1}), SelectionManager::Select);
    emitted.clear();
    editFixture(fixture(0), [this](Fixture &fixture) { fixture.layerId = second(); });
    EXPECT_EQ(idsOf(cache().fixturesOfLayer(first())), "{1 2}");
    EXPECT_EQ(idsOf(cache().fixturesOfLayer(second())), "{0 3 4}");
    // With the second layer hidden, {0 1 2 5} was visible. Moving 0 there leaves {1 2 5}, and the
    // selection {0 1} shrinks to {1}.
    EXPECT_EQ(emitted, Emitted{"{1 2 5} -{0}"});
    EXPECT_EQ(selectedFixtures(), "{1}");

    // A newly placed fixture is visible at once, and nothing is deselected.
    quint32 added = Archive::INVALID_OBJECT;
    commitEdit([&] {
        auto fixture = std::make_unique<Fixture>(smallProject().panelTemplate);
        fixture->layerId = first();
        Archive::addObject(FIXTURE_ARRAY_ID, added, Archive::ObjectPtr(std::move(fixture)));
    });
    // The id is chosen when the fixture is added, so the expected text is built from it. It is
    // placed last, which presumes an id above 5.
    EXPECT_EQ(emitted.back(), "{1 2 5 " + std::to_string(added) + "} -(none)");
    EXPECT_EQ(selectedFixtures(), "{1}");

    // A fixture whose template is missing counts as an ordinary one.
    quint32 orphan = Archive::INVALID_OBJECT;
    commitEdit([&] {
        auto fixture = std::make_unique<Fixture>(100);
        fixture->layerId = first();
        Archive::addObject(FIXTURE_ARRAY_ID, orphan, Archive::ObjectPtr(std::move(fixture)));
    });
    EXPECT_TRUE(cache().fixturesOfLayer(first()).test(orphan));

    // A removed fixture leaves its layer and the visible set.
    commitEdit([&] { Archive::removeObject(FIXTURE_ARRAY_ID, Archive::getObject(FIXTURE_ARRAY_ID, added)); });
    EXPECT_FALSE(cache().fixturesOfLayer(first()).test(added));
    EXPECT_FALSE(cache().visibleFixtures().test(added));
}

TEST_F(LayerCacheTest, ATemplateKindChangeMovesTheFixtureBetweenTheMaps)
{
    cache().setRootNodesVisible(false);
    ZentavoSelectionManager::instance()->select(FIXTURE_ARRAY_ID, fixtureBits({1}), SelectionManager::Select);
    // Hiding the root nodes has already emitted once, so the record is emptied to count only the
    // edits below.
    emitted.clear();
    editFixture(fixture(1), [this](Fixture &fixture) { fixture.templateId = smallProject().rootTemplate; });
    EXPECT_EQ(idsOf(cache().fixturesOfLayer(first())), "{0 2}");
    EXPECT_EQ(idsOf(cache().rootNodesOfLayer(first())), "{1 5}");
    // Fixture 1 stays on its layer but is now a root node, and those are hidden, so it leaves {0 1
    // 2 3 4} and is deselected.
    EXPECT_EQ(emitted, Emitted{"{0 2 3 4} -{1}"});
    EXPECT_EQ(selectedFixtures(), "{}");

    // Back to a panel type; a change between two panel types moves nothing.
    editFixture(fixture(1), [this](Fixture &fixture) { fixture.templateId = smallProject().otherPanelTemplate; });
    EXPECT_EQ(idsOf(cache().fixturesOfLayer(first())), "{0 1 2}");
    EXPECT_EQ(emitted.back(), "{0 1 2 3 4} -{}");
    editFixture(fixture(1), [this](Fixture &fixture) { fixture.templateId = smallProject().panelTemplate; });
    EXPECT_EQ(emitted.size(), 2u);
}

using LayerCacheDeathTest = ::testing::Test;

// Uses the plain test base, as the usual setup would create the cache. The threadsafe style runs
// each death statement in a freshly started process, so an instance made by other cases is not
// inherited, and the create in one statement does not affect the parent.
TEST_F(LayerCacheDeathTest, InstanceBeforeCreateAndCreateTwice)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(LayerCache::instance(), "Assert: 'instance' is FALSE at line 37 in file appengine/layer_cache");
    EXPECT_DEATH(
        {
            LayerCache::create();
            LayerCache::create();
        },
        "Assert: '!instance' is FALSE at line 28 in file appengine/layer_cache");
}

} // namespace
