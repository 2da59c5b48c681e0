/*
 * Runs the layer commands and the change of fixture type on the small project, mostly as harness
 * rows of set-up, commands, outcome and check. Helpers such as setOrders and bind commit a
 * starting state, and layer, fixture, orders and itemsTemplate read the result back. Some state
 * lives outside the archive: the next layer order, the next stacking order, the library template
 * lookup and the installed layout. setOrders and beforeCommands set the two counters, while SetUp
 * and TearDown look after the lookup and the layout, so that one test does not leak into the next.
 */
#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/ProjectTemplates.h"
#include "command_helpers/StackingOrder.h"
#include "commands/FixtureLayout.h"
#include "commands/FixtureTypeCommands.h"
#include "commands/GenericPropertyCommand.h"
#include "commands/LayerCommands.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace layer_and_type_test {
namespace {

using namespace command_test;

// Two different addresses, both non-zero because 0 is what a fixture without an association holds.
constexpr quint64 NodeOfFirst = 0x00A1B2C3D4E50000ull;
constexpr quint64 NodeOfOther = 0x00A1B2C3D4E60000ull;
// A library panel of 1.25 mm, finer than the project's 2.5 and 3.125 mm.
constexpr FixTemplateKey finerKey{9, 3, 0x1A2};

// Built on first use and kept until the program ends, since the lookup hands out its address.
const FixtureTemplate &finerTemplate()
{
    static const FixtureTemplate made = [] {
        FixtureTemplate t;
        t.name = QStringLiteral("fine panel");
        t.key = finerKey;
        t.setDimensions(100, 100, 125, 125);
        return t;
    }();
    return made;
}

// Gives null if there is no such layer. The static handle keeps the object alive until the next
// call, so do not hold the pointer of one layer while asking for another.
const Layer *layer(quint32 id)
{
    static Archive::ConstObjectPtr held;
    held = Archive::getObject(LAYER_ARRAY_ID, id);
    return held.as<Layer>();
}

// Returns a copy that does not depend on the handle. The fixture must exist, as the result is
// dereferenced unchecked.
Fixture fixture(quint32 id)
{
    return *Archive::getObject(FIXTURE_ARRAY_ID, id).as<Fixture>();
}

// Lists the layers with ids 0 to 3 as id:order and leaves out missing ones. Layers 0, 1 and 2 at
// 0, 100 and 200 give "0:0 1:100 2:200". A test with higher ids would not see them here.
std::string orders()
{
    std::string text;
    for (quint32 id = 0; id < 4; ++id) {
        if (const Layer *found = layer(id))
            text += (text.empty() ? "" : " ") + std::to_string(id) + ":" + std::to_string(found->index);
    }
    return text;
}

// The place in the list is the layer id, so {0, 100, 200} sets layers 0, 1 and 2 and creates those
// that are missing. Layers beyond the end of the list keep their order.
void setOrders(std::initializer_list<qint32> values)
{
    commitEdit([&] {
        quint32 id = 0;
        for (const qint32 order : values) {
            Archive::ObjectId layerId = id;
            // Asks for the pending object because this runs inside an open edit.
            if (!Archive::getPendingObject(LAYER_ARRAY_ID, id).as<Layer>())
                Archive::addObject(LAYER_ARRAY_ID, layerId, Archive::ObjectPtr(std::make_shared<Layer>()));
            Archive::editObject(LAYER_ARRAY_ID, id).as<Layer>()->index = order;
            ++id;
        }
    });
    // Comes after the commit because the counter is worked out from the stored layers: with orders
    // 0 and 100 the next layer gets 101. Without this call it would still hold the value of an
    // earlier row.
    setNextLayerOrder(layerOrderAfterLayers());
}

// The factory of a command built by a function when its row runs (not for failure rows).
CommandFactory built(std::function<std::unique_ptr<ArchiveCommand>()> build)
{
    return [build](const InjectedFailure *) { return build(); };
}

// Moves every fixture it lays out 1,000 units to the right, so that a layout shows.
class ShiftingLayout : public FixtureLayout
{
public:
    std::map<quint32, QPointF> layoutForTemplateSize(const CapturedFixtureLayout &layout, quint32 width,
                                                     quint32 height) const override
    {
        // The base layout is kept and then shifted, so a fixture it puts at x 320 comes back at
        // 1,320. That offset tells a position from this class apart from one of the default
        // layout.
        std::map<quint32, QPointF> positions = FixtureLayout::layoutForTemplateSize(layout, width, height);
        for (auto &[id, position] : positions)
            position += QPointF(1000, 0);
        lastSize = QSize(int(width), int(height));
        return positions;
    }
    // Written by the const layout method, hence mutable; a test reads it to see which template
    // size was asked for.
    mutable QSize lastSize;
};

class LayerAndTypeCommandsTest : public CommandHarnessTest
{
protected:
    // The base set-up runs first. The lookup then knows finerKey and answers null for other keys,
    // which is what makes a type unknown to the library.
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        setLibraryTemplateLookup([](const FixTemplateKey &key) -> const FixtureTemplate * {
            return key == finerKey ? &finerTemplate() : nullptr;
        });
    }
    void TearDown() override
    {
        // The installed layout is a local object of a test body that has ended by now, so the
        // pointer is dropped before anything else runs.
        FixtureLayout::install(nullptr);
        setLibraryTemplateLookup({});
        CommandHarnessTest::TearDown();
    }
    void beforeCommands() override
    {
        // A fixed start keeps the stacking orders from depending on what ran before.
        setNextStackingOrder(5);
        // Panels have their adjustment items.
        commitEdit([&] {
            // Indexes 0 to 4 are the panels. Index 5 is the root node and gets no items.
            for (int n = 0; n < 5; ++n)
                addSeamItems(f(n), fixture(f(n)).templateId);
        });
    }

    // Turns a place in the small project, 0 to 5, into the archive id; at() throws outside that
    // range.
    quint32 f(int n) const { return smallProject().fixtures.at(n); }
    quint32 firstLayer() const { return smallProject().firstLayer; }
    quint32 secondLayer() const { return smallProject().secondLayer; }
    // Takes places in the small project but sets the bits of the archive ids, which is what the
    // commands expect. Use idSet for raw ids.
    Bitvector fixtures(std::initializer_list<int> indexes) const
    {
        Bitvector set(Group::FixtureBits);
        for (const int n : indexes)
            set.set(f(n), true);
        return set;
    }
    // Associates the fixture with a node outside the undo stack, as a starting state for the type
    // changes.
    void bind(int n, quint64 address) const
    {
        commitEdit([&] {
            NodeAddressChanges change{{f(n), address}};
            swapNodeAddresses(change);
        });
    }
    // The template the adjustment items were made for. Compared with the template of the fixture,
    // it shows whether a type change rebuilt them. The place must be that of a panel, which has
    // items.
    quint32 itemsTemplate(int n) const
    {
        return Archive::getObject(MIREL_ITEMS_ARRAY_ID, f(n)).as<MirelItems>()->fixtureTemplateId;
    }
};

TEST_F(LayerAndTypeCommandsTest, LayersAreRenamedAndHiddenThroughTheGenericPropertyCommand)
{
    // Stores the name without a command, so that the rename to the same name finds nothing to
    // change.
    const auto named = [&] { commitEdit([&] { Archive::editObject(LAYER_ARRAY_ID, 0).as<Layer>()->name = "Front"; }); };
    runRows({
        {"rename",
         {},
         {built([] { return Layers::Commands::setName(0, QStringLiteral("Front")); })},
         pushed(),
         [&] { EXPECT_EQ(layer(0)->name.toStdString(), "Front"); },
         "Rename Layer"},
        {"two renames stay two steps",
         {},
         {built([] { return Layers::Commands::setName(0, QStringLiteral("Front")); }),
          built([] { return Layers::Commands::setName(0, QStringLiteral("Back")); })},
         pushed(2),
         [&] { EXPECT_EQ(layer(0)->name.toStdString(), "Back"); }},
        {"the present name",
         named,
         {built([] { return Layers::Commands::setName(0, QStringLiteral("Front")); })},
         refused()},
        {"a layer that does not exist",
         {},
         {built([] { return Layers::Commands::setName(7, QStringLiteral("Front")); })},
         refused()},
        {"hide",
         {},
         {built([] { return Layers::Commands::setVisible(1, false); })},
         pushed(),
         [&] { EXPECT_FALSE(layer(1)->visible); },
         "Set Layer Visibility"},
        {"already visible", {}, {built([] { return Layers::Commands::setVisible(1, true); })}, refused()},
    });
}

TEST_F(LayerAndTypeCommandsTest, NewLayersTakeTheNextOrderAndANameFromTheirId)
{
    // Creating a layer takes the counter's value and moves the counter up by 100: layer 2 gets
    // 101, layer 3 gets 201 and 301 is left for the next. The name uses the id plus one, so id 2
    // becomes "Layer 3". Undo removes the layers in reverse, 3 before 2, as the event list states.
    runRows({
        {"orders 0 and 100: 101, then 201",
         [] {
             setOrders({0, 100});
         },
         {make<CreateLayerCommand>(), make<CreateLayerCommand>()},
         pushed(),
         [&] {
             EXPECT_EQ(orders(), "0:0 1:100 2:101 3:201");
             EXPECT_EQ(layer(2)->name.toStdString(), "Layer 3");
             EXPECT_EQ(layer(3)->name.toStdString(), "Layer 4");
             EXPECT_TRUE(layer(2)->visible);
             // Undo and redo put the same layers back; the counter moved on creation only.
             EXPECT_EQ(nextLayerOrder(), 301);
         },
         "Layer",
         std::vector<std::string>{"redo created 10 {2}", "redo created 10 {3}", "undo removed 10 {3}",
                                  "undo removed 10 {2}", "undo again removed 10 {3}", "undo again removed 10 {2}"}},
        {"with the fixtures sent to it",
         [] {
             setOrders({0, 100});
         },
         {make<CreateLayerAndSendFixturesCommand>(fixtures({0, 3}))},
         pushed(),
         [&] {
             // Membership is stored twice, as the set in the layer and as layerId in the fixture,
             // and both must agree. Fixture 0 comes from the first layer and fixture 3 from the
             // second, so both old layers have to lose a member.
             EXPECT_EQ(layer(2)->fixtures, (std::set<quint32>{f(0), f(3)}));
             EXPECT_EQ(fixture(f(3)).layerId, 2u);
             EXPECT_FALSE(layer(firstLayer())->fixtures.count(f(0)));
             EXPECT_FALSE(layer(secondLayer())->fixtures.count(f(3)));
         },
         "Layer"},
        {"no fixture to send", {}, {make<CreateLayerAndSendFixturesCommand>(idSet({70}))}, refused()},
        {"a failure on the way", {}, {make<CreateLayerAndSendFixturesCommand>(fixtures({0}))}, failedRedo()},
    });
}

TEST_F(LayerAndTypeCommandsTest, ALayerIsRefusedWhenTheProjectHoldsTheLimit)
{
    // The small project has two layers and the loop adds 997, for n from 2 to 998, which makes
    // 999. One more has to be refused.
    commitEdit([] {
        for (int n = 2; n < 999; ++n) {
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(LAYER_ARRAY_ID, id, Archive::ObjectPtr(std::make_shared<Layer>()));
        }
    });
    std::unique_ptr<ArchiveCommand> command = std::make_unique<CreateLayerCommand>();
    EXPECT_FALSE(executeCommand(command));
    ASSERT_EQ(harness.shownRefusals().size(), 1u);
    // rfind from position 0 matches at the start of the text or not at all, so this checks the
    // beginning of the message and leaves its remainder open.
    EXPECT_EQ(harness.shownRefusals().front().rfind("Layer | There is insufficient capacity to add 1 layer", 0), 0u)
        << harness.shownRefusals().front();
}

TEST_F(LayerAndTypeCommandsTest, DeletingLayersDeletesTheirFixturesAfterAConfirmation)
{
    // Counts the questions over the whole table. They come from the rows confirmed, 2.5 mm panels,
    // both layers, declined and database failure, which makes five; undoing and redoing must not
    // ask again.
    int asked = 0;
    // The returned function runs after answer has returned, so it holds yes by value; asked lives
    // in the test body and can be held by reference.
    const auto answer = [&](bool yes) {
        return [&asked, yes] {
            ++asked;
            return yes;
        };
    };
    const auto emptyThirdLayer = [] { setOrders({0, 100, 200}); };
    // The empty layer is deleted although its answer would be no, because nothing is asked. For a
    // layer with fixtures an empty confirmation function counts as a no.
    runRows({
        {"an empty layer asks nothing",
         emptyThirdLayer,
         {make<DeleteLayersCommand>(2u, std::function<bool()>(answer(false)))},
         pushed(),
         [&] { EXPECT_EQ(layer(2), nullptr); },
         "Delete Layer"},
        {"a layer with fixtures, confirmed",
         {},
         {make<DeleteLayersCommand>(secondLayer(), std::function<bool()>(answer(true)))},
         pushed(),
         [&] {
             EXPECT_EQ(layer(secondLayer()), nullptr);
             EXPECT_FALSE(Archive::getObject(FIXTURE_ARRAY_ID, f(3)));
             EXPECT_FALSE(Archive::getObject(GROUP_ARRAY_ID, smallProject().groupB)) << "its group went with it";
         },
         "Delete Layer",
         std::vector<std::string>{"redo removed 10 {1}", "redo removed 10 {1}", "redo again removed 10 {1}"}},
        {"the layer of every 2.5 mm panel: the canvas pitch follows, undo restores it",
         [&] {
             // Fixtures 0 and 1 join fixture 3 on the second layer, which then holds the 2.5 mm
             // panels of the project. Deleting it leaves a panel of 3.125 mm, and that has to
             // become the canvas pitch.
             commitEdit([&] {
                 std::map<quint32, quint32> moved{{f(0), secondLayer()}, {f(1), secondLayer()}};
                 swapFixtureLayers(moved);
                 auto *canvas = Archive::editObject(canvasPropertiesRef).as<CanvasProperties>();
                 canvas->interpolated = true;
                 canvas->pixelPitch = 2.5;
             });
         },
         {make<DeleteLayersCommand>(secondLayer(), std::function<bool()>(answer(true)))},
         pushed(),
         [&] {
             const auto canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
             EXPECT_EQ(canvas->pixelPitch, 3.125);
             EXPECT_FALSE(canvas->interpolated);
             // No fixture uses the 2.5 mm type any longer, so its template leaves the project with
             // the last of them.
             EXPECT_FALSE(Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, smallProject().panelTemplate));
         }},
        {"both layers",
         {},
         {make<DeleteLayersCommand>(idSet({0, 1}), std::function<bool()>(answer(true)))},
         pushed(),
         [&] { EXPECT_EQ(Archive::objectCount(FIXTURE_ARRAY_ID), 0u); },
         "Delete Layers"},
        {"declined", {}, {make<DeleteLayersCommand>(secondLayer(), std::function<bool()>(answer(false)))}, refused()},
        {"no confirmation to ask", {}, {make<DeleteLayersCommand>(secondLayer(), std::function<bool()>())}, refused()},
        {"no such layer", {}, {make<DeleteLayersCommand>(5u, std::function<bool()>(answer(true)))}, refused()},
        {"a database failure in the middle",
         {},
         {make<DeleteLayersCommand>(firstLayer(), std::function<bool()>(answer(true)))},
         failedRedo()},
    });
    // Once per command run that has fixtures (the first row asks none).
    EXPECT_EQ(asked, 5);
}

TEST_F(LayerAndTypeCommandsTest, ReorderingRenumbersEveryLayer)
{
    // A 0, B 100, C 200 are layers 0, 1 and 2.
    const auto threeLayers = [] { setOrders({0, 100, 200}); };
    // A move takes the layer out and puts it above the target, or below it with the last argument
    // set; an exchange swaps the two. The layers are then numbered 0, 100, 200 from the bottom.
    runRows({
        {"C above A",
         threeLayers,
         {make<MoveLayerIndexCommand>(2u, 0u, false, false)},
         pushed(),
         [] {
             // From A, B, C the move gives A, C, B, so A has 0, C has 100 and B has 200. Below A
             // it would be C, A, B, and the exchange gives C, B, A.
             EXPECT_EQ(orders(), "0:0 1:200 2:100");
             EXPECT_EQ(nextLayerOrder(), 300);
         },
         "Change Layer Order"},
        {"C past the end below A",
         threeLayers,
         {make<MoveLayerIndexCommand>(2u, 0u, false, true)},
         pushed(),
         [] { EXPECT_EQ(orders(), "0:100 1:200 2:0"); }},
        {"C and A exchanged",
         threeLayers,
         {make<MoveLayerIndexCommand>(2u, 0u, true, false)},
         pushed(),
         [] { EXPECT_EQ(orders(), "0:200 1:100 2:0"); }},
        {"equal orders from elsewhere are each renumbered",
         [] {
             // Three equal orders leave no gap to move into, so new numbers are needed for layers
             // that were not moved as well. C ends above A, with B between them.
             setOrders({0, 0, 0});
         },
         {make<MoveLayerIndexCommand>(2u, 0u, false, false)},
         pushed(),
         [] { EXPECT_EQ(orders(), "0:0 1:100 2:200"); }},
        {"a target that is gone", threeLayers, {make<MoveLayerIndexCommand>(2u, 8u, false, false)}, refused()},
        {"an exchange with itself", threeLayers, {make<MoveLayerIndexCommand>(1u, 1u, true, false)}, refused()},
    });
}

// The exchange of A and B leaves C at 200 untouched. A counter worked out from the two moved
// layers alone could fall at or below C, and a new layer would then not land on top.
TEST_F(LayerAndTypeCommandsTest, UndoOfAReorderLeavesTheNextOrderAboveEveryLayer)
{
    struct Row
    {
        const char *name;
        quint32 layer;
        quint32 target;
        bool exchange;
    };
    for (const Row &row : {Row{"A and B exchanged", 0, 1, true}, Row{"C above A", 2, 0, false}}) {
        SCOPED_TRACE(row.name);
        // Each pass starts again from the same three orders and the counter that belongs to them.
        setOrders({0, 100, 200});
        std::unique_ptr<ArchiveCommand> command =
            std::make_unique<MoveLayerIndexCommand>(row.layer, row.target, row.exchange, false);
        ASSERT_TRUE(executeCommand(command));
        harness.stack().undo();
        EXPECT_EQ(orders(), "0:0 1:100 2:200");
        EXPECT_EQ(nextLayerOrder(), 300) << "above C, not only above the layers the command moved";
        // Empties the history, so that the undo of the next pass meets its own command.
        harness.stack().clear();
    }
}

// Three things are followed through a change of type: the fixture's template, the adjustment items
// made for it, and the node association, which is dropped for fixtures whose type really changes.
TEST_F(LayerAndTypeCommandsTest, ChangingTheTypeRebuildsThePanelsAndUnbindsThem)
{
    const FixTemplateKey other = SmallProject::otherPanelKey;
    const quint32 otherTemplate = smallProject().otherPanelTemplate;
    // Binds one panel of the old type and one that already has the new type, so the rows can tell
    // a dropped association from a kept one.
    const auto bound = [&] {
        bind(0, NodeOfFirst);
        bind(2, NodeOfOther);
    };
    // Declared ahead of the rows because one of them installs its address; it has to live until
    // they have run.
    ShiftingLayout shifting;
    runRows({
        {"two panels and a root node: the panels change",
         bound,
         {make<ChangeFixtureTypeCommand>(fixtures({0, 1, 5}), other)},
         pushed(),
         [&] {
             EXPECT_EQ(fixture(f(0)).templateId, otherTemplate);
             EXPECT_EQ(fixture(f(1)).templateId, otherTemplate);
             // A root node in the selection is passed over and does not cause a refusal, as long
             // as a panel is left to change.
             EXPECT_EQ(fixture(f(5)).templateId, smallProject().rootTemplate);
             EXPECT_EQ(itemsTemplate(0), otherTemplate);
             EXPECT_EQ(fixture(f(0)).nodeAddress, 0u) << "the association is dropped";
             EXPECT_TRUE(Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, smallProject().panelTemplate))
                 << "fixture 3 still uses the old type";
         },
         "Change Fixture Type"},
        {"a fixture of the new type keeps its association",
         bound,
         {make<ChangeFixtureTypeCommand>(fixtures({0, 2}), other)},
         pushed(),
         [&] {
             // Both fixtures are in the command. Fixture 0 changes type and loses its address,
             // while fixture 2 has the type already and must keep its own.
             EXPECT_EQ(fixture(f(0)).nodeAddress, 0u);
             EXPECT_EQ(fixture(f(2)).nodeAddress, NodeOfOther);
         }},
        {"the last fixtures of a type: it leaves the project, undo brings it back under its id",
         {},
         {make<ChangeFixtureTypeCommand>(fixtures({0, 1, 3}), other)},
         pushed(),
         [&] {
             // Fixtures 0, 1 and 3 are the last of the panel type, so the template is removed in
             // the same step. Undo has to bring it back under the same id, because the restored
             // fixtures refer to it by that id.
             EXPECT_FALSE(Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, smallProject().panelTemplate));
             EXPECT_EQ(itemsTemplate(3), otherTemplate);
         }},
        {"laid out for the new size",
         [&] { FixtureLayout::install(&shifting); },
         {make<ChangeFixtureTypeCommand>(fixtures({1}), other)},
         pushed(),
         [&] {
             // The default layout leaves fixture 1 at x 320 and the shift adds 1,000. The size
             // noted by the layout is that of the new type, not of the panel being replaced.
             EXPECT_EQ(fixture(f(1)).position, QPointF(1320, 0));
             EXPECT_EQ(shifting.lastSize, QSize(160, 160));
         }},
        {"the type they have", {}, {make<ChangeFixtureTypeCommand>(fixtures({2, 4}), other)}, refused()},
        {"a root node type", {}, {make<ChangeFixtureTypeCommand>(fixtures({0}), SmallProject::rootKey)}, refused()},
        {"an unknown type",
         {},
         {make<ChangeFixtureTypeCommand>(fixtures({0}), FixTemplateKey{77, 3, 0x1A2})},
         refused()},
        {"a database failure in the middle",
         bound,
         {make<ChangeFixtureTypeCommand>(fixtures({0, 1, 3}), other)},
         failedRedo()},
        {"a database failure on undo",
         bound,
         {make<ChangeFixtureTypeCommand>(fixtures({0, 1, 3}), other)},
         failedUndo()},
    });
}

TEST_F(LayerAndTypeCommandsTest, ATypeOfAFinerPitchRescalesTheNewLayoutWithTheCanvas)
{
    ShiftingLayout shifting;
    FixtureLayout::install(&shifting);
    // Two effects meet here: the layout positions the changed fixture in units of the old pitch,
    // and the canvas then goes from 2.5 to 1.25 mm. The rescaling has to cover the new position
    // too, and just once.
    runRow({"to 1.25 mm on a 2.5 mm canvas",
            [] {
                commitEdit([] {
                    auto *canvas = Archive::editObject(canvasPropertiesRef).as<CanvasProperties>();
                    canvas->interpolated = true;
                    canvas->pixelPitch = 2.5;
                    // The project held the finer type once: its state objects stayed.
                    addFixtureTemplateStateObjects(
                        finerTemplate(), *Archive::editObject(fixtureUsageTrackerRef).as<FixtureUsageTracker>());
                });
            },
            {make<ChangeFixtureTypeCommand>(fixtures({1}), finerKey)},
            pushed(),
            [&] {
                EXPECT_EQ(Archive::getObject(canvasPropertiesRef).as<CanvasProperties>()->pixelPitch, 1.25);
                // The layout's 1,320 at 2.5 mm is 660 at 1.25 mm; the others only rescale.
                EXPECT_EQ(fixture(f(1)).position, QPointF(660, 0));
                // The ratio of 1.25 to 2.5 halves positions, so y goes from 400 to 200. Fixture 3
                // was not part of the command and gets no shift of 1,000.
                EXPECT_EQ(fixture(f(3)).position, QPointF(0, 200));
                // The finer type enters the project during the command, so its id is not known
                // beforehand. The items are compared with what the fixture now refers to.
                EXPECT_EQ(itemsTemplate(1), fixture(f(1)).templateId);
            }});
}

TEST_F(LayerAndTypeCommandsTest, FixturesAreSentToAnotherLayer)
{
    // Fixture 3 is already on the second layer, so of {0, 3} just fixture 0 moves. When no fixture
    // is left to move, as with {3, 4}, the command is refused.
    runRows({
        {"a mix: only the others move",
         {},
         {make<SendFixturesToLayerCommand>(fixtures({0, 3}), secondLayer())},
         pushed(),
         [&] {
             // Checks both sides of the link, and that the old layer no longer lists the fixture;
             // otherwise it would belong to two layers at once.
             EXPECT_EQ(fixture(f(0)).layerId, secondLayer());
             EXPECT_TRUE(layer(secondLayer())->fixtures.count(f(0)));
             EXPECT_FALSE(layer(firstLayer())->fixtures.count(f(0)));
         },
         "Send Fixtures To Layer"},
        {"their own layer", {}, {make<SendFixturesToLayerCommand>(fixtures({3, 4}), secondLayer())}, refused()},
        {"a layer that is gone", {}, {make<SendFixturesToLayerCommand>(fixtures({0}), 6u)}, refused()},
    });
}

} // namespace
} // namespace layer_and_type_test
