#pragma once
// A canvas in the Mirel mode over a project of 40 x 30 panels of 2 x 1 modules: fixture items
// built from the project's fixtures, the adjustment items in the real mode cache, an optional
// adjacency record, and a graphics view on the scene that tests send mouse events into.

#include "widgets/tests/CanvasStatesTesting.h"

#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/MirelModeTool.h"

#include "archive/ArrayChange.h"
#include "archive/ArrayTransponder.h"
#include "command_helpers/ProjectTemplates.h"
#include "mirel/MirelModeCache.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/MirelAdjacentFixtures.h"
#include "zentavo_objects/MirelItems.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>

#include <map>
#include <memory>

struct MirelCanvas
{
    static constexpr int Columns = 2;
    static constexpr int Rows = 1;
    // The modules of every panel of the canvas; the seam helpers below number the default grid.
    const int columns;
    const int rows;

    object_test::ProjectTestDatabase database{
        {{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512},
         {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 64},
         {MIREL_ITEMS_ARRAY_ID, 0x80000000u, QStringLiteral("mirel_items"), 2200}}};
    FixTemplateKey key{1, 1, 0x100};
    std::unique_ptr<FixtureTemplate> panel;
    quint32 templateId = 0;
    UndoStack undoStack{std::optional<unsigned>(12)};
    StateMachine machine{&undoStack, nullptr};
    ZentavoAppEngine engine;
    std::unique_ptr<CanvasScene> scene;
    QWidget window;
    CanvasTipView tipView{&window};
    std::unique_ptr<QGraphicsView> view;
    // Committed item flags reach the mode cache as the application passes them on.
    Archive::ArrayTransponder itemsWatch{MIREL_ITEMS_ARRAY_ID};
    int itemCommits = 0;

    explicit MirelCanvas(int gridColumns = Columns, int gridRows = Rows) : columns(gridColumns), rows(gridRows)
    {
        static LayerCache *cache = LayerCache::create();
        (void)cache;
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        panel = std::make_unique<FixtureTemplate>();
        panel->key = key;
        panel->fixtureClass = FixtureClass::Fixture;
        panel->setDimensions(40, 30, 40, 30);
        panel->setLdmCounts(columns, rows);
        panel->shape = FixtureShape::Rectangle;
        panel->shapeOrientation = ShapeOrientation::Symmetric;
        templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, panel->clone());
        setLibraryTemplateLookup(
            [this](const FixTemplateKey &k) -> const FixtureTemplate * { return k == key ? panel.get() : nullptr; });
        scene = std::make_unique<CanvasScene>(engine);
        scene->setSceneRect(0, 0, 400, 300);
        record().buildModeStates(machine);
        record().setView(&tipView);
        machine.processPendingEvents();
        itemsWatch.setCallback(
            [](void *self, const Archive::ArrayChangeSignal &signal) {
                ++static_cast<MirelCanvas *>(self)->itemCommits;
                MirelModeCache::instance().applyItemChanges(
                    Archive::ArrayChange<MirelItems>::fromChangeSet(*signal.changes));
            },
            this);
    }
    ~MirelCanvas()
    {
        view.reset();
        scene.reset();
        MirelModeCache::instance().clear();
        CanvasGeometryCache::destroyInstance();
        setLibraryTemplateLookup(nullptr);
    }
    MirelCanvas(const MirelCanvas &) = delete;
    MirelCanvas &operator=(const MirelCanvas &) = delete;

    CanvasScenePrivate &record() { return scene->record(); }
    MirelModeTool &tool() { return record().mirelTool; }

    // A panel at the position and rotation with its adjustment items; its item is associated.
    CanvasFixture *addPanel(quint32 id, const QPointF &position, double rotation = 0.0)
    {
        Fixture fixture(templateId);
        fixture.setId(id);
        fixture.position = position;
        fixture.rotation = rotation;
        fixture.layerId = 3;
        database.add(FIXTURE_ARRAY_ID, std::make_unique<Fixture>(fixture), id);
        database.add(MIREL_ITEMS_ARRAY_ID, std::make_unique<MirelItems>(id, templateId, columns, rows), id);
        // The scene may have made the item from the array's change already.
        CanvasFixture *item = record().fixtureItems[id];
        if (!item) {
            item = new CanvasFixture;
            item->updateFromFixture(fixture);
            scene->addItem(item);
            record().fixtureItems[id] = item;
        }
        item->setState(CanvasFixture::Online);
        return item;
    }

    // Records that the right edge of fixture left touches the left edge of fixture right.
    void joinSideBySide(quint32 left, quint32 right)
    {
        setAdjacency({{left, {{right, 8, 4}}}, {right, {{left, 4, 8}}}});
    }
    void setAdjacency(const std::map<quint32, std::vector<MirelAdjacentFixtures::AdjacentEdge>> &records)
    {
        auto adjacency = std::make_unique<MirelAdjacentFixtures>();
        adjacency->adjacency = records;
        database.add(MISC_STATE_ARRAY_ID, std::move(adjacency), mirelAdjacentFixturesRef.objectId);
    }
    void noAdjacency()
    {
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<MirelAdjacentFixtures>(), mirelAdjacentFixturesRef.objectId);
    }

    // Fills the cache and enters the mode in the selection mode.
    void enter(int selectionMode)
    {
        MirelModeCache::instance().rebuild();
        machine.post(StateMachine::enterMirelModeEvent);
        machine.processPendingEvents();
        tool().onMirelModeChange(selectionMode);
        view = std::make_unique<QGraphicsView>(scene.get());
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->viewport()->setMouseTracking(true);
        view->resize(420, 320);
        view->show();
    }

    // One panel at (100, 100), no neighbours, the mode entered in the selection mode.
    CanvasFixture *enterWithOnePanel(int selectionMode)
    {
        CanvasFixture *item = addPanel(0, QPointF(100, 100));
        noAdjacency();
        enter(selectionMode);
        return item;
    }

    // The scene point of a point in the item's rectangle (from its top-left corner).
    static QPointF at(const CanvasFixture *item, double x, double y)
    {
        return item->mapToScene(item->rect().topLeft() + QPointF(x, y));
    }
    QPoint viewPoint(const QPointF &scenePoint) const { return view->mapFromScene(scenePoint); }

    void mouse(QEvent::Type type, const QPointF &scenePoint, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint p = viewPoint(scenePoint);
        QMouseEvent event(type, p, view->viewport()->mapToGlobal(p), button, buttons, modifiers);
        QApplication::sendEvent(view->viewport(), &event);
    }
    void press(const QPointF &p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, p, button, button, m);
    }
    void move(const QPointF &p, Qt::MouseButtons held, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseMove, p, Qt::NoButton, held, m);
    }
    void release(const QPointF &p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonRelease, p, button, Qt::NoButton, m);
    }
    void click(const QPointF &p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(p, Qt::LeftButton, m);
        release(p, Qt::LeftButton, m);
    }
};

// Seam ids of a 2 x 1 grid of fixture f: vertical seams by column, horizontal by column and row.
inline qint32 verticalSeam(quint32 f, int column)
{
    return qint32(f) * 1024 + column * MirelCanvas::Rows;
}
inline qint32 horizontalSeam(quint32 f, int column, int row)
{
    return qint32(f) * 1024 + MirelCanvas::Rows * (MirelCanvas::Columns + 1) + column * (MirelCanvas::Rows + 1) + row;
}
inline qint32 moduleItem(quint32 f, int column)
{
    return MirelItems::FirstModuleId + qint32(f) * 256 + column;
}
inline qint32 panelItem(quint32 f)
{
    return MirelItems::FirstPanelId + qint32(f);
}
