#pragma once
// The page of the main window on which a loaded project is edited: the title row (menu bar or
// the current task's title), the tab row (Canvas, Topology on the Varro processor, Online) with
// its tool bars, the central view of the tab, the lower pane (preset tiles and log) whose height
// is kept under "Geometry/TabSplitter", the side column of property panels and the status bar.
// It owns no project logic: it builds the panels of the other subsystems over the engine record's
// objects, and switches what is shown when the tab changes or when the interface state machine
// enters or leaves a task state (the task-mode stack; its last entry decides the layout).
//
// The engine record (initialised: its tool set built) and the keyboard-modifier monitor must
// outlive the widget. The main window calls setPlatformConfiguration, projectOpened,
// projectClosed and setProjectPath; the application object calls enableLocalEditing,
// disableLocalEditing and the four forwarders through it. Every control a test acts on has an
// object name. Main thread only.

#include "main_work_area/MainWorkAreaFactories.h"
#include "widgets/base/TranslatableWidget.h"

#include "os/util/Bitvector.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class ActionGroupToolButton;
namespace Calvio {
class OperationDelegate;
}
class KeyboardModifierMonitor;
class LanguagePicker;
class LayerModelRole;
class LogView;
class NotificationToolBar;
class NotificationWidget;
class PlatformConfiguration;
class PopoverWidgetAction;
class PresetHotKeys;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTabBar;
class QToolBar;
class QToolButton;
class StateMachine;
struct ZentavoAppEngine;

class MainWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    enum MainTab { CanvasTab = 0, TopologyTab = 1, OnlineTab = 2 };
    enum TaskMode {
        IdleMode = 0,
        AddFixturesFromLibraryMode = 1,
        AddFixturesFromNetworkMode = 2,
        AssociateFixturesMode = 3,
        DrawArrayMode = 4,
        EditTopologyMode = 5,
        MirelMode = 6,
        RecordPresetMode = 7,
        SpectrelMode = 8,
    };

    // The process-wide actions of the work area, valid while the widget that made them lives.
    static QAction *showRedundancyErrorsAction;
    static QAction *showOnlineDevicesAction;
    static QAction *selectAllAction;
    static PopoverWidgetAction *layersAction;
    static QAction *zoomOneToOneAction;
    static QAction *displayModeWidgetAction;

    // `profileProvider` (may be null) gives the panel properties panel's parameter table the panel
    // profiles; it outlives the widget.
    MainWidget(ZentavoAppEngine &engine, KeyboardModifierMonitor &monitor, QWidget *parent = nullptr,
               Calvio::OperationDelegate *profileProvider = nullptr);
    // Saves the lower pane's height, removes the notification listener.
    ~MainWidget() override;

    void setProjectPath(const QString &path);
    void projectOpened();
    void projectClosed();
    void enableLocalEditing();
    void disableLocalEditing();
    void setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration);

    // Passed on to the canvas view or the preset panel unchanged; a new canvas scale (called before
    // the canvas properties that bring it) has the view note its centre in canvas pixels.
    void canvasScaleChanged(double newScale, double oldScale);
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change);
    void videoPropertiesChanged(const Archive::ObjectChangeSignal &change);
    void presetsChanged(const Archive::ArrayChangeSignal &change);

    // The index of the first main tab whose data is kind, -1 when none.
    int tabIndexOfType(int kind) const;
    // Makes that tab current when there is one.
    void showTab(int kind);

    int currentTabKind() const { return m_currentTabKind; }
    const QList<int> &taskModeStack() const { return m_taskModes; }
    int lowerPaneHeight() const { return m_lowerPaneHeight; }
    PresetHotKeys *presetHotKeys() const { return m_presetHotKeys; }
    QMenuBar *menuBar() const { return m_menuBar; }
    MirelModeToolBarWidgetType *mirelToolBarWidget() const { return m_mirelToolBarWidget; }
    QAction *exportDeviceLayoutAction() const { return m_exportDeviceLayoutAction; }
    QAction *exportCanvasImageAction() const { return m_exportCanvasImageAction; }
    QAction *propertiesAction() const { return m_propertiesAction; }
    PopoverWidgetAction *canvasPropertiesAction() const { return m_canvasPropertiesAction; }

    void retranslate() override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createWidgets(ZentavoAppEngine &engine, KeyboardModifierMonitor &monitor);
    QWidget *createTaskPage(const QList<QAction *> &actions);
    void createToolBars();
    void layOut();
    void hookTaskStates();
    void enterTaskMode(int mode);
    void leaveTaskMode(int mode);
    void applyTaskMode(int mode);
    void onMainTabChanged(int index);
    void onSplitterMoved();
    void colourTopologyTab();
    void updatePropertiesAction(bool columnVisible);
    void selectAll();
    void exportDeviceLayout();
    void exportCanvasImage();
    void retranslateActions();
    void retranslateWidgets();
    void retranslateMenus();

    Calvio::OperationDelegate *m_profileProvider = nullptr;
    ZentavoAppEngine *m_engine;
    StateMachine *m_stateMachine;
    int m_currentTabKind = CanvasTab;
    QList<int> m_taskModes;
    int m_lowerPaneHeight = 1;
    PresetHotKeys *m_presetHotKeys = nullptr;
    int m_notificationListener = 0;

    QAction *m_showRedundancyErrorsAction = nullptr;
    QAction *m_showOnlineDevicesAction = nullptr;
    QAction *m_exportDeviceLayoutAction = nullptr;
    QAction *m_exportCanvasImageAction = nullptr;
    QAction *m_selectAllAction = nullptr;
    QAction *m_propertiesAction = nullptr;
    PopoverWidgetAction *m_canvasPropertiesAction = nullptr;
    PopoverWidgetAction *m_layersAction = nullptr;
    // The platform configuration's layer model, which names the current layer on m_layersAction.
    QPointer<LayerModelRole> m_layerModel;
    QAction *m_displayModeAction = nullptr;

    QStackedWidget *m_titleStack = nullptr;
    NotificationToolBar *m_notificationToolBar = nullptr;
    QLabel *m_projectLabel = nullptr;
    QWidget *m_betaLabel = nullptr;
    PropertyEditorsWidgetType *m_propertyEditors = nullptr;
    AddFixtureWidgetType *m_addFixtureWidget = nullptr;
    FixturePainterWidgetType *m_fixturePainterWidget = nullptr;
    QScrollArea *m_addFixtureScrollArea = nullptr;
    QStackedWidget *m_sideColumn = nullptr;
    MirelModeAdjustmentWidgetType *m_mirelAdjustmentWidget = nullptr;
    QToolButton *m_propertiesButton = nullptr;
    QStackedWidget *m_rowStack = nullptr;
    QStackedWidget *m_modeToolBarStack = nullptr;
    QWidget *m_blankModeToolBar = nullptr;
    PipelineWidgetType *m_pipelineWidget = nullptr;
    PipelineTileGroupWidgetType *m_tileGroupWidget = nullptr;
    QWidget *m_pipelineRow = nullptr;
    QWidget *m_drawArrayPage = nullptr;
    QWidget *m_addFromLibraryPage = nullptr;
    QToolBar *m_addFromLibraryToolBar = nullptr;
    QWidget *m_spectrelPage = nullptr;
    SpectrelWidgetType *m_spectrelWidget = nullptr;
    SpectrelColourPropertiesWidgetType *m_spectrelColourProperties = nullptr;
    InputColourSpacePropertiesWidgetType *m_inputColourSpaceProperties = nullptr;
    OutputColourSpacePropertiesWidgetType *m_outputColourSpaceProperties = nullptr;
    QWidget *m_spectrelToolBar = nullptr;
    SpectrelTaskWidgetType *m_spectrelTaskWidget = nullptr;
    QWidget *m_colourSpaceColumn = nullptr;
    QWidget *m_addFromNetworkPage = nullptr;
    QWidget *m_associatePage = nullptr;
    DiscoveredPanelsWidgetType *m_discoveredPanels = nullptr;
    QLabel *m_stringCodeLabel = nullptr;
    QToolBar *m_addFromNetworkToolBar = nullptr;
    QToolBar *m_associateToolBar = nullptr;
    QWidget *m_mirelPage = nullptr;
    MirelModeToolBarWidgetType *m_mirelToolBarWidget = nullptr;
    QWidget *m_editTopologyPage = nullptr;
    QToolBar *m_editTopologyToolBar = nullptr;
    CanvasTransformControllerType *m_transformController = nullptr;
    CanvasViewType *m_canvasView = nullptr;
    std::unique_ptr<CanvasPropertiesWidgetType> m_canvasPropertiesWidget;
    ActionGroupToolButton *m_displayModeButton = nullptr;
    QToolBar *m_canvasToolBar = nullptr;
    QToolBar *m_rightToolBar = nullptr;
    NetworkTopologyWidgetType *m_networkTopology = nullptr;
    QScrollArea *m_topologyScrollArea = nullptr;
    QToolBar *m_topologyToolBar = nullptr;
    QToolBar *m_onlineToolBar = nullptr;
    OnlinePanelsWidgetType *m_onlinePanels = nullptr;
    QToolBar *m_presetsToolBar = nullptr;
    PresetDirectoryWidgetType *m_presetDirectory = nullptr;
    QScrollArea *m_presetsScrollArea = nullptr;
    QToolBar *m_logToolBar = nullptr;
    LogView *m_logView = nullptr;
    QTabBar *m_mainTabBar = nullptr;
    QTabBar *m_bottomTabBar = nullptr;
    QStackedWidget *m_tabToolBarStack = nullptr;
    QStackedWidget *m_centralStack = nullptr;
    QStackedWidget *m_bottomToolBarStack = nullptr;
    QStackedWidget *m_bottomStack = nullptr;
    NotificationWidget *m_notificationWidget = nullptr;
    LanguagePicker *m_languagePicker = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QMenuBar *m_menuBar = nullptr;
    QMenu *m_projectMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_viewMenu = nullptr;
    QMenu *m_toolsMenu = nullptr;
    QWidget *m_tabRow = nullptr;
    QStackedWidget *m_toolBarRowStack = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_lowerPane = nullptr;
    QList<QWidget *> m_taskPages;
};

// The panels that Select All takes: every panel of the open project's panel array, or only those
// whose 32-bit template key is the distribution units' 0x032CFFFF. The bit vector is sized to
// the largest id + 1 (empty without panels), since nothing keeps panel ids below 2048.
Bitvector selectAllPanelIds(bool distributionUnitsOnly);
