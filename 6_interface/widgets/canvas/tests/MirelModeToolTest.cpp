// The Mirel mode tool on a real project and the real seam cache: entry and exit, selection mode
// switches, the shared actions, adjustment input and the coalesced redraw requests, with the
// application's hooks recorded.

#include "widgets/canvas/MirelModeTool.h"
#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/MirelToolHooks.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/layers/LayerCache.h"
#include "command_helpers/ProjectTemplates.h"
#include "commands/CommandExecutor.h"
#include "engine_record/ZentavoAppEngine.h"
#include "mirel/MirelModeCache.h"
#include "mirel/tests/MirelTestProject.h"
#include "models/ClipboardHelper.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/MirelModeData.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTimerEvent>
#include <QUndoStack>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mirel_test;

namespace {

struct RecordedReset
{
    qint32 type;
    qint32 red;
    qint32 green;
    qint32 blue;
};

struct RecordingMirelHooks : MirelToolHooks
{
    std::vector<MirelRedrawRequest> redraws;
    std::vector<std::pair<qint32, qint32>> seamAdjustments;
    std::vector<std::vector<qint32>> moduleAdjustments;
    std::vector<RecordedReset> resets;
    std::vector<std::string> parameterWrites;
    std::vector<QString> questions;
    bool answer = true;

    void requestMirelRedraw(const MirelRedrawRequest &request) override { redraws.push_back(request); }
    void requestSeamAdjustment(qint32 value, qint32 type) override { seamAdjustments.emplace_back(value, type); }
    void requestModuleAdjustment(qint32 value, qint32 type, qint32 red, qint32 green, qint32 blue) override
    {
        moduleAdjustments.push_back({value, type, red, green, blue});
    }
    void requestAdjustmentReset(qint32 type, qint32 red, qint32 green, qint32 blue) override
    {
        resets.push_back({type, red, green, blue});
    }
    void setFixtureParameters(const std::set<quint32> &fixtures, quint16 pid, const QByteArray &value) override
    {
        std::string text;
        for (const quint32 fixture : fixtures)
            text += std::to_string(fixture) + " ";
        parameterWrites.push_back(text + "pid " + std::to_string(pid) + " = " + value.toHex().toStdString());
    }
    bool askExit(const QString &title, const QString &) override
    {
        questions.push_back(title);
        return answer;
    }
    bool askReset(const QString &title, const QString &) override
    {
        questions.push_back(title);
        return answer;
    }
};

// Two fixtures of 2 x 2 modules side by side on a project with its seam cache, their items on
// the canvas as associated fixtures.
struct MirelToolProject
{
    object_test::ProjectTestDatabase database{{{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512},
                                               {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 100},
                                               {MIREL_ITEMS_ARRAY_ID, 0x80000000u, QStringLiteral("mirel_items"), 2200},
                                               {PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), 2048}}};
    QUndoStack undoStack;
    UndoStackCommandExecutor executor{&undoStack};
    ZentavoAppEngine engine;
    std::unique_ptr<CanvasScene> scene;
    RecordingMirelHooks *hooks = nullptr;
    Archive::ObjectId type = 0;
    FixtureTemplate libraryTemplate;
    std::vector<quint32> fixtures;

    explicit MirelToolProject(int selectionMode = 60)
    {
        static LayerCache *layers = LayerCache::create();
        (void)layers;
        CommandExecutor::setInstance(&executor);
        addProjectObjects();
        auto data = std::make_unique<MirelModeData>();
        data->selectionMask = selectionMode;
        addObject(MISC_ARRAY_ID, std::move(data), mirelModeDataRef.objectId);
        type = addTemplate(2, 2, 64, 64);
        edit<FixtureTemplate>(FIXTURE_TEMPLATE_ARRAY_ID, type,
                              [](FixtureTemplate &t) { t.key = FixTemplateKey(3, 1, 0x100); });
        // The canvas items find the template's geometry through the library lookup.
        libraryTemplate = *Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, type).as<FixtureTemplate>();
        setLibraryTemplateLookup(
            [this](const FixTemplateKey &key) { return key == libraryTemplate.key ? &libraryTemplate : nullptr; });
        fixtures.push_back(addFixture(FixtureSetup(type, QPointF(0, 0), 0.0, 0, 0x1000)));
        fixtures.push_back(addFixture(FixtureSetup(type, QPointF(64, 0), 0.0, 0, 0x2000)));
        MirelModeCache::instance().rebuild();
        auto recording = std::make_unique<RecordingMirelHooks>();
        hooks = recording.get();
        MirelToolHooks::install(std::move(recording));
        engine.panelTopology = std::make_unique<PanelTopology>();
        scene = std::make_unique<CanvasScene>(engine);
        scene->setPanelStateSources(nullptr, engine.panelTopology.get());
        for (const quint32 fixture : fixtures)
            addItem(fixture);
    }
    ~MirelToolProject()
    {
        scene.reset();
        MirelToolHooks::install(nullptr);
        MirelModeCache::instance().clear();
        CanvasGeometryCache::destroyInstance();
        CommandExecutor::setInstance(nullptr);
        setLibraryTemplateLookup(nullptr);
    }
    MirelToolProject(const MirelToolProject &) = delete;
    MirelToolProject &operator=(const MirelToolProject &) = delete;

    CanvasFixture *addItem(quint32 fixtureId)
    {
        auto *item = new CanvasFixture;
        item->updateFromFixture(*Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>());
        item->setState(CanvasFixture::Online);
        scene->addItem(item);
        record().fixtureItems[fixtureId] = item;
        return item;
    }
    CanvasScenePrivate &record() { return scene->record(); }
    MirelModeTool &tool() { return record().mirelTool; }
    CanvasFixture *item(size_t index) { return record().fixtureItems[fixtures[index]]; }

    const MirelItems &items(size_t index)
    {
        return *Archive::getObject(MIREL_ITEMS_ARRAY_ID, fixtures[index]).as<MirelItems>();
    }
    void editItems(size_t index, const std::function<void(MirelItems &)> &change)
    {
        edit<MirelItems>(MIREL_ITEMS_ARRAY_ID, fixtures[index], change);
    }
    // Marks every seam and module of both fixtures selected in the archive.
    void selectEverything()
    {
        for (size_t i = 0; i < fixtures.size(); ++i) {
            editItems(i, [](MirelItems &items) {
                for (MirelSeam &seam : items.seams)
                    seam.selected = true;
                for (MirelModule &module : items.modules)
                    module.selected = true;
                items.panelItem.selected = true;
            });
        }
    }
    int archivedSelected(bool seams)
    {
        int count = 0;
        for (size_t i = 0; i < fixtures.size(); ++i) {
            if (seams) {
                for (const MirelSeam &seam : items(i).seams)
                    count += seam.selected;
            } else {
                for (const MirelModule &module : items(i).modules)
                    count += module.selected;
            }
        }
        return count;
    }
    static size_t count(const FixtureToMirelMap &map)
    {
        size_t total = 0;
        for (const auto &entry : map)
            total += entry.second.size();
        return total;
    }
    static void settle() { QCoreApplication::sendPostedEvents(); }
};

} // namespace

TEST(MirelModeTool, SelectionModeSwitchesDropTheRemovedKinds)
{
    // A 2 x 2 grid has 6 vertical seams (4 on the outline) and 6 horizontal ones (4 on the outline).
    struct Case
    {
        int from;
        int to;
        size_t selectedBefore;
        size_t seamsAfter;
        size_t modulesAfter;
        qint32 stateAfter;
    };
    const std::vector<Case> cases{
        // Vertical seams and horizontal seams on panel edges go; inner horizontal seams stay.
        {60, 4, 24, 4, 0, CanvasFixture::MirelSeamView},
        {60, 48, 24, 0, 0, CanvasFixture::MirelSeamView},
        {48, 60, 16, 16, 0, CanvasFixture::MirelSeamView},
        {1, 2, 8, 0, 0, CanvasFixture::MirelPanelView},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        MirelToolProject project(c.from);
        project.selectEverything();
        project.tool().enterMode();
        project.settle();
        const bool seams = c.from & 60;
        EXPECT_EQ(
            MirelToolProject::count(seams ? project.tool().selectedSeamMap() : project.tool().selectedModuleMap()),
            c.selectedBefore);
        emit project.tool().emitMirelModeChange(c.to);
        project.settle();
        EXPECT_EQ(project.tool().currentSelectionMode(), c.to);
        EXPECT_EQ(MirelToolProject::count(project.tool().selectedSeamMap()), c.seamsAfter);
        EXPECT_EQ(MirelToolProject::count(project.tool().selectedModuleMap()), c.modulesAfter);
        const qint32 views =
            CanvasFixture::MirelSeamView | CanvasFixture::MirelModuleView | CanvasFixture::MirelPanelView;
        EXPECT_EQ(project.item(0)->state() & views, c.stateAfter);
        if (seams) {
            // Seams outside the new mode are hidden, the others shown; the deselected flags clear.
            for (const MirelSeam &seam : project.items(0).seams) {
                const bool member = seam.vertical ? (c.to & 8) || ((c.to & 32) && seam.panelEdge)
                                                  : (c.to & 4) || ((c.to & 16) && seam.panelEdge);
                EXPECT_EQ(seam.visible, member) << seam.id;
            }
            const size_t archived = size_t(project.archivedSelected(true));
            EXPECT_EQ(archived, c.from == 48 ? 24u : c.seamsAfter);
        } else {
            EXPECT_EQ(project.archivedSelected(false), 0);
        }
    }
}

TEST(MirelModeTool, EntryRestoresArchivedSelectionAndResetsPanelParameter)
{
    MirelToolProject project;
    project.editItems(0, [](MirelItems &items) {
        items.seams[0].selected = true;
        items.seams[1].highlighted = true;
    });
    auto panel = std::make_unique<Panel>();
    panel->nodeAddress = NodeAddress(0x1000);
    panel->parameters[PID(7, 0)].value = QByteArray(1, '\x02');
    const Archive::ObjectId panelId = addObject(PANEL_ARRAY_ID, std::move(panel));
    project.engine.panelTopology->addDevice(*Archive::getObject(PANEL_ARRAY_ID, panelId).as<Panel>());

    QSignalSpy modes(&project.tool(), &MirelModeTool::emitMirelModeChange);
    project.tool().enterMode();
    project.settle();
    EXPECT_TRUE(project.tool().isActive());
    EXPECT_TRUE(project.tool().isFiltering());
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(modes.at(0).at(0).toInt(), 60);
    EXPECT_EQ(project.tool().selectedSeamMap().at(project.fixtures[0]),
              std::vector<qint32>{project.items(0).seams[0].id});
    // The stale highlight is cleared in the archive.
    EXPECT_FALSE(project.items(0).seams[1].highlighted);
    ASSERT_EQ(project.hooks->parameterWrites.size(), 1u);
    EXPECT_EQ(project.hooks->parameterWrites[0], std::to_string(project.fixtures[0]) + " pid 7 = 00");
    // The first redraw is the white panels without a pointer mark.
    ASSERT_FALSE(project.hooks->redraws.empty());
    EXPECT_EQ(project.hooks->redraws[0].red, 255);
    EXPECT_TRUE(project.hooks->redraws[0].cursorHidden);
    EXPECT_EQ(project.tool().currentColourIndex(), 0);
    EXPECT_TRUE(MirelModeTool::allSeamsAction->isChecked());
    EXPECT_TRUE(MirelModeTool::whiteAction->isChecked());

    // A second entry does nothing.
    project.tool().enterMode();
    EXPECT_EQ(modes.count(), 1);
}

TEST(MirelModeTool, LeavingDropsTheSelectionUnlessSuspended)
{
    for (const bool suspended : {false, true}) {
        SCOPED_TRACE(suspended ? "suspended" : "active");
        MirelToolProject project;
        project.selectEverything();
        project.tool().enterMode();
        project.settle();
        if (suspended) {
            project.tool().suspendForRemoteClient();
            EXPECT_FALSE(project.tool().isActive());
            EXPECT_FALSE(project.tool().isFiltering());
        }
        project.tool().leaveMode();
        project.settle();
        EXPECT_FALSE(project.tool().isActive());
        EXPECT_EQ(project.item(0)->state() & CanvasFixture::MirelSeamView, 0);
        EXPECT_EQ(MirelToolProject::count(project.tool().selectedSeamMap()), suspended ? 24u : 0u);
        EXPECT_EQ(project.archivedSelected(true), suspended ? 24 : 0);
    }
}

TEST(MirelModeTool, FixturesWithoutCacheEntryTakeNoPart)
{
    MirelToolProject project;
    const quint32 late = addFixture(FixtureSetup(project.type, QPointF(0, 64)));
    edit<MirelItems>(MIREL_ITEMS_ARRAY_ID, late, [](MirelItems &items) { items.seams[0].selected = true; });
    CanvasFixture *item = project.addItem(late);
    project.tool().enterMode();
    project.settle();
    EXPECT_EQ(project.tool().selectedSeamMap().count(late), 0u);
    EXPECT_EQ(item->state() & CanvasFixture::MirelSeamView, 0);
}

TEST(MirelModeTool, FirstModeDataSetsEverySwitchWithoutCommands)
{
    MirelToolProject project;
    MirelModeData data;
    data.seamCorrectionEnabled = true;
    data.moduleCmsEnabled = true;
    data.hideAdjustments = false;
    data.fineControls = true;
    MirelModeTool::hideAdjustmentsAction->setChecked(true);
    project.undoStack.clear();
    project.tool().syncActionsWithModeData(nullptr, Archive::getObject(mirelModeDataRef).as<MirelModeData>());
    const auto *stored = Archive::getObject(mirelModeDataRef).as<MirelModeData>();
    EXPECT_EQ(MirelModeTool::seamCorrectionAction->isChecked(), stored->seamCorrectionEnabled);
    EXPECT_EQ(MirelModeTool::moduleCorrectionAction->isChecked(), stored->moduleCmsEnabled);
    EXPECT_EQ(MirelModeTool::hideAdjustmentsAction->isChecked(), stored->hideAdjustments);
    EXPECT_EQ(MirelModeTool::fineControlsAction->isChecked(), stored->fineControls);
    EXPECT_EQ(project.undoStack.count(), 0);

    // Only the selection mode differs: no check state moves.
    MirelModeData changed = *stored;
    changed.selectionMask = 1;
    QSignalSpy toggles(MirelModeTool::seamCorrectionAction, &QAction::toggled);
    project.tool().syncActionsWithModeData(stored, &changed);
    EXPECT_EQ(toggles.count(), 0);

    // A user toggle is one undoable command.
    MirelModeTool::fineControlsAction->toggle();
    EXPECT_EQ(project.undoStack.count(), 1);
    EXPECT_EQ(Archive::getObject(mirelModeDataRef).as<MirelModeData>()->fineControls,
              MirelModeTool::fineControlsAction->isChecked());
}

TEST(MirelModeTool, CopyActionsFollowTheSelectedModules)
{
    MirelToolProject project;
    ClipboardHelper::create();
    ActionManager *manager = ActionManager::instance();
    struct Case
    {
        size_t modules;
        bool moduleCorrection;
        bool clipboard;
        std::array<bool, 4> enabled; // copy 3, paste 4, export 5, import 6
    };
    const std::vector<Case> cases{
        {0, true, true, {false, false, false, false}}, {2, true, true, {false, true, false, true}},
        {2, true, false, {false, false, false, true}}, {1, false, true, {true, false, true, false}},
        {1, true, false, {true, false, true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.modules) + (c.moduleCorrection ? " on" : " off") +
                     (c.clipboard ? " data" : " empty"));
        {
            const QSignalBlocker blocker(MirelModeTool::moduleCorrectionAction);
            MirelModeTool::moduleCorrectionAction->setChecked(c.moduleCorrection);
        }
        if (c.clipboard)
            ClipboardHelper::setMirelData(QByteArray("settings"));
        else
            QGuiApplication::clipboard()->clear();
        project.tool().setCopyActionsState(c.modules);
        for (int id = 3; id <= 6; ++id)
            EXPECT_EQ(manager->action(id)->isEnabled(), c.enabled[size_t(id - 3)]) << id;
    }
    ClipboardHelper::destroyInstance();
    ActionManager::destroyInstance();
}

TEST(MirelModeTool, WheelStepsNudgeTheHeldThumbWheels)
{
    MirelToolProject project;
    MirelModeTool &tool = project.tool();
    tool.updateAdjustmentMask(2, true);
    struct Case
    {
        int delta;
        bool fine;
        int steps;
    };
    const std::vector<Case> cases{{30, false, 3}, {30, true, 1}, {-30, true, -1}, {120, true, 1}, {120, false, 15}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.delta) + (c.fine ? " fine" : ""));
        {
            const QSignalBlocker blocker(MirelModeTool::fineControlsAction);
            MirelModeTool::fineControlsAction->setChecked(c.fine);
        }
        QSignalSpy nudges(&tool, &MirelModeTool::nudgeThumbWheel);
        QWheelEvent event(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, c.delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        tool.handleWheelDelta(&event);
        ASSERT_EQ(nudges.count(), 1);
        EXPECT_EQ(nudges.at(0).at(1).toInt(), c.steps);
    }
}

TEST(MirelModeTool, NudgesAndResetsReachTheHooksByCorrectionSwitch)
{
    MirelToolProject project;
    MirelModeTool &tool = project.tool();
    tool.enterMode();
    const auto setSwitches = [](bool seams, bool modules) {
        const QSignalBlocker seamBlocker(MirelModeTool::seamCorrectionAction);
        const QSignalBlocker moduleBlocker(MirelModeTool::moduleCorrectionAction);
        MirelModeTool::seamCorrectionAction->setChecked(seams);
        MirelModeTool::moduleCorrectionAction->setChecked(modules);
    };
    setSwitches(true, true);
    tool.nudgeAdjustment(Zentavo::MirelAdjustmentType::Hue, 2);
    tool.nudgeAdjustment(Zentavo::MirelAdjustmentType::SeamLuminance, -1);
    ASSERT_EQ(project.hooks->moduleAdjustments.size(), 1u);
    EXPECT_EQ(project.hooks->moduleAdjustments[0], (std::vector<qint32>{10, 0, 255, 255, 255}));
    ASSERT_EQ(project.hooks->seamAdjustments.size(), 1u);
    EXPECT_EQ(project.hooks->seamAdjustments[0], std::make_pair(-50, 11));

    setSwitches(false, false);
    tool.nudgeAdjustment(Zentavo::MirelAdjustmentType::Hue, 1);
    tool.nudgeAdjustment(Zentavo::MirelAdjustmentType::SeamLuminance, 1);
    EXPECT_EQ(project.hooks->moduleAdjustments.size(), 1u);
    EXPECT_EQ(project.hooks->seamAdjustments.size(), 1u);

    struct Case
    {
        const char *name;
        bool seams;
        bool modules;
        Zentavo::MirelAdjustmentType type;
        bool answer;
        size_t questions;
        std::vector<qint32> reset; // empty: none sent
    };
    const std::vector<Case> cases{
        {"seam reset, Cancel", true, true, Zentavo::MirelAdjustmentType::SeamEndLuminance, false, 1, {}},
        {"seam reset, Yes", true, true, Zentavo::MirelAdjustmentType::SeamEndLuminance, true, 1, {13, 0, 0, 0}},
        // Seam correction off: still asked first, then reset with the panel colour.
        {"seam type, modules only, Cancel", false, true, Zentavo::MirelAdjustmentType::SeamLuminance, false, 1, {}},
        {"seam type, modules only, Yes",
         false,
         true,
         Zentavo::MirelAdjustmentType::SeamLuminance,
         true,
         1,
         {11, 255, 255, 255}},
        {"seam type, both off", false, false, Zentavo::MirelAdjustmentType::SeamLuminance, true, 0, {}},
        {"module reset", true, true, Zentavo::MirelAdjustmentType::Luminance, false, 0, {2, 255, 255, 255}},
        {"module reset, off", true, false, Zentavo::MirelAdjustmentType::Luminance, true, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setSwitches(c.seams, c.modules);
        project.hooks->answer = c.answer;
        project.hooks->questions.clear();
        project.hooks->resets.clear();
        tool.resetAdjustment(c.type);
        EXPECT_EQ(project.hooks->questions.size(), c.questions);
        if (c.reset.empty()) {
            EXPECT_TRUE(project.hooks->resets.empty());
        } else {
            ASSERT_EQ(project.hooks->resets.size(), 1u);
            const RecordedReset &r = project.hooks->resets[0];
            EXPECT_EQ((std::vector<qint32>{r.type, r.red, r.green, r.blue}), c.reset);
        }
    }
}

TEST(MirelModeTool, PointerMovesWithinOnePeriodGiveOneRedraw)
{
    MirelToolProject project;
    MirelModeTool &tool = project.tool();
    tool.enterMode();
    project.hooks->redraws.clear();
    ASSERT_TRUE(project.item(0)->sceneBoundingRect().contains(QPointF(10, 10)))
        << project.item(0)->sceneBoundingRect().width();
    tool.updateCursor(false, 10, 10);
    const int timer = tool.redrawTimer();
    ASSERT_NE(timer, 0);
    tool.updateCursor(false, 20, 12);
    EXPECT_EQ(tool.redrawTimer(), timer);
    EXPECT_TRUE(project.hooks->redraws.empty());
    QTimerEvent event(timer);
    QCoreApplication::sendEvent(&tool, &event);
    ASSERT_EQ(project.hooks->redraws.size(), 1u);
    EXPECT_EQ(project.hooks->redraws[0].cursorPoint, QPointF(20, 12));
    EXPECT_FALSE(project.hooks->redraws[0].cursorHidden);
    EXPECT_EQ(tool.redrawTimer(), 0);
    EXPECT_EQ(tool.pendingRedrawRequest().cursorPoint, QPointF(-1, -1));

    // Off the canvas after a fixture: one request with the clamped point and no mark.
    tool.updateCursor(false, -5, 10);
    QTimerEvent second(tool.redrawTimer());
    QCoreApplication::sendEvent(&tool, &second);
    ASSERT_EQ(project.hooks->redraws.size(), 2u);
    EXPECT_EQ(project.hooks->redraws[1].cursorPoint, QPointF(0, 10));
    EXPECT_TRUE(project.hooks->redraws[1].cursorHidden);
    // And again off the canvas with nothing under it: nothing is recorded.
    tool.updateCursor(false, -5, 10);
    EXPECT_EQ(tool.redrawTimer(), 0);
}

TEST(MirelModeTool, EdgesTouchedByTwoNeighboursHaveTheirSeamsDisabled)
{
    MirelToolProject project;
    edit<MirelAdjacentFixtures>(mirelAdjacentFixturesRef, [&](MirelAdjacentFixtures &adjacent) {
        adjacent.adjacency[project.fixtures[0]] = {{project.fixtures[1], 8, 4}, {5, 8, 4}};
        adjacent.adjacency[project.fixtures[1]] = {{project.fixtures[0], 4, 8}};
    });
    MirelModeCache::instance().rebuild();
    project.tool().enterMode();
    project.settle();
    std::vector<qint32> rightEdge;
    MirelModeCache::instance().edgeSeamItems(rightEdge, project.fixtures[0], 8);
    ASSERT_FALSE(rightEdge.empty());
    for (const MirelSeam &seam : project.items(0).seams) {
        const bool onRight = std::find(rightEdge.begin(), rightEdge.end(), seam.id) != rightEdge.end();
        EXPECT_EQ(seam.enabled, !onRight) << seam.id;
    }
    for (const MirelSeam &seam : project.items(1).seams)
        EXPECT_TRUE(seam.enabled) << seam.id;
}

TEST(MirelModeTool, HidingALayerDeselectsThePanelsOfItsFixtures)
{
    MirelToolProject project(2);
    project.selectEverything();
    const quint32 moved = project.fixtures[1];
    edit<Layer>(LAYER_ARRAY_ID, 0, [&](Layer &layer) { layer.removeFixture(moved); });
    auto layer = std::make_unique<Layer>();
    layer->addFixture(moved);
    const Archive::ObjectId layerId = addObject(LAYER_ARRAY_ID, std::move(layer));
    project.tool().enterMode();
    project.settle();
    ASSERT_EQ(MirelToolProject::count(project.tool().selectedPanelMap()), 2u);
    project.hooks->redraws.clear();

    edit<Layer>(LAYER_ARRAY_ID, layerId, [](Layer &l) { l.visible = false; });
    project.tool().handleLayerVisibilityChange(int(layerId));
    project.settle();
    EXPECT_EQ(project.tool().selectedPanelMap().at(project.fixtures[0]).size(), 1u);
    EXPECT_TRUE(project.tool().selectedPanelMap().at(moved).empty());
    EXPECT_TRUE(project.items(0).panelItem.selected);
    EXPECT_FALSE(project.items(1).panelItem.selected);
    ASSERT_EQ(project.hooks->redraws.size(), 1u);
    EXPECT_TRUE(project.hooks->redraws[0].cursorHidden);
}
