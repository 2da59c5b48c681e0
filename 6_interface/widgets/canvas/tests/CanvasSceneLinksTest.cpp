/*
 * Changes the wiring, layers and display switches of a test project and checks the table of links
 * that the canvas scene derives from them. A link is identified by its source fixture, link point
 * and target, and small helpers reduce the table to sets of such keys for comparison. Changes
 * enter through the project's change sets, through the shared geometry cache for a drag, or
 * through the scene record's own switches. Repaints are observed through the scene's changed
 * signal, which arrives only after events are processed, so the order of connecting, changing and
 * collecting matters.
 */
#include "widgets/canvas/tests/WiredCanvasProject.h"

#include "appengine/actions/ContextMenuActions.h"
#include "appengine/tools/FixtureTopologyCorrectionsTool.h"

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using canvas_test::WiredCanvasProject;
using canvas_test::WiredFixture;

namespace {

using LinkKey = std::tuple<quint32, quint8, quint32>;

// Leaves out geometry, visibility and error state, so hidden links are included and a comparison
// is about the wiring alone.
std::set<LinkKey> linkKeys(const CanvasScenePrivate &record)
{
    std::set<LinkKey> keys;
    for (const CanvasLink &link : record.links.links())
        keys.insert({link.from, link.linkPoint, link.to});
    return keys;
}

std::set<LinkKey> visibleLinks(const CanvasScenePrivate &record)
{
    std::set<LinkKey> keys;
    for (const CanvasLink &link : record.links.links()) {
        if (link.visible)
            keys.insert({link.from, link.linkPoint, link.to});
    }
    return keys;
}

// Panel id at column id of the row, on the layer, feeding the fixtures of its map.
WiredFixture panel(quint32 id, quint32 layerId, const std::map<quint8, quint32> &links = {})
{
    WiredFixture fixture;
    fixture.id = id;
    fixture.layerId = layerId;
    // The position follows from the id, so panel 2 sits at (200, 0). Different ids give different
    // places, and a link between two panels has a length.
    fixture.position = QPointF(100.0 * id, 0);
    fixture.links = links;
    return fixture;
}

// The rectangles the scene repainted, as its changed signal reports them once events ran.
struct Repaints
{
    // Repaints already asked for are reported first, so the spy sees only what comes after.
    explicit Repaints(QGraphicsScene &scene) : settled(settle()), spy(&scene, &QGraphicsScene::changed) { }
    // Returns a value only so that it can initialise a member, which makes it run before the spy
    // is connected.
    static bool settle()
    {
        QCoreApplication::processEvents();
        return true;
    }
    // Processes events first, because the scene collects its changes and emits them from the event
    // loop. The spy is emptied afterwards, so the next call returns only newer repaints.
    QList<QRectF> take()
    {
        QCoreApplication::processEvents();
        QList<QRectF> rects;
        for (const QList<QVariant> &signal : spy)
            rects += signal.at(0).value<QList<QRectF>>();
        spy.clear();
        return rects;
    }
    // Must stay declared before the spy: members are initialised in declaration order, and that
    // order keeps earlier repaints out of the spy.
    bool settled;
    QSignalSpy spy;
};

QRectF lineRect(const QLineF &line)
{
    // A link may run left or upwards, which would give a negative width or height. Normalising
    // makes the rectangles fit to be united and compared.
    return QRectF(line.p1(), line.p2()).normalized();
}

} // namespace

TEST(CanvasSceneLinks, ChangeSetsKeepTheTableEqualToTheWiring)
{
    WiredCanvasProject project;
    CanvasScenePrivate &record = project.record();
    struct Step
    {
        const char *what;
        std::function<void()> change;
        std::set<LinkKey> expected;
    };
    // The steps build on one another in a single project, so their order matters. The expected set
    // is the whole table after the step, not what the step added.
    const Step steps[] = {
        {"a fixture added with the one it feeds, the upstream one first",
         [&] {
             project.change({panel(2, 0, {{255, 1}}), panel(1, 0)});
         },
         {{2, 255, 1}}},
        {"and the other way round",
         [&] {
             project.change({panel(3, 0), panel(4, 0, {{255, 3}})});
         },
         {{2, 255, 1}, {4, 255, 3}}},
        {"retargeted", [&] { project.edit(2, [](Fixture &f) {
                                 // No fixture 5 exists yet, so fixture 2 has no drawn link and
                                 // just the one from 4 to 3 remains.
                                 f.links = {{255, 5}};
                             }); }, {{4, 255, 3}}},
        {"retargeted at a fixture that arrives in the same set",
         [&] {
             Archive::EditTransaction transaction(project.database.id());
             // The link is written before its target is added. Both are in one transaction, so the
             // link has to be resolved against the finished set.
             Archive::editObject(FIXTURE_ARRAY_ID, 2).as<Fixture>()->links = {{255, 5}, {0, 1}};
             auto fixture = std::make_unique<Fixture>(project.templateId);
             fixture->position = QPointF(500, 0);
             Archive::ObjectId id = 5;
             Archive::addObject(FIXTURE_ARRAY_ID, id, Archive::ObjectPtr(std::move(fixture)), project.database.id());
             transaction.commit();
         },
         {{4, 255, 3}, {2, 255, 5}, {2, 0, 1}}},
        {"a link point dropped",
         [&] { project.edit(2, [](Fixture &f) {
                   f.links = {{255, 5}};
               }); },
         {{4, 255, 3}, {2, 255, 5}}},
        {"a second feed of a fixture replaces the first",
         [&] { project.edit(4, [](Fixture &f) {
                   // Fixture 2 still names 5 in its own links, but a fixture has one feed in the
                   // table, so the link from 4 takes its place.
                   f.links = {{255, 5}};
               }); },
         {{4, 255, 5}}},
        {"the downstream fixture removed while the upstream one still names it", [&] { project.change({}, {5}); }, {}},
        {"a link to a fixture removed in the same set is never drawn",
         [&] {
             project.change({panel(6, 0, {{255, 3}})}, {3});
         },
         {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(linkKeys(record), step.expected);
        // Nothing may wait for a later event: once the change set is through, no link is pending
        // and no area is left to repaint.
        EXPECT_TRUE(record.pendingLinks.empty());
        EXPECT_EQ(record.linkDirtyRect, QRectF(0, 0, 0, 0)) << "flushed by the change set";
        // Every link runs from the upstream item's output point to the downstream item's input.
        for (const CanvasLink &link : record.links.links()) {
            const CanvasFixture *up = project.item(link.from);
            const CanvasFixture *down = project.item(link.to);
            // Stops the test before a missing item is dereferenced below.
            ASSERT_TRUE(up && down);
            EXPECT_EQ(link.line.p1(), up->mapToScene(up->outputPoint(link.linkPoint)));
            EXPECT_EQ(link.line.p2(), down->mapToScene(down->inputPoint()));
        }
    }
}

TEST(CanvasSceneLinks, OneChangeSetRepaintsItsLinksOnce)
{
    WiredCanvasProject project;
    CanvasScenePrivate &record = project.record();
    project.change({panel(0, 0, {{255, 1}}), panel(1, 0), panel(2, 0)});
    // Taken before the edit, as the link's line is replaced when its target changes from 1 to 2.
    const QRectF before = lineRect(record.links.link(0, 255)->line);
    Repaints repaints(*project.scene);
    project.edit(0, [](Fixture &fixture) { fixture.links = {{255, 2}}; });
    const QRectF after = lineRect(record.links.link(0, 255)->line);
    // One rectangle around the old and the new arrow, with a margin of 6 for what is drawn beside
    // the line.
    const QRectF expected = (before | after).adjusted(-6, -6, 6, 6);
    const QList<QRectF> rects = repaints.take();
    EXPECT_EQ(rects.count(expected), 1) << "one flush covers the old and the new arrow";
    EXPECT_EQ(rects.count(project.scene->sceneRect()), 0);
}

TEST(CanvasSceneLinks, DraggingRepaintsOnlyTheDraggedFixturesLinks)
{
    WiredCanvasProject project;
    CanvasScenePrivate &record = project.record();
    project.change({panel(0, 0, {{255, 1}}), panel(1, 0, {{255, 2}}), panel(2, 0), panel(3, 0)});
    // Two screen pixels per scene unit: the margin is 3 scene units. (The spy is connected before
    // the view, so the scene reports its repaints as rectangles.)
    Repaints repaints(*project.scene);
    QGraphicsView view(project.scene.get());
    view.scale(2, 2);
    // Discards the repaints caused by attaching and scaling the view.
    repaints.take();
    // Copies of the lines, since the refresh below changes the ones in the table.
    const QLineF into = record.links.link(0, 255)->line;
    const QLineF out = record.links.link(1, 255)->line;
    CanvasGeometryCache &cache = CanvasGeometryCache::instance();
    Bitvector dragged(CanvasScenePrivate::FixtureSlots);
    // Sets up a drag of fixture 1 in the shared cache without any mouse event, then refreshes just
    // that fixture. It has a link coming in and one going out, so both must follow.
    dragged.set(1);
    cache.dragMode = CanvasGeometryCache::DragFixtures;
    cache.dragIds = dragged;
    cache.setDragOffset(QPointF(10, 30));
    record.refreshFixtureGeometry(dragged);

    const CanvasFixture *moved = project.item(1);
    EXPECT_EQ(record.links.link(0, 255)->line.p2(), moved->mapToScene(moved->inputPoint()));
    EXPECT_EQ(record.links.link(1, 255)->line.p1(), moved->mapToScene(moved->outputPoint(255)));
    EXPECT_EQ(record.links.link(0, 255)->line.p2(), into.p2() + QPointF(10, 30));
    // Old and new places of both links in one rectangle. The margin is 6 screen pixels, which at a
    // scale of 2 is 3 scene units.
    const QRectF expected = (lineRect(into) | lineRect(out) | lineRect(record.links.link(0, 255)->line) |
                             lineRect(record.links.link(1, 255)->line))
                                .adjusted(-3, -3, 3, 3);
    const QList<QRectF> rects = repaints.take();
    EXPECT_EQ(rects.count(expected), 1);
    EXPECT_EQ(rects.count(project.scene->sceneRect()), 0) << "no repaint of the whole scene";
    cache.setDragOffset(QPointF());
    // The cache is shared by the whole process, so a drag left active would reach later tests.
    cache.dragMode = CanvasGeometryCache::DragNothing;
}

TEST(CanvasSceneLinks, LinksShowWhileTopologyIsShownAndBothEndsAreOnVisibleLayers)
{
    WiredCanvasProject project;
    CanvasScenePrivate &record = project.record();
    QAction errorsAction;
    ContextMenuActions::registerAction(ContextMenuActions::ShowTopologyErrors, &errorsAction);
    // 0 -> 1 on the shown layer; 2 -> 3 from the shown layer into the hidden one.
    project.change({panel(0, 0, {{255, 1}}), panel(1, 0), panel(2, 0, {{255, 3}}), panel(3, 1)});
    EXPECT_EQ(linkKeys(record), (std::set<LinkKey>{{0, 255, 1}, {2, 255, 3}}));
    EXPECT_EQ(visibleLinks(record), (std::set<LinkKey>{{0, 255, 1}}));

    project.setLayerVisible(1, true);
    EXPECT_EQ(visibleLinks(record), (std::set<LinkKey>{{0, 255, 1}, {2, 255, 3}}));

    record.setTopologyVisible(false);
    EXPECT_TRUE(visibleLinks(record).empty());
    EXPECT_FALSE(errorsAction.isEnabled()) << "errors cannot show without the topology";
    // Setting a layer visible must not bring links back while the topology is switched off: both
    // conditions have to hold.
    project.setLayerVisible(0, true);
    EXPECT_TRUE(visibleLinks(record).empty());

    record.setTopologyVisible(true);
    EXPECT_TRUE(errorsAction.isEnabled());
    EXPECT_EQ(visibleLinks(record), (std::set<LinkKey>{{0, 255, 1}, {2, 255, 3}}));
    // Both links start on layer 0, so hiding it hides them, even though the target of the second
    // is on the visible layer 1.
    project.setLayerVisible(0, false);
    EXPECT_TRUE(visibleLinks(record).empty());

    // A reload builds the links hidden as the layers say.
    project.scene->projectClosed();
    project.scene->reload();
    EXPECT_EQ(linkKeys(record), (std::set<LinkKey>{{0, 255, 1}, {2, 255, 3}}));
    EXPECT_TRUE(visibleLinks(record).empty());
    // The action is a local variable, so its registration is withdrawn before it goes out of
    // scope.
    ContextMenuActions::registerAction(ContextMenuActions::ShowTopologyErrors, nullptr);
}

TEST(CanvasSceneLinks, ErrorMarksFollowTheTopologyCheckWhileShown)
{
    WiredCanvasProject project;
    CanvasScenePrivate &record = project.record();
    project.change({panel(0, 0, {{255, 1}}), panel(1, 0, {{255, 2}}), panel(2, 0)});
    FixtureTopologyCorrectionsTool check(nullptr, nullptr);
    project.scene->attachTopologyCorrections(&check);
    FixtureLinkDef wrong;
    wrong.fixtureId = 1;
    wrong.linkPoint = 255;
    wrong.targetId = 2;
    // Names the link from 1 to 2 and not the one from 0 to 1, so the marks show whether the right
    // link was matched.
    check.topologyCorrections().addProjectLink(wrong);
    const auto marked = [&record] {
        std::set<quint32> from;
        for (const CanvasLink &link : record.links.links()) {
            if (link.hasError)
                from.insert(link.from);
        }
        return from;
    };
    // Emitted by the test after it edits the corrections, as the tool would announce a new result.
    emit check.topologyErrorsChanged();
    EXPECT_TRUE(marked().empty()) << "hidden until \"Show Topology Errors\" is on";
    // Switching the marks on picks up the corrections already present, without another signal.
    record.setTopologyErrorsVisible(true);
    EXPECT_EQ(marked(), std::set<quint32>{1});
    check.topologyCorrections().clear();
    emit check.topologyErrorsChanged();
    EXPECT_TRUE(marked().empty());
    check.topologyCorrections().addProjectLink(wrong);
    emit check.topologyErrorsChanged();
    EXPECT_EQ(marked(), std::set<quint32>{1});
    record.setTopologyErrorsVisible(false);
    EXPECT_TRUE(marked().empty());
    // The tool is a local declared after the project and is destroyed first, so the scene is
    // detached from it here.
    project.scene->attachTopologyCorrections(nullptr);
}
