/*
 * Builds the main work area and switches its pages as tasks start and end. The constructor makes
 * the actions first, then the widgets, menus and tool bars that show them, and then hooks the
 * state machine. Entering or leaving a task state changes the list m_taskModes, and applyTaskMode
 * picks the pages of the stacked widgets for its last entry, or the idle layout when it is empty.
 * Main tabs are found by the kind in their tab data, since the topology tab comes and goes with
 * the platform. Project, editing and configuration changes arrive as separate calls that pass on
 * to the child widgets.
 */
#include "main_work_area/MainWidget.h"

#include "main_work_area/WorkAreaActions.h"
#include "property_models/PropertyModelRoles.h"
#include "property_widgets/ColourStagePanelEditors.h"
#include "property_widgets/MirelAdjustmentToolBinding.h"
#include "widgets/base/StyledFrame.h"
#include "widgets/controls/ActionGroupToolButton.h"
#include "widgets/devices/ExportCanvasWidget.h"
#include "widgets/devices/ExportFixturesWidget.h"
#include "widgets/labels/BetaWarningLabel.h"
#include "widgets/language/LanguagePicker.h"
#include "widgets/language/LogView.h"
#include "widgets/notifications/NotificationToolBar.h"
#include "widgets/notifications/NotificationWidget.h"
#include "widgets/presets/PresetHotKeys.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/actions/ContextMenuActions.h"
#include "appengine/editing/UndoStack.h"
#include "appengine/layers/LayerCache.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/selection/PropertyWidgetList.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/settings/VersionedSettings.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/AcceleratedAssociationTool.h"
#include "appengine/tools/ArrayToolPropertyModel.h"
#include "appengine/tools/AssociationTool.h"
#include "appengine/tools/FixturePainter.h"
#include "appengine/tools/PresetEditor.h"
#include "appengine/tools/PresetTool.h"
#include "appengine/tools/SpectrelTool.h"
#include "appengine/tools/TopologyCorrections.h"
#include "appengine/wall/HighlightTool.h"
#include "appengine/wall/PanelOsdController.h"
#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"
#include "models/ClipboardHelper.h"
#include "models/LogFilterModel.h"
#include "models/RedundancyErrorMonitor.h"
#include "platform_definitions/PlatformDefinition.h"
#include "vortan_widgets/PopoverWidgetAction.h"
#include "vortan_widgets/StateAction.h"
#include "vortan_widgets/WidgetHelpers.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/EditTopologyTool.h"
#include "widgets/canvas/MirelModeTool.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ConstArrayIterator.h"
#include "os/util/Bitvector.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QState>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

// These static pointers let other code reach the actions of the live widget. createActions and
// createWidgets set them, and the destructor nulls those that still point to its own actions, so a
// reader has to expect null when no main widget exists.
QAction *MainWidget::showRedundancyErrorsAction = nullptr;
QAction *MainWidget::showOnlineDevicesAction = nullptr;
QAction *MainWidget::selectAllAction = nullptr;
PopoverWidgetAction *MainWidget::layersAction = nullptr;
QAction *MainWidget::zoomOneToOneAction = nullptr;
QAction *MainWidget::displayModeWidgetAction = nullptr;

namespace {

// Settings key of the splitter position. The stored value is the height of the lower pane as one
// integer, not a QSplitter state; the constructor reads it and the destructor writes it.
const QString splitterKey = QStringLiteral("Geometry/TabSplitter");
// The template key of the distribution units among the panels, handled apart from LED panels.
constexpr quint32 distributionUnitKey = 0x032CFFFF;

// The 32-bit number of a template key: manufacturer × 65536 + family × 256 + product.
quint32 templateKeyNumber(const FixTemplateKey &key)
{
    // The shifts leave the fields side by side as long as family and product each fit in 8 bits.
    // Manufacturer 0x032C, family 0xFF and product 0xFF give 0x032C0000 | 0xFF00 | 0xFF =
    // 0x032CFFFF, which equals distributionUnitKey.
    return quint32(key.manufacturerId) << 16 | quint32(key.familyId) << 8 | key.productId;
}

int unit()
{
    return int(dpiScaled(4));
}

QMargins notificationMargins()
{
    return QMargins(int(dpiScaled(5)), int(dpiScaled(3)), int(dpiScaled(5)), int(dpiScaled(3)));
}

// One entry of a menu or tool bar: an action (left out when its owner has not made it) or a
// separator.
struct BarEntry
{
    // Not explicit on purpose of use: a plain QAction pointer, null included, converts to an entry
    // inside the brace lists given to fill.
    BarEntry(QAction *entryAction) : action(entryAction) { }
    static BarEntry separator()
    {
        BarEntry entry(nullptr);
        // The flag is what tells a separator from an action that does not exist, since both carry
        // a null pointer.
        entry.isSeparator = true;
        return entry;
    }
    QAction *action;
    bool isSeparator = false;
};

// Appends the entries to a menu or tool bar in the order given. The pointers are read once, at the
// call, so an action created later does not appear by itself. Adding an action does not transfer
// its ownership, which is why undo, for example, can sit in the edit menu and in several tool bars
// at once.
void fill(QWidget *target, std::initializer_list<BarEntry> entries)
{
    for (const BarEntry &entry : entries) {
        if (entry.isSeparator) {
            // addAction is a member of QWidget, but QMenu and QToolBar each have their own
            // addSeparator, hence the casts. For a target of another type a separator is silently
            // dropped.
            if (auto *menu = qobject_cast<QMenu *>(target))
                menu->addSeparator();
            else if (auto *bar = qobject_cast<QToolBar *>(target))
                bar->addSeparator();
        } else if (entry.action) {
            target->addAction(entry.action);
        }
    }
}

// Makes a layout without margins or spacing, so that neighbouring bars and frames touch. With a
// parent it becomes that widget's layout at once; without one it has to be added to another
// layout, which then owns it.
QBoxLayout *bareLayout(QBoxLayout::Direction direction, QWidget *parent = nullptr)
{
    auto *layout = new QBoxLayout(direction, parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

void makeWindowTransparent(QWidget *widget)
{
    // Changes a copy of the widget's palette and sets it back, so the other colour roles stay as
    // they are. Child widgets without a palette of their own inherit the transparent window brush.
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::All, QPalette::Window, Qt::transparent);
    widget->setPalette(palette);
}

QAction *managerAction(int id)
{
    return ActionManager::instance()->action(id);
}

// The canvas's display options ("Show Root Nodes" to "Show Online State"), those that exist.
std::vector<QAction *> canvasOverlayActions()
{
    std::vector<QAction *> actions;
    // Walks the enumeration by number, so its values have to run from 0 without gaps up to
    // DisplayActionCount. The resulting order is also the order in the view menu.
    for (int which = 0; which < CanvasScenePrivate::DisplayActionCount; ++which) {
        if (QAction *action = CanvasScenePrivate::displayAction(CanvasScenePrivate::DisplayAction(which)))
            actions.push_back(action);
    }
    return actions;
}

QAction *actionAt(const std::vector<QAction *> &actions, size_t index)
{
    // An index past the end gives null, which fill leaves out, so a browser without actions just
    // leaves its place in the tool bar empty.
    return index < actions.size() ? actions[index] : nullptr;
}

QLabel *firstLabel(QWidget *page)
{
    // Finds the title that createTaskPage put on a page, so the titles need no members of their
    // own. Another label added to a task page before the title could be found in its place.
    return page->findChild<QLabel *>();
}

} // namespace

// Collects the ids of the panels in the panel array as a bit set, either all of them or just the
// distribution units. selectAll uses the narrow form for the topology tab and the wide form for
// the online tab. Without a panel array the result is empty.
Bitvector selectAllPanelIds(bool distributionUnitsOnly)
{
    std::vector<Archive::ObjectId> ids;
    if (Archive::findArray(PANEL_ARRAY_ID)) {
        auto panels = Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID);
        while (panels.next()) {
            if (distributionUnitsOnly) {
                const auto *panel = panels.object().as<Panel>();
                // An entry that cannot be read as a Panel is skipped here. Without the filter the
                // object is not looked at and its id is taken as it is.
                if (!panel || templateKeyNumber(panel->key) != distributionUnitKey)
                    continue;
            }
            ids.push_back(panels.id());
        }
    }
    // Bits are indexed by id, so the set needs the highest id plus one: ids 3 and 7 give 8 bits,
    // with bits 3 and 7 set. The test for an empty list comes first because max_element would then
    // return end(), which must not be dereferenced.
    Bitvector bits(ids.empty() ? 0 : size_t(*std::max_element(ids.begin(), ids.end())) + 1);
    for (Archive::ObjectId id : ids)
        bits.set(id);
    return bits;
}

// Needs an engine whose tool set and state machine already exist, and keeps plain pointers to the
// engine and the state machine, so both have to outlive the widget's use of them.
MainWidget::MainWidget(ZentavoAppEngine &engine, KeyboardModifierMonitor &monitor, QWidget *parent,
                       Calvio::OperationDelegate *profileProvider)
    : TranslatableWidget(parent),
      m_profileProvider(profileProvider),
      m_engine(&engine),
      m_stateMachine(engine.toolSet->stateMachine.get())
{
    setObjectName(QStringLiteral("MainWidget"));
    // The order matters from here on. The menus built in createWidgets take the actions made here,
    // the preset directory takes the hot keys, and the task hooks lead to applyTaskMode, which
    // uses nearly every widget without a null check.
    createActions();
    m_presetHotKeys = createPresetHotKeys(this);
    // Off until projectOpened turns the hot keys on; later applyTaskMode also switches them with
    // the task mode.
    m_presetHotKeys->setEnabled(false);
    createWidgets(engine, monitor);
    hookTaskStates();
    if (engine.toolSet->osdController)
        addActions(engine.toolSet->osdController->actions());
    connect(ZentavoPreferences::instance(), &Preferences::valueChanged, this, [this](uint id, const QVariant &value) {
        // The signal reports changes of other preferences too, so the id is checked. The starting
        // value is read where the status bar is made.
        if (id == ZentavoPreferences::ShowStatusBar)
            m_statusBar->setVisible(value.toBool());
    });
    // Read after createWidgets because the splitter is made in layOut. The default is 1 when
    // nothing was saved.
    m_lowerPaneHeight = VersionedSettings::instance()->value(splitterKey, 1).toInt();
    // The 1 for the upper pane is no real height: its stretch factor of 1, against 0 for the lower
    // pane, gives it the spare room. A stored 0 brings the lower pane back collapsed. setSizes
    // does not emit splitterMoved, so m_lowerPaneHeight keeps the stored value until the user
    // drags the handle.
    m_splitter->setSizes({1, m_lowerPaneHeight});
}

// Saves the pane height, then takes back what the widget handed to longer-lived places: the
// notification listener, the installed panel editor, the static action pointers and the context
// menu registry. This has to happen while the members are still alive.
MainWidget::~MainWidget()
{
    VersionedSettings::instance()->setValue(splitterKey, m_lowerPaneHeight);
    // The listener's lambda uses m_notificationWidget through this, so it must not be called once
    // destruction goes further.
    NotificationController::removeListener(m_notificationListener);
    // Held by a smart pointer and not by a layout. m_canvasPropertiesAction has the raw pointer to
    // it and, as a child object, is deleted later than this line.
    m_canvasPropertiesWidget.reset();
    // The display controller goes with the engine's tool set.
    installPanelPropertiesEditor(nullptr, nullptr);
    // The published pointers are forgotten when they are this widget's.
    const auto forget = [](auto *&published, auto *own) {
        // Compares before clearing: if a second main widget has published its own actions
        // meanwhile, those pointers stay.
        if (published == own)
            published = nullptr;
    };
    forget(showRedundancyErrorsAction, m_showRedundancyErrorsAction);
    forget(showOnlineDevicesAction, m_showOnlineDevicesAction);
    forget(selectAllAction, m_selectAllAction);
    forget(layersAction, m_layersAction);
    forget(zoomOneToOneAction, m_transformController->zoomOneToOneAction());
    forget(displayModeWidgetAction, m_displayModeAction);
    // The same rule for the registry: an entry is cleared just when it still holds this widget's
    // action.
    if (ContextMenuActions::action(ContextMenuActions::ShowOnlineDevices) == m_showOnlineDevicesAction)
        ContextMenuActions::registerAction(ContextMenuActions::ShowOnlineDevices, nullptr);
    if (ContextMenuActions::action(ContextMenuActions::Layers) == m_layersAction)
        ContextMenuActions::registerAction(ContextMenuActions::Layers, nullptr);
}

// Makes the actions that belong to the widget itself, publishes three of them and connects them.
// It runs before there are any widgets, so the slots may use tabs and stacks but nothing here may.
void MainWidget::createActions()
{
    m_showRedundancyErrorsAction = new QAction(this);
    m_showOnlineDevicesAction = new QAction(this);
    m_exportDeviceLayoutAction = new QAction(this);
    // The two export actions stay off until projectOpened enables them, and projectClosed turns
    // them off again.
    m_exportDeviceLayoutAction->setEnabled(false);
    m_exportCanvasImageAction = new QAction(this);
    m_exportCanvasImageAction->setEnabled(false);
    m_selectAllAction = new QAction(this);
    m_selectAllAction->setShortcut(QKeySequence::SelectAll);
    // Off until enableLocalEditing. Adding fixtures from the library or the network also turns it
    // off for the length of the task.
    m_selectAllAction->setEnabled(false);
    showRedundancyErrorsAction = m_showRedundancyErrorsAction;
    showOnlineDevicesAction = m_showOnlineDevicesAction;
    selectAllAction = m_selectAllAction;
    ContextMenuActions::registerAction(ContextMenuActions::ShowOnlineDevices, m_showOnlineDevicesAction);

    connect(m_showRedundancyErrorsAction, &QAction::triggered, this, [this] {
        // The pointer is tested because the network settings action may not exist. The tab is
        // asked for in either case, and showTab does nothing when the platform has no topology
        // tab.
        if (PropertyWidgetList::showNetworkSettingsAction)
            PropertyWidgetList::showNetworkSettingsAction->trigger();
        showTab(TopologyTab);
    });
    connect(m_showOnlineDevicesAction, &QAction::triggered, this, [this] { showTab(OnlineTab); });
    connect(m_exportDeviceLayoutAction, &QAction::triggered, this, &MainWidget::exportDeviceLayout);
    connect(m_exportCanvasImageAction, &QAction::triggered, this, &MainWidget::exportCanvasImage);
    connect(m_selectAllAction, &QAction::triggered, this, &MainWidget::selectAll);
    // Gives the actions their texts before menus and tool bars take them. createWidgets ends with
    // a full retranslate that sets them again.
    retranslateActions();
}

// Builds the whole widget tree in numbered steps. Most widgets are made without a parent and get
// one when a stack or layout takes them. Later steps use results of earlier ones: menus need the
// transform controller and the properties action, tool bars need the discovered panels, and layOut
// needs all stacks.
void MainWidget::createWidgets(ZentavoAppEngine &engine, KeyboardModifierMonitor &monitor)
{
    ToolSet &tools = *engine.toolSet;
    const int u = unit();

    // 1. The title row's parts.
    m_titleStack = new QStackedWidget;
    m_titleStack->setObjectName(QStringLiteral("titleStack"));
    m_notificationToolBar = new NotificationToolBar;
    m_notificationToolBar->setObjectName(QStringLiteral("notificationToolBar"));
    m_projectLabel = new QLabel;
    m_projectLabel->setObjectName(QStringLiteral("projectLabel"));
    m_projectLabel->setProperty("label_style", 2);
    m_projectLabel->setIndent(4);
    m_projectLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // 2. to 4. The side column: property editors, the add-fixture panels, the Mirel adjustments.
    installColourStagePanelEditors(engine.presetEditor.get(), m_stateMachine);
    installPanelPropertiesEditor(tools.osdController.get(), m_profileProvider);
    m_propertyEditors = createPropertyEditorsWidget(tools.propertyWidgetList.get());
    m_addFixtureWidget =
        createAddFixtureWidget(tools.addFixtureProxyModel.get(), m_stateMachine, tools.fixturePainter.get());
    m_fixturePainterWidget = createFixturePainterWidget(tools.arrayToolModel.get(), m_stateMachine);
    auto *addFixtureContent = new QWidget;
    auto *addFixtureLayout = bareLayout(QBoxLayout::TopToBottom, addFixtureContent);
    addFixtureLayout->setContentsMargins(u, u, u, u);
    addFixtureLayout->addWidget(m_addFixtureWidget);
    addFixtureLayout->addWidget(m_fixturePainterWidget);
    addFixtureLayout->addStretch(1);
    m_addFixtureScrollArea = new QScrollArea;
    m_addFixtureScrollArea->setObjectName(QStringLiteral("addFixtureScrollArea"));
    m_addFixtureScrollArea->setWidgetResizable(true);
    m_addFixtureScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_addFixtureScrollArea->setFrameShape(QFrame::NoFrame);
    m_addFixtureScrollArea->setWidget(addFixtureContent);
    makeWindowTransparent(m_addFixtureScrollArea);
    makeWindowTransparent(addFixtureContent);
    m_addFixtureWidget->setPalette(QGuiApplication::palette());
    m_fixturePainterWidget->setPalette(QGuiApplication::palette());
    m_sideColumn = new QStackedWidget;
    m_sideColumn->setObjectName(QStringLiteral("sideColumn"));
    // Added first and therefore the side page shown at the start.
    m_sideColumn->addWidget(m_propertyEditors);
    m_sideColumn->addWidget(m_addFixtureScrollArea);
    m_mirelAdjustmentWidget = createMirelModeAdjustmentWidget();
    m_sideColumn->addWidget(m_mirelAdjustmentWidget);

    // 5. The show/hide properties action and its button.
    m_propertiesAction = new QAction(this);
    m_propertiesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    m_propertiesAction->setEnabled(false);
    connect(m_propertiesAction, &QAction::triggered, this, [this] {
        // isVisibleTo asks whether the column would show if this widget were shown. Plain
        // isVisible would be false for a column that is not hidden itself but sits in a hidden
        // window, and the toggle would then go the wrong way.
        m_sideColumn->setVisible(!m_sideColumn->isVisibleTo(this));
        updatePropertiesAction(m_sideColumn->isVisibleTo(this));
    });
    // The column has not been hidden at this point, so the action starts with its \"Hide\" text
    // and icon.
    updatePropertiesAction(true);
    m_propertiesButton = new QToolButton;
    m_propertiesButton->setObjectName(QStringLiteral("propertiesButton"));
    m_propertiesButton->setDefaultAction(m_propertiesAction);
    m_propertiesButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_propertiesButton->setAutoRaise(true);

    // 6. The row stack and the mode tool bars.
    m_rowStack = new QStackedWidget;
    m_rowStack->setObjectName(QStringLiteral("rowStack"));
    m_modeToolBarStack = new QStackedWidget;
    m_modeToolBarStack->setObjectName(QStringLiteral("modeToolBarStack"));
    // An empty page for the task modes that have no tool bar of their own: drawing arrays, Mirel
    // and recording presets.
    m_blankModeToolBar = new QWidget;
    m_blankModeToolBar->setObjectName(QStringLiteral("blankModeToolBar"));
    m_modeToolBarStack->addWidget(m_blankModeToolBar);

    // 7. The pipeline row.
    m_pipelineWidget = createPipelineWidget(tools.propertyWidgetList.get());
    m_tileGroupWidget = createPipelineTileGroupWidget(tools.propertyWidgetList.get());
    m_pipelineRow = new QWidget;
    m_pipelineRow->setObjectName(QStringLiteral("pipelineRow"));
    auto *pipelineLayout = bareLayout(QBoxLayout::LeftToRight, m_pipelineRow);
    pipelineLayout->setContentsMargins(u, 0, u, 0);
    pipelineLayout->setSpacing(u);
    pipelineLayout->addWidget(m_pipelineWidget, 1);
    pipelineLayout->addWidget(new StyledFrame(5));
    pipelineLayout->addWidget(m_tileGroupWidget);
    // First page of the row stack, so the pipeline is visible at the start. Library and topology
    // tasks keep it, while the network, Mirel and Spectrel tasks replace it.
    m_rowStack->addWidget(m_pipelineRow);

    // 8. The task pages of drawing arrays, adding from the library and Spectrel.
    m_drawArrayPage = createTaskPage({tools.arrayToolModel ? tools.arrayToolModel->action(0) : nullptr,
                                      tools.arrayToolModel ? tools.arrayToolModel->action(1) : nullptr});
    m_drawArrayPage->setObjectName(QStringLiteral("drawArrayPage"));
    m_addFromLibraryPage = createTaskPage({tools.fixturePainter ? tools.fixturePainter->finishAction() : nullptr});
    m_addFromLibraryPage->setObjectName(QStringLiteral("addFromLibraryPage"));
    m_addFromLibraryToolBar = new QToolBar;
    m_addFromLibraryToolBar->setObjectName(QStringLiteral("addFromLibraryToolBar"));
    m_modeToolBarStack->addWidget(m_addFromLibraryToolBar);
    m_spectrelPage = createTaskPage({SpectrelTool::exitAction()});
    m_spectrelPage->setObjectName(QStringLiteral("spectrelPage"));
    m_spectrelWidget = createSpectrelWidget();
    m_spectrelColourProperties = createSpectrelColourPropertiesWidget();
    m_inputColourSpaceProperties = createInputColourSpacePropertiesWidget();
    m_outputColourSpaceProperties = createOutputColourSpacePropertiesWidget();
    m_spectrelToolBar = createSpectrelToolBar();
    m_modeToolBarStack->addWidget(m_spectrelToolBar);
    m_spectrelTaskWidget = createSpectrelTaskWidget();
    m_rowStack->addWidget(m_spectrelTaskWidget);
    // Stacks the three colour property widgets in one side page, which applyTaskMode shows in
    // Spectrel mode. The stretch at the end keeps them at the top.
    m_colourSpaceColumn = new QWidget;
    m_colourSpaceColumn->setObjectName(QStringLiteral("colourSpaceColumn"));
    auto *colourLayout = bareLayout(QBoxLayout::TopToBottom, m_colourSpaceColumn);
    colourLayout->setContentsMargins(u, u, u, u);
    colourLayout->addWidget(m_spectrelColourProperties);
    colourLayout->addWidget(m_inputColourSpaceProperties);
    colourLayout->addWidget(m_outputColourSpaceProperties);
    colourLayout->addStretch(1);
    m_sideColumn->addWidget(m_colourSpaceColumn);

    // 9. Adding from the network, associating, Mirel and editing the topology.
    m_addFromNetworkPage = createTaskPage({StateMachine::finishAddOnlineFixturesAction});
    m_addFromNetworkPage->setObjectName(QStringLiteral("addFromNetworkPage"));
    m_associatePage = createTaskPage({tools.associationTool ? tools.associationTool->commitAction() : nullptr,
                                      tools.associationTool ? tools.associationTool->discardAction() : nullptr});
    m_associatePage->setObjectName(QStringLiteral("associatePage"));
    m_discoveredPanels = createDiscoveredPanelsWidget(engine);
    // One row page for two modes: adding from the network and associating fixtures both show the
    // discovered panels, each with its own title page and tool bar.
    m_rowStack->addWidget(m_discoveredPanels);
    m_stringCodeLabel = new QLabel;
    m_stringCodeLabel->setObjectName(QStringLiteral("stringCodeLabel"));
    // The tool bars made in these steps are empty for now; createToolBars fills them when the
    // actions of the other widgets exist.
    m_addFromNetworkToolBar = new QToolBar;
    m_addFromNetworkToolBar->setObjectName(QStringLiteral("addFromNetworkToolBar"));
    m_modeToolBarStack->addWidget(m_addFromNetworkToolBar);
    m_associateToolBar = new QToolBar;
    m_associateToolBar->setObjectName(QStringLiteral("associateToolBar"));
    m_modeToolBarStack->addWidget(m_associateToolBar);
    m_mirelPage = createTaskPage({managerAction(1), managerAction(2)});
    m_mirelPage->setObjectName(QStringLiteral("mirelPage"));
    m_mirelToolBarWidget = createMirelModeToolBarWidget();
    m_rowStack->addWidget(m_mirelToolBarWidget);
    m_editTopologyPage = createTaskPage({StateMachine::finishEditTopologyAction});
    m_editTopologyPage->setObjectName(QStringLiteral("editTopologyPage"));
    m_editTopologyToolBar = new QToolBar;
    m_editTopologyToolBar->setObjectName(QStringLiteral("editTopologyToolBar"));
    m_modeToolBarStack->addWidget(m_editTopologyToolBar);

    // 10. The canvas view with its navigator, scale and zoom controller.
    m_transformController = createCanvasTransformController(this);
    m_transformController->setZoomRange(15, 800);
    m_transformController->setZoomStep(3);
    m_transformController->setZoomLevel(100);
    zoomOneToOneAction = m_transformController->zoomOneToOneAction();
    m_canvasView = createCanvasView(engine);
    m_canvasView->setNavigator(createCanvasNavigator());
    QWidget *temperatureScale = createCanvasTemperatureScale();
    temperatureScale->hide();
    m_canvasView->setTemperatureScale(temperatureScale);
    m_canvasView->setTransformController(m_transformController);
    // The canvas view gets raw pointers to objects that the tool set owns. The scene to edit is
    // not among them; enableLocalEditing sets it later.
    m_canvasView->attachTools(engine.toolSet->stateMachine.get(), engine.toolSet->canvasNavigatorScene.get());
    auto *navigatorButton = new QToolButton;
    navigatorButton->setObjectName(QStringLiteral("navigatorButton"));
    navigatorButton->setDefaultAction(CanvasView::toggleNavigatorAction());
    m_canvasView->setCornerWidget(navigatorButton);

    // 11. The canvas properties, the popover actions and the canvas and right tool bars.
    m_canvasPropertiesWidget.reset(createCanvasPropertiesWidget());
    m_canvasPropertiesAction = new PopoverWidgetAction(m_canvasPropertiesWidget.get(), this);
    m_canvasPropertiesAction->setObjectName(QStringLiteral("canvasPropertiesAction"));
    m_canvasPropertiesAction->setIcon(iconFromFiles({QStringLiteral(":/icons/canvas_properties_22x22.png")}));
    // Without a widget until the layer model's first attach gives it its panel.
    m_layersAction = new PopoverWidgetAction(this);
    m_layersAction->setObjectName(QStringLiteral("layersAction"));
    m_layersAction->setIcon(iconFromFiles({QStringLiteral(":/icons/layers_22x22.png")}));
    layersAction = m_layersAction;
    // The registry lets context menus find the layers action by id. The destructor takes the entry
    // back.
    ContextMenuActions::registerAction(ContextMenuActions::Layers, m_layersAction);
    m_displayModeButton = new ActionGroupToolButton(this);
    m_displayModeButton->setObjectName(QStringLiteral("displayModeButton"));
    m_displayModeButton->setActionGroup(CanvasView::displayModeGroup());
    m_displayModeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_displayModeButton->setAutoRaise(true);
    m_canvasToolBar = new QToolBar;
    m_canvasToolBar->setObjectName(QStringLiteral("canvasToolBar"));
    m_rightToolBar = new QToolBar;
    m_rightToolBar->setObjectName(QStringLiteral("rightToolBar"));
    m_rightToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // QToolBar returns an action for the embedded button. The button's visibility in the bar has
    // to be changed through this action, since hiding the widget itself does not work there, so
    // applyTaskMode uses m_displayModeAction and not the button.
    m_displayModeAction = m_rightToolBar->addWidget(m_displayModeButton);
    displayModeWidgetAction = m_displayModeAction;
    m_rightToolBar->addAction(m_canvasPropertiesAction);
    m_rightToolBar->addAction(m_layersAction);

    // 12. The topology and online tabs.
    m_networkTopology = createNetworkTopologyWidget();
    // Parented to this widget and hidden until step 14 puts it into the central stack, which then
    // decides when it shows.
    m_topologyScrollArea = new QScrollArea(this);
    m_topologyScrollArea->setObjectName(QStringLiteral("topologyScrollArea"));
    m_topologyScrollArea->setWidgetResizable(true);
    m_topologyScrollArea->setFrameShape(QFrame::NoFrame);
    m_topologyScrollArea->setBackgroundRole(QPalette::Base);
    m_topologyScrollArea->setAutoFillBackground(true);
    m_topologyScrollArea->setWidget(m_networkTopology);
    m_topologyScrollArea->hide();
    m_topologyToolBar = new QToolBar;
    m_topologyToolBar->setObjectName(QStringLiteral("topologyToolBar"));
    m_onlineToolBar = new QToolBar;
    m_onlineToolBar->setObjectName(QStringLiteral("onlineToolBar"));
    m_onlinePanels = createOnlinePanelsWidget();

    // 13. The lower pane: presets and log.
    m_presetsToolBar = new QToolBar;
    m_presetsToolBar->setObjectName(QStringLiteral("presetsToolBar"));
    // Takes the hot keys made in the constructor, which is why they are created before
    // createWidgets. This is also the one place where the keyboard modifier monitor is used.
    m_presetDirectory =
        createPresetDirectoryWidget(m_stateMachine, engine.presetEditor.get(), m_presetHotKeys, &monitor);
    m_presetsScrollArea = new QScrollArea;
    m_presetsScrollArea->setObjectName(QStringLiteral("presetsScrollArea"));
    m_presetsScrollArea->setWidgetResizable(true);
    m_presetsScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_presetsScrollArea->setFrameShape(QFrame::NoFrame);
    m_presetsScrollArea->setWidget(m_presetDirectory);
    // Copies the directory's minimum height once, so the scroll area does not shrink below it. A
    // later change of that minimum is not followed.
    m_presetsScrollArea->setMinimumHeight(m_presetDirectory->minimumHeight());
    makeWindowTransparent(m_presetsScrollArea);
    m_logToolBar = new QToolBar;
    m_logToolBar->setObjectName(QStringLiteral("logToolBar"));
    m_logView = new LogView(tools.logFilterModel.get());
    m_logView->setObjectName(QStringLiteral("logView"));

    // 14. The tab bars and their stacks, the notification widget and listener.
    m_mainTabBar = new QTabBar;
    m_mainTabBar->setObjectName(QStringLiteral("mainTabBar"));
    // The kind is stored as tab data because the index is not stable: when the topology tab is
    // removed, Online moves from index 2 to 1. The texts stay empty until retranslate fills them
    // by kind.
    m_mainTabBar->setTabData(m_mainTabBar->addTab(QString()), CanvasTab);
    m_mainTabBar->setTabData(m_mainTabBar->addTab(QString()), TopologyTab);
    m_mainTabBar->setTabData(m_mainTabBar->addTab(QString()), OnlineTab);
    m_bottomTabBar = new QTabBar;
    m_bottomTabBar->setObjectName(QStringLiteral("bottomTabBar"));
    // These two tabs are never moved, so here the position itself is the link: index 0 is presets
    // and 1 the log, in the tab bar, in both bottom stacks and in retranslateWidgets. A new tab
    // has to go to the same place in each.
    m_bottomTabBar->addTab(QString());
    m_bottomTabBar->addTab(QString());
    m_tabToolBarStack = new QStackedWidget;
    m_tabToolBarStack->setObjectName(QStringLiteral("tabToolBarStack"));
    m_tabToolBarStack->addWidget(m_canvasToolBar);
    m_tabToolBarStack->addWidget(m_topologyToolBar);
    m_tabToolBarStack->addWidget(m_onlineToolBar);
    m_centralStack = new QStackedWidget;
    m_centralStack->setObjectName(QStringLiteral("centralStack"));
    m_centralStack->addWidget(m_canvasView);
    m_centralStack->addWidget(m_topologyScrollArea);
    m_centralStack->addWidget(m_spectrelWidget);
    m_centralStack->addWidget(m_onlinePanels);
    m_bottomToolBarStack = new QStackedWidget;
    m_bottomToolBarStack->setObjectName(QStringLiteral("bottomToolBarStack"));
    m_bottomToolBarStack->addWidget(m_presetsToolBar);
    m_bottomToolBarStack->addWidget(m_logToolBar);
    m_bottomStack = new QStackedWidget;
    m_bottomStack->setObjectName(QStringLiteral("bottomStack"));
    m_bottomStack->addWidget(m_presetsScrollArea);
    m_bottomStack->addWidget(m_logView);
    connect(m_bottomTabBar, &QTabBar::currentChanged, this, [this](int index) {
        m_bottomStack->setCurrentIndex(index);
        m_bottomToolBarStack->setCurrentIndex(index);
    });
    // Connected after the tabs are added and the stacks filled. The first addTab makes a tab
    // current and emits currentChanged, which would otherwise run onMainTabChanged before it is
    // needed.
    connect(m_mainTabBar, &QTabBar::currentChanged, this, &MainWidget::onMainTabChanged);
    // The monitor is optional. colourTopologyTab asks it for the present state and takes nothing
    // from the signal.
    if (engine.redundancyErrorMonitor)
        connect(engine.redundancyErrorMonitor.get(), &RedundancyErrorMonitor::badRedundancyConnectionsChanged, this,
                &MainWidget::colourTopologyTab);
    m_notificationWidget = new NotificationWidget(this);
    m_notificationWidget->setObjectName(QStringLiteral("notificationWidget"));
    m_notificationWidget->hide();
    // Shows the preset editor's notification beside the bottom tool bars. The returned handle is
    // kept so that the destructor can remove the listener.
    m_notificationListener = NotificationController::addListener(
        [this](const NotificationId &id, NotificationController::SignalType type, void *) {
            // The listener hears of other notifications as well; just the one with the preset
            // editor's id belongs in this place.
            if (id != PresetEditor::notificationId())
                return;
            if (type == NotificationController::Removed) {
                m_notificationWidget->hide();
            } else {
                // Signal types other than Removed are handled alike, so an update sets the id
                // again and shows the widget even if it was hidden.
                m_notificationWidget->setNotificationId(id);
                m_notificationWidget->show();
            }
        },
        this);

    // 15. The language picker and the status bar.
    m_languagePicker = new LanguagePicker(this);
    m_languagePicker->setShowText(false);
    m_languagePicker->setFlat(true);
    m_languagePicker->setFocusPolicy(Qt::NoFocus);
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setAutoFillBackground(true);
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setVisible(ZentavoPreferences::instance()->value(ZentavoPreferences::ShowStatusBar).toBool());
    // A permanent widget is not covered by temporary messages, so the language picker stays
    // visible while event() shows status tips.
    m_statusBar->addPermanentWidget(m_languagePicker);

    // 16. The menu bar, current page of the title stack.
    createMenus();
    m_titleStack->addWidget(m_menuBar);
    // The task pages were added to the title stack before the menu bar, so the first of them is
    // current until this call.
    m_titleStack->setCurrentWidget(m_menuBar);
    createToolBars();

    // 17. The layout, then the texts.
    layOut();
    // Needs the menu bar, since retranslateWidgets and retranslateMenus return early without it.
    // This is where the tabs, menus and task titles get their first texts.
    retranslate();
}

// Makes a title page for one task: a tool bar with the given actions, then the title. The page
// joins the title stack, where applyTaskMode can select it, and its title stays empty until
// retranslateWidgets finds the label.
QWidget *MainWidget::createTaskPage(const QList<QAction *> &actions)
{
    auto *page = new QWidget;
    auto *toolBar = new QToolBar(page);
    const int iconSize = int(dpiScaled(16));
    toolBar->setIconSize(QSize(iconSize, iconSize));
    for (QAction *action : actions) {
        // Callers pass null for the action of a tool that does not exist.
        if (action)
            toolBar->addAction(action);
    }
    auto *title = new QLabel(page);
    title->setObjectName(QStringLiteral("taskTitle"));
    title->setProperty("label_style", 1);
    auto *layout = bareLayout(QBoxLayout::LeftToRight, page);
    layout->addWidget(toolBar);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(new StyledFrame(5));
    m_titleStack->addWidget(page);
    m_taskPages.push_back(page);
    return page;
}

// Creates the four menus and fills them once. Their titles are set by retranslateMenus, and the
// actions carry their own texts.
void MainWidget::createMenus()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    m_menuBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    m_projectMenu = m_menuBar->addMenu(QString());
    m_projectMenu->setObjectName(QStringLiteral("projectMenu"));
    m_editMenu = m_menuBar->addMenu(QString());
    m_editMenu->setObjectName(QStringLiteral("editMenu"));
    m_viewMenu = m_menuBar->addMenu(QString());
    m_viewMenu->setObjectName(QStringLiteral("viewMenu"));
    m_toolsMenu = m_menuBar->addMenu(QString());
    m_toolsMenu->setObjectName(QStringLiteral("toolsMenu"));

    using namespace WorkAreaActions;
    // One entry is enough for all separators, because the brace lists copy it and fill makes a new
    // separator for each copy.
    const BarEntry separator = BarEntry::separator();
    fill(m_projectMenu,
         {action(SaveAs), action(SaveACopy), separator, action(Close), separator, action(Shutdown), action(Reboot)});
    // Without a clipboard helper both entries are null and left out. That leaves two separators in
    // a row, which QMenu shows as one by default.
    ClipboardHelper *clipboard = ClipboardHelper::instance();
    fill(m_editMenu,
         {UndoStack::undoAction,
          UndoStack::redoAction,
          separator,
          clipboard ? clipboard->copyAction() : nullptr,
          clipboard ? clipboard->pasteAction() : nullptr,
          separator,
          StateMachine::addFixturesFromLibraryAction,
          StateMachine::addFixturesFromNetworkAction,
          StateMachine::addFixturesFromNetworkWithoutHighlightAction,
          separator,
          StateMachine::editTopologyAction,
          TopologyCorrections::correctTopologyAction(),
          separator,
          m_selectAllAction,
          managerAction(7),
          managerAction(8),
          managerAction(10),
          separator,
          managerAction(12),
          ContextMenuActions::action(ContextMenuActions::CorrectAssociation),
          separator,
          action(Delete)});
    fill(m_viewMenu,
         {m_transformController->zoomInAction(), m_transformController->zoomOutAction(), CanvasView::zoomToFitAction(),
          CanvasView::zoomToSelectionAction(), m_transformController->zoomOneToOneAction(),
          CanvasView::toggleNavigatorAction(), separator});
    // The display modes come from the same action group as the display mode button, so menu and
    // button stay in step.
    m_viewMenu->addActions(CanvasView::displayModeGroup()->actions());
    m_viewMenu->addSeparator();
    for (QAction *overlay : canvasOverlayActions())
        m_viewMenu->addAction(overlay);
    fill(m_viewMenu,
         {separator, ZentavoPreferences::showGridAction(), ZentavoPreferences::snapToGridAction(),
          ZentavoPreferences::snapToFixturesAction(), separator, m_propertiesAction});
    // The online panels' export action is read through data(), which gives null when no action is
    // held, so the entry is then left out. The online panels are made in step 12, before the
    // menus.
    fill(m_toolsMenu,
         {action(Settings), action(Mirel), SpectrelTool::spectrelAction(), separator, m_exportDeviceLayoutAction,
          OnlinePanelsWidget::exportAction.data(), m_exportCanvasImageAction});
}

// Fills the tool bars made empty in createWidgets. It runs after createMenus and shares many of
// its actions, so enabling or checking one of them shows in both places.
void MainWidget::createToolBars()
{
    using namespace WorkAreaActions;
    ToolSet &tools = *m_engine->toolSet;
    const BarEntry separator = BarEntry::separator();
    QAction *undo = UndoStack::undoAction;
    QAction *redo = UndoStack::redoAction;
    fill(m_canvasToolBar,
         {undo, redo, separator, StateMachine::addFixturesFromLibraryAction, StateMachine::addFixturesFromNetworkAction,
          StateMachine::editTopologyAction, managerAction(10), separator, m_transformController->zoomOutAction(),
          m_transformController->zoomInAction(), CanvasView::zoomToFitAction(), CanvasView::zoomToSelectionAction(),
          m_transformController->zoomOneToOneAction(), CanvasView::toggleNavigatorAction()});
    fill(m_topologyToolBar, {undo, redo});
    using Online = OnlinePanelsWidget;
    fill(m_onlineToolBar,
         {undo, redo, separator, action(FixtureFirmware), Online::reloadFirmwareAction.data(),
          Online::provenanceAction.data(), Online::exportAction.data(), action(CalvioProfiles), separator,
          Online::allAction.data(), Online::usedAction.data(), Online::unusedAction.data()});
    fill(m_presetsToolBar,
         {StateMachine::recordPresetAction, separator, PresetTool::colourMaskAction(), PresetTool::positionMaskAction(),
          PresetTool::videoMaskAction(), PresetTool::spectrelMaskAction()});
    fill(m_logToolBar, {action(SaveLog)});
    fill(m_addFromLibraryToolBar,
         {undo, redo, separator, tools.fixturePainter ? tools.fixturePainter->previousPortAction() : nullptr,
          tools.fixturePainter ? tools.fixturePainter->nextPortAction() : nullptr});
    fill(m_addFromNetworkToolBar,
         {undo, redo, actionAt(m_discoveredPanels->actions, 0), HighlightTool::blindModeAction, separator});
    // A tool bar appends in call order, so the list is split into two fill calls to place this
    // label just before the accelerated association action.
    m_addFromNetworkToolBar->addWidget(m_stringCodeLabel);
    fill(m_addFromNetworkToolBar, {ToolSet::acceleratedAssociationAction});
    fill(m_associateToolBar, {tools.associationTool ? tools.associationTool->unwindAction() : nullptr});
    fill(m_editTopologyToolBar,
         {undo, redo, separator, EditTopologyTool::removeLinkAction, EditTopologyTool::reverseTopologyAction,
          TopologyCorrections::correctTopologyAction(),
          CanvasScenePrivate::displayAction(CanvasScenePrivate::ShowTopologyErrors)});
}

// Puts the finished parts together from top to bottom: title row, row stack, work row and status
// bar. The work row holds the splitter and, outside it, the side column, so hiding the column
// widens both panes.
void MainWidget::layOut()
{
    auto *topBar = bareLayout(QBoxLayout::LeftToRight);
    topBar->addWidget(m_titleStack);
    // The stretch of 1 gives the notification bar the free width and pushes the project name to
    // the right end.
    topBar->addWidget(m_notificationToolBar, 1);
    topBar->addWidget(new StyledFrame(5));
    topBar->addWidget(m_projectLabel);
    m_projectLabel->setContentsMargins(notificationMargins());
    // create() may return null, in which case neither the label nor the frame before it is added.
    if (BetaWarningLabel *beta = BetaWarningLabel::create()) {
        m_betaLabel = beta;
        beta->setContentsMargins(notificationMargins());
        topBar->addWidget(new StyledFrame(5));
        topBar->addWidget(beta);
    }

    auto *rowArea = bareLayout(QBoxLayout::TopToBottom);
    rowArea->addWidget(m_rowStack);
    rowArea->addWidget(new StyledFrame(4));

    m_tabRow = new QWidget;
    m_tabRow->setObjectName(QStringLiteral("tabRow"));
    auto *tabRowLayout = bareLayout(QBoxLayout::LeftToRight, m_tabRow);
    tabRowLayout->addWidget(m_mainTabBar);
    tabRowLayout->addWidget(m_tabToolBarStack, 1);
    // Holds the tab row and the mode tool bars as two pages, so during a task the main tabs are
    // out of reach of the mouse. Code can still change the tab through showTab.
    m_toolBarRowStack = new QStackedWidget;
    m_toolBarRowStack->setObjectName(QStringLiteral("toolBarRowStack"));
    m_toolBarRowStack->addWidget(m_tabRow);
    m_toolBarRowStack->addWidget(m_modeToolBarStack);

    auto *upperPane = new QWidget;
    upperPane->setObjectName(QStringLiteral("upperPane"));
    auto *upperLayout = bareLayout(QBoxLayout::TopToBottom, upperPane);
    auto *toolBarRow = bareLayout(QBoxLayout::LeftToRight);
    toolBarRow->addWidget(m_toolBarRowStack, 1);
    // The right tool bar stands outside that stack and is not switched with it, so
    // onMainTabChanged and applyTaskMode show or hide it on their own.
    toolBarRow->addWidget(m_rightToolBar);
    toolBarRow->addWidget(m_propertiesButton);
    upperLayout->addLayout(toolBarRow);
    upperLayout->addWidget(m_centralStack, 1);

    m_lowerPane = new QWidget;
    m_lowerPane->setObjectName(QStringLiteral("lowerPane"));
    auto *lowerLayout = bareLayout(QBoxLayout::TopToBottom, m_lowerPane);
    auto *lowerBar = bareLayout(QBoxLayout::LeftToRight);
    lowerBar->addWidget(m_bottomTabBar);
    lowerBar->addWidget(m_bottomToolBarStack);
    lowerBar->addWidget(m_notificationWidget, 1);
    lowerLayout->addLayout(lowerBar);
    lowerLayout->addWidget(m_bottomStack, 1);

    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_splitter->addWidget(upperPane);
    m_splitter->addWidget(m_lowerPane);
    // Extra height goes to the upper pane when the window grows, and the lower pane keeps its
    // size. The upper pane cannot be collapsed, but the lower one can be dragged to height 0, a
    // case that onSplitterMoved handles.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setCollapsible(0, false);
    connect(m_splitter, &QSplitter::splitterMoved, this, &MainWidget::onSplitterMoved);

    auto *workRow = bareLayout(QBoxLayout::LeftToRight);
    workRow->addWidget(m_splitter, 1);
    workRow->addWidget(m_sideColumn);

    auto *layout = bareLayout(QBoxLayout::TopToBottom, this);
    layout->addLayout(topBar);
    layout->addWidget(new StyledFrame(4));
    layout->addLayout(rowArea);
    layout->addLayout(workRow, 1);
    layout->addWidget(m_statusBar);
}

// Connects the tasks of the state machine to the page layout. Each task state gets a child state
// as observer, whose entered and exited signals call enterTaskMode and leaveTaskMode. The task
// states themselves are not changed in any other way.
void MainWidget::hookTaskStates()
{
    const auto hook = [this](QState *taskState, int mode, bool selectAllOff) {
        // A state the machine does not offer is skipped, and its layout is then never applied from
        // here.
        if (!taskState)
            return;
        // The observer belongs to the task state. It is not made the initial state here, so it
        // depends on a parallel parent, whose children are entered and left together with it.
        auto *observer = new QState(taskState);
        connect(observer, &QState::entered, this, [this, mode, selectAllOff] {
            // True for the two modes that add fixtures. \"Select All\" is off from entering to
            // leaving such a state and is switched on again on exit.
            if (selectAllOff)
                m_selectAllAction->setEnabled(false);
            enterTaskMode(mode);
        });
        connect(observer, &QState::exited, this, [this, mode, selectAllOff] {
            if (selectAllOff)
                m_selectAllAction->setEnabled(true);
            leaveTaskMode(mode);
        });
    };
    hook(m_stateMachine->addOfflineFixtureState(), AddFixturesFromLibraryMode, true);
    hook(m_stateMachine->addOnlineFixtureState(), AddFixturesFromNetworkMode, true);
    hook(m_stateMachine->associateFixtureState(), AssociateFixturesMode, false);
    hook(m_stateMachine->drawArrayState(), DrawArrayMode, false);
    hook(m_stateMachine->editTopologyState(), EditTopologyMode, false);
    hook(m_stateMachine->mirelModeState(), MirelMode, false);
    hook(m_stateMachine->recordPresetState(), RecordPresetMode, false);
    hook(m_stateMachine->spectrelModeState(), SpectrelMode, false);
    // The colour picker needs the canvas in view but has no layout of its own, so it just changes
    // the tab and adds nothing to m_taskModes.
    if (QState *colourPicker = m_stateMachine->colourPickerState()) {
        auto *observer = new QState(colourPicker);
        connect(observer, &QState::entered, this, [this] { showTab(CanvasTab); });
    }
}

// Appends the mode, so a task started inside another one takes over the layout while the outer one
// stays recorded beneath it.
void MainWidget::enterTaskMode(int mode)
{
    m_taskModes.push_back(mode);
    applyTaskMode(mode);
}

void MainWidget::leaveTaskMode(int mode)
{
    // Checked before the removal, since afterwards the list no longer tells whether this mode had
    // the layout.
    const bool wasLast = !m_taskModes.isEmpty() && m_taskModes.last() == mode;
    // States need not be left in reverse order. With [library, draw array], leaving draw array
    // brings the library layout back; leaving library first just takes it out and the array layout
    // stays, until leaving that one gives the idle layout.
    m_taskModes.removeAll(mode);
    if (wasLast)
        applyTaskMode(m_taskModes.isEmpty() ? IdleMode : m_taskModes.last());
}

// Puts the layout of one mode in place: the stack pages first, then what is shown or enabled. It
// does not touch m_taskModes, so enterTaskMode and leaveTaskMode have to update the list
// themselves.
void MainWidget::applyTaskMode(int mode)
{
    // Per mode: title page, row page, mode tool bar, side column page; null keeps the page.
    struct Layout
    {
        QWidget *title, *row, *modeToolBar, *side;
    };
    Layout pages{nullptr, nullptr, nullptr, nullptr};
    switch (mode) {
    case IdleMode:
        // No mode tool bar is named, because in idle mode the whole mode stack is swapped for the
        // tab row further down.
        pages = {m_menuBar, m_pipelineRow, nullptr, m_propertyEditors};
        break;
    case AddFixturesFromLibraryMode:
        pages = {m_addFromLibraryPage, m_pipelineRow, m_addFromLibraryToolBar, m_addFixtureScrollArea};
        break;
    case AddFixturesFromNetworkMode:
        pages = {m_addFromNetworkPage, m_discoveredPanels, m_addFromNetworkToolBar, m_addFixtureScrollArea};
        break;
    case AssociateFixturesMode:
        pages = {m_associatePage, m_discoveredPanels, m_associateToolBar, m_addFixtureScrollArea};
        break;
    case DrawArrayMode:
        // The row page stays as it was, so drawing an array from the library keeps the pipeline
        // and drawing one from the network keeps the discovered panels.
        pages = {m_drawArrayPage, nullptr, m_blankModeToolBar, m_addFixtureScrollArea};
        break;
    case EditTopologyMode:
        pages = {m_editTopologyPage, m_pipelineRow, m_editTopologyToolBar, m_propertyEditors};
        break;
    case MirelMode:
        pages = {m_mirelPage, m_mirelToolBarWidget, m_blankModeToolBar, m_mirelAdjustmentWidget};
        break;
    case RecordPresetMode:
        // Recording a preset changes just the tool bar row; title, row and side column stay with
        // what was shown before.
        pages = {nullptr, nullptr, m_blankModeToolBar, nullptr};
        break;
    case SpectrelMode:
        pages = {m_spectrelPage, m_spectrelTaskWidget, m_spectrelToolBar, m_colourSpaceColumn};
        break;
    default:
        // An unknown mode leaves the present layout alone, visibility and enabled states included.
        return;
    }
    // Mirel works on the canvas. Changing to that tab does not cancel the task, because
    // onMainTabChanged posts the cancel event for the other tabs only.
    if (mode == MirelMode)
        showTab(CanvasTab);
    if (pages.title)
        m_titleStack->setCurrentWidget(pages.title);
    if (pages.row)
        m_rowStack->setCurrentWidget(pages.row);
    if (pages.modeToolBar)
        m_modeToolBarStack->setCurrentWidget(pages.modeToolBar);
    if (pages.side)
        m_sideColumn->setCurrentWidget(pages.side);
    m_toolBarRowStack->setCurrentWidget(mode == IdleMode ? m_tabRow : static_cast<QWidget *>(m_modeToolBarStack));
    // Back in idle mode the tab index has usually not changed, so no signal comes. The direct call
    // restores the central page and the right tool bar, which Spectrel mode replaces and hides. An
    // index of -1 means there are no tabs.
    if (mode == IdleMode && m_mainTabBar->currentIndex() >= 0)
        onMainTabChanged(m_mainTabBar->currentIndex());
    // The Spectrel view takes the place of the current tab's page without changing the tab itself,
    // so m_currentTabKind still names the tab to return to.
    if (mode == SpectrelMode) {
        m_centralStack->setCurrentWidget(m_spectrelWidget);
        m_rightToolBar->hide();
    }
    // The display mode button and the canvas properties are offered in idle mode only, through
    // their actions, while the layers action in the same bar stays.
    m_displayModeAction->setVisible(mode == IdleMode);
    m_canvasPropertiesAction->setVisible(mode == IdleMode);
    m_presetHotKeys->setEnabled(mode == IdleMode);
    m_lowerPane->setVisible(mode != MirelMode);
    const bool barsEnabled = mode != MirelMode && mode != SpectrelMode;
    m_notificationToolBar->setEnabled(barsEnabled);
    m_menuBar->setEnabled(barsEnabled);
}

// Follows a change of the main tab, and is also called by applyTaskMode to restore the page of an
// unchanged tab. It records the kind, on which selectAll depends.
void MainWidget::onMainTabChanged(int index)
{
    m_currentTabKind = m_mainTabBar->tabData(index).toInt();
    switch (m_currentTabKind) {
    case CanvasTab:
        m_centralStack->setCurrentWidget(m_canvasView);
        m_tabToolBarStack->setCurrentWidget(m_canvasToolBar);
        break;
    case TopologyTab:
        m_centralStack->setCurrentWidget(m_topologyScrollArea);
        m_tabToolBarStack->setCurrentWidget(m_topologyToolBar);
        break;
    case OnlineTab:
        m_centralStack->setCurrentWidget(m_onlinePanels);
        m_tabToolBarStack->setCurrentWidget(m_onlineToolBar);
        break;
    default:
        break;
    }
    m_rightToolBar->setVisible(m_currentTabKind == CanvasTab);
    // Leaving the canvas for another tab ends the running task.
    if (m_currentTabKind != CanvasTab)
        m_stateMachine->post(StateMachine::cancelTaskEvent);
}

// Returns the present index of a tab kind, or -1 when there is no such tab. Without the topology
// tab, Online is found at 1 and TopologyTab gives -1.
int MainWidget::tabIndexOfType(int kind) const
{
    for (int index = 0; index < m_mainTabBar->count(); ++index) {
        if (m_mainTabBar->tabData(index).toInt() == kind)
            return index;
    }
    return -1;
}

void MainWidget::showTab(int kind)
{
    const int index = tabIndexOfType(kind);
    // A missing tab is ignored. The pages change through currentChanged, so asking for the tab
    // that is already current does nothing, and asking for one other than the canvas also cancels
    // a running task.
    if (index >= 0)
        m_mainTabBar->setCurrentIndex(index);
}

void MainWidget::colourTopologyTab()
{
    const int index = tabIndexOfType(TopologyTab);
    if (index < 0)
        return;
    // Without a monitor the tab counts as free of errors and gets the grey text.
    const bool bad = m_engine->redundancyErrorMonitor && m_engine->redundancyErrorMonitor->hasCableRedundancyErrors();
    m_mainTabBar->setTabTextColor(index, bad ? QColor(225, 29, 37) : QColor(180, 180, 180));
}

// Runs when the user drags the handle and keeps the new height for the destructor to save.
void MainWidget::onSplitterMoved()
{
    m_lowerPaneHeight = m_splitter->sizes().value(1);
    // Dragging the lower pane shut hides the presets, so a recording is finished at that moment.
    if (m_bottomStack->height() == 0 || m_lowerPaneHeight == 0)
        m_stateMachine->post(StateMachine::finishRecordPresetEvent);
}

void MainWidget::setProjectPath(const QString &path)
{
    // Shows the file name without its folders: \"/shows/tour/main\" appears as \"main\". An empty
    // path clears the label.
    m_projectLabel->setText(path.isEmpty() ? QString() : QFileInfo(path).fileName());
}

// Brings the child widgets up to date with the newly opened project and enables what needs one.
// What is enabled here has to be disabled in projectClosed. Editing on the canvas is switched
// separately by enableLocalEditing.
void MainWidget::projectOpened()
{
    setProjectPath(WorkAreaActions::projectPath());
    m_addFixtureWidget->onProjectOpened();
    m_fixturePainterWidget->refreshArrayWidgets();
    m_onlinePanels->enableExportAction();
    m_presetDirectory->refresh();
    m_canvasView->refreshFromProject();
    m_exportDeviceLayoutAction->setEnabled(true);
    m_exportCanvasImageAction->setEnabled(true);
    m_propertiesAction->setEnabled(true);
    m_presetHotKeys->setEnabled(true);
}

// Undoes projectOpened. The path is cleared directly and not read from WorkAreaActions, so the
// label is empty whatever that still reports.
void MainWidget::projectClosed()
{
    m_propertyEditors->uncheckAllPins();
    setProjectPath(QString());
    m_addFixtureWidget->onProjectClosed();
    m_onlinePanels->disableExportAction();
    m_canvasView->disableVideoDisplayModes();
    m_exportDeviceLayoutAction->setEnabled(false);
    m_exportCanvasImageAction->setEnabled(false);
    m_propertiesAction->setEnabled(false);
    m_presetHotKeys->setEnabled(false);
}

// Gives the canvas view the scene to edit. Until this call, and after disableLocalEditing, the
// view has no scene and \"Select All\" is off.
void MainWidget::enableLocalEditing()
{
    m_canvasView->setCanvasScene(m_engine->toolSet->canvasScene.get());
    // Enabled before the scene receives the action, so whatever the scene then does to its state
    // stands.
    m_selectAllAction->setEnabled(true);
    // The canvas disables "Select All" in the display modes that draw no fixtures.
    if (CanvasScene *canvas = m_engine->toolSet->canvasScene.get()) {
        canvas->setSelectAllAction(m_selectAllAction);
        // The Mirel adjustment panel follows the scene's Mirel tool.
        bindMirelAdjustmentTool(qobject_cast<MirelModeTool *>(canvas->mirelModeTool()));
    }
}

void MainWidget::disableLocalEditing()
{
    m_selectAllAction->setEnabled(false);
    m_canvasView->setCanvasScene(nullptr);
}

// Hands a new platform configuration to each widget that depends on it and adds or removes the
// topology tab. Null is allowed and means that there is none: the pipeline is cleared and the
// other widgets receive the null.
void MainWidget::setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration)
{
    if (configuration) {
        m_pipelineWidget->setGroups(configuration->getPipelineTileGroups());
        m_tileGroupWidget->setGroup(configuration->getPipelineSystemGroup());
    } else {
        m_pipelineWidget->clear();
        m_tileGroupWidget->clear();
    }
    // Stays null without a configuration, which wantTopology below treats as a platform without a
    // topology tab.
    const std::shared_ptr<const PlatformDefinition> definition =
        configuration ? configuration->definition() : std::shared_ptr<const PlatformDefinition>();
    m_presetDirectory->updateKindIcons(definition);
    m_fixturePainterWidget->setPlatformDefinition(definition);
    m_addFixtureWidget->setPlatformConfiguration(configuration);
    m_canvasPropertiesWidget->setPlatformConfiguration(configuration);
    m_spectrelColourProperties->setPlatformConfiguration(configuration);
    m_propertyEditors->setPlatformConfiguration(configuration);
    m_canvasView->setPlatformConfiguration(canvasVideoCapability(configuration));
    // retranslateWidgets calls this model when the language changes, so it has to be replaced, or
    // set to null, together with the configuration it came from.
    m_layerModel = configuration ? configuration->layerPropertyModel() : nullptr;
    // The canvas puts new fixtures on the configuration's current layer and shows its panels.
    if (CanvasScene *scene = m_engine->toolSet ? m_engine->toolSet->canvasScene.get() : nullptr) {
        scene->setPlatformConfiguration(configuration ? configuration->layerPropertyModel() : nullptr,
                                        configuration ? dynamic_cast<QAbstractItemModel *>(configuration->panelList())
                                                      : nullptr);
    }
    m_networkTopology->setPlatformConfiguration(configuration);
    m_discoveredPanels->setPlatformConfiguration(configuration);
    m_onlinePanels->setPlatformConfiguration(configuration);

    // The topology tab exists for platforms of type Varro only. Comparing with the present index
    // makes repeated calls harmless, as an existing tab is not added twice.
    const bool wantTopology = definition && definition->platformType() == PlatformType::Varro;
    const int topologyIndex = tabIndexOfType(TopologyTab);
    if (wantTopology && topologyIndex < 0) {
        // Index 1 lies between Canvas at 0 and Online, which moves from 1 to 2. The new tab gets
        // its text at once because retranslateWidgets runs just at the start and on language
        // changes, and its kind so that look-ups find it.
        m_mainTabBar->insertTab(1, tr("Topology"));
        m_mainTabBar->setTabData(1, TopologyTab);
    } else if (!wantTopology && topologyIndex >= 0) {
        // If the removed tab was the current one, QTabBar selects another and emits
        // currentChanged, and onMainTabChanged then switches the pages.
        m_mainTabBar->removeTab(topologyIndex);
    }
    m_mainTabBar->setVisible(m_mainTabBar->count() > 1);

    m_spectrelWidget->setPlatformConfiguration(configuration);
    m_spectrelTaskWidget->setPlatformConfiguration(configuration);
    m_mirelAdjustmentWidget->setPlatformConfiguration(configuration);
    m_inputColourSpaceProperties->setPlatformConfiguration(configuration);
    m_outputColourSpaceProperties->setPlatformConfiguration(configuration);
}

void MainWidget::canvasScaleChanged(double, double)
{
    // Before the new scale arrives with the canvas properties: the view then shows the same canvas
    // pixels in its centre.
    m_canvasView->rememberCentreForScaleChange();
}

void MainWidget::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    m_canvasView->onCanvasPropertiesChanged(change);
}

void MainWidget::videoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    m_canvasView->onVideoPropertiesChanged(change);
}

void MainWidget::presetsChanged(const Archive::ArrayChangeSignal &change)
{
    m_presetDirectory->handlePresetArrayChange(change);
}

// Selects everything that the current main tab shows as selectable and replaces the earlier
// selection. Which tab that is comes from m_currentTabKind, not from the central stack.
void MainWidget::selectAll()
{
    ZentavoSelectionManager *selection = ZentavoSelectionManager::instance();
    if (!selection)
        return;
    // Clear together with Select drops the earlier selection; Select alone would add to it.
    const SelectionManager::SelectionFlags replace(SelectionManager::Select | SelectionManager::Clear);
    switch (m_currentTabKind) {
    case CanvasTab:
        // Takes the visible fixtures from the layer cache, so fixtures it does not count as
        // visible stay out of the selection.
        selection->selectFixtures(LayerCache::instance()->visibleFixtures(), replace);
        break;
    case TopologyTab:
        // The topology tab limits the selection to distribution units; the online tab below takes
        // all panels.
        selection->selectPanels(selectAllPanelIds(true), replace);
        break;
    case OnlineTab:
        selection->selectPanels(selectAllPanelIds(false), replace);
        break;
    default:
        break;
    }
}

void MainWidget::exportDeviceLayout()
{
    // The dialog takes both topologies by reference, so without either of them nothing is opened.
    if (!m_engine->panelTopology || !m_engine->fixtureTopology)
        return;
    ExportFixturesWidget dialog(*m_engine->panelTopology, *m_engine->fixtureTopology, WorkAreaActions::projectPath(),
                                this);
    // exec() blocks in its own event loop until the dialog closes, so the dialog can live on the
    // stack.
    dialog.exec();
}

void MainWidget::exportCanvasImage()
{
    ExportCanvasWidget dialog(m_engine->toolSet->canvasActiveArea.get(), WorkAreaActions::projectPath(), this);
    dialog.exec();
}

// Sets text, tip and icon for what the next click will do: a visible column gets \"Hide\", a
// hidden one \"Show\". The caller passes the state after any change, so it is called after the
// toggle, and again when the language changes.
void MainWidget::updatePropertiesAction(bool columnVisible)
{
    if (columnVisible) {
        m_propertiesAction->setText(tr("Hide Properties"));
        m_propertiesAction->setStatusTip(tr("Hide the properties"));
        m_propertiesAction->setIcon(iconFromFiles({QStringLiteral(":/icons/properties_hide_16x16.png")}));
    } else {
        m_propertiesAction->setText(tr("Show Properties"));
        m_propertiesAction->setStatusTip(tr("Show the properties"));
        m_propertiesAction->setIcon(iconFromFiles({QStringLiteral(":/icons/properties_show_16x16.png")}));
    }
    // Comes last because the tool tip is built from the status tip set just above.
    setActionToolTip(m_propertiesAction, QKeySequence(Qt::CTRL | Qt::Key_I), m_propertiesAction->statusTip());
}

bool MainWidget::event(QEvent *event)
{
    // Status tips of child widgets travel up as events and are caught here for the widget's own
    // status bar. Returning true stops them from going on to the parents. The timeout of 0 keeps a
    // message until the next one, and an empty tip clears it.
    if (event->type() == QEvent::StatusTip) {
        m_statusBar->showMessage(static_cast<QStatusTipEvent *>(event)->tip(), 0);
        return true;
    }
    return TranslatableWidget::event(event);
}

void MainWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Escape finishes a recording but cancels any other task. Just the last mode counts: with
    // [library, record preset] the recording is finished, and the library task is not cancelled by
    // this key press.
    const bool recording = !m_taskModes.isEmpty() && m_taskModes.last() == RecordPresetMode;
    m_stateMachine->post(recording ? StateMachine::finishRecordPresetEvent : StateMachine::cancelTaskEvent);
    // Accepting the event keeps Escape from reaching the parent widgets, even when no task is
    // running.
    event->accept();
}

void MainWidget::retranslate()
{
    retranslateActions();
    retranslateWidgets();
    retranslateMenus();
}

// Touches just the actions made in createActions, so it can run before the widgets exist. The
// other actions made by this widget are handled in retranslateWidgets.
void MainWidget::retranslateActions()
{
    m_selectAllAction->setText(tr("Select All"));
    m_selectAllAction->setToolTip(tr("Select All"));
    m_selectAllAction->setStatusTip(tr("Select all fixtures"));
    m_showRedundancyErrorsAction->setText(tr("Show Redundancy Errors"));
    m_showRedundancyErrorsAction->setToolTip(tr("Show Redundancy Errors"));
    m_showOnlineDevicesAction->setText(tr("Show Online Devices"));
    m_showOnlineDevicesAction->setToolTip(tr("Show Online Devices"));
    m_exportDeviceLayoutAction->setText(tr("Export Device Layout"));
    m_exportDeviceLayoutAction->setToolTip(tr("Export Device Layout as CSV"));
    m_exportDeviceLayoutAction->setStatusTip(tr("Export Device Layout as CSV"));
    m_exportCanvasImageAction->setText(tr("Export Canvas Image"));
    m_exportCanvasImageAction->setToolTip(tr("Export Canvas Image"));
    m_exportCanvasImageAction->setStatusTip(tr("Export Canvas Image"));
}

void MainWidget::retranslateWidgets()
{
    // The menu bar is made after the widgets used below, so its presence shows that they exist.
    // Moving createMenus ahead of them would break this test.
    if (!m_menuBar)
        return;
    const std::pair<QWidget *, QString> titles[] = {
        {m_drawArrayPage, tr("Draw Array")},
        {m_addFromLibraryPage, tr("Add Fixtures From Library")},
        {m_addFromNetworkPage, tr("Add Fixtures From Network")},
        {m_associatePage, tr("Associate Fixtures")},
        {m_mirelPage, tr("Mirel")},
        {m_editTopologyPage, tr("Edit Topology")},
        {m_spectrelPage, tr("Spectrel")},
    };
    // Each task page carries one title label. Recording a preset is not in the list because it has
    // no title page.
    for (const auto &[page, title] : titles) {
        if (QLabel *label = firstLabel(page))
            label->setText(title);
    }
    m_transformController->zoomOneToOneAction()->setStatusTip(tr("Map one screen pixel to one canvas pixel"));
    m_canvasPropertiesAction->setText(tr("Properties"));
    m_canvasPropertiesAction->setToolTip(tr("Set the canvas properties"));
    m_layersAction->setText(tr("Layers"));
    m_layersAction->setToolTip(tr("Create, delete and manage layers"));
    // The layer model's texts come after the work area's own: with a current layer the button
    // names it again, as before the language changed.
    if (m_layerModel)
        m_layerModel->retranslate();
    for (int index = 0; index < m_mainTabBar->count(); ++index) {
        // Texts are given by kind, not by position, because the topology tab may be absent and the
        // indexes then differ.
        switch (m_mainTabBar->tabData(index).toInt()) {
        case CanvasTab:
            m_mainTabBar->setTabText(index, tr("Canvas"));
            break;
        case TopologyTab:
            m_mainTabBar->setTabText(index, tr("Topology"));
            break;
        case OnlineTab:
            m_mainTabBar->setTabText(index, tr("Online"));
            break;
        default:
            break;
        }
    }
    m_bottomTabBar->setTabText(0, tr("Presets"));
    m_bottomTabBar->setTabText(1, tr("Log"));
    m_stringCodeLabel->setText(tr("Enter a panel string code:"));
    // The text of this action depends on the side column's state, so it is worked out again from
    // the present visibility.
    updatePropertiesAction(m_sideColumn->isVisibleTo(this));
}

void MainWidget::retranslateMenus()
{
    if (!m_menuBar)
        return;
    m_projectMenu->setTitle(tr("Project"));
    m_editMenu->setTitle(tr("Edit"));
    m_viewMenu->setTitle(tr("View"));
    m_toolsMenu->setTitle(tr("Tools"));
}
