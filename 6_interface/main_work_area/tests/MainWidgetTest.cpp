// The main work area over a real engine record (its state machine, undo stack, tools and
// notification controller), hosted on a plain widget as the main window will host it: the task
// modes and tabs against the layout table, the lower pane's persistence, Escape, the preset hot
// keys, the menus and tool bars against their tables, Select All over a project database and
// the show/hide properties action.

#include "main_work_area/MainWidget.h"
#include "main_work_area/EngineDiscoveredPanelsWidget.h"
#include "main_work_area/WorkAreaActions.h"

#include "property_widgets/PanelOsdControlWidget.h"
#include "property_widgets/PropertyEditorsWidget.h"
#include "widgets/presets/PresetDirectoryWidget.h"
#include "widgets/presets/PresetHotKeys.h"

#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasNavigator.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasTemperatureScale.h"
#include "widgets/canvas/CanvasView.h"

#include "appengine/drawing/KeyboardModifierMonitor.h"
#include "appengine/layers/LayerCache.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/selection/PropertyWidgetList.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/settings/VersionedSettings.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/PresetEditor.h"
#include "appengine/wall/PanelOsdController.h"
#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"
#include "models/RedundancyErrorMonitor.h"
#include "platform_configurations/OrlenPlatformConfiguration.h"
#include "platform_configurations/VarroPlatformConfiguration.h"
#include "platform_configurations/tests/RecordingModelFactory.h"
#include "property_widgets/InputColourSpacePropertiesWidget.h"
#include "property_widgets/MirelModeAdjustmentWidget.h"
#include "property_widgets/OutputColourSpacePropertiesWidget.h"
#include "property_widgets/PropertiesWidgetContainer.h"
#include "property_widgets/PropertyEditorsWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"
#include "property_widgets/tests/PanelDoubles.h"
#include "topology/PanelTopology.h"
#include "vortan_widgets/PopoverWidgetAction.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "SettingsStore.h"

#include "testing/Grabs.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using SM = StateMachine;

// Comparing std::string values lets GoogleTest print both texts readably when an expectation
// fails.
std::string text(const QString &value)
{
    return value.toStdString();
}

// The entries of a menu or tool bar: texts joined by ", ", a separator as "|", a widget entry
// as its widget's object name or label text.
std::string entries(const QWidget &target)
{
    std::string result;
    for (QAction *action : target.actions()) {
        std::string entry;
        // Checked first, because a separator is a plain action without a text and the last branch
        // would turn it into an empty entry.
        if (action->isSeparator()) {
            entry = "|";
        } else if (auto *widgetAction = qobject_cast<QWidgetAction *>(action);
                   widgetAction && action->text().isEmpty()) {
            // Only a tool bar can name the widget it shows for an action, so in a menu such an
            // entry reads "widget". In addFromNetworkToolBar the label gives its text, "Enter a
            // panel string code:", and the unnamed widget after it gives "widget". A widget action
            // that has a text does not come here and is listed by that text.
            const auto *bar = qobject_cast<const QToolBar *>(&target);
            QWidget *widget = bar ? bar->widgetForAction(action) : nullptr;
            auto *label = qobject_cast<QLabel *>(widget);
            entry = label                                   ? text(label->text())
                : widget && !widget->objectName().isEmpty() ? text(widget->objectName())
                                                            : "widget";
        } else {
            entry = text(action->text());
        }
        // No comma goes before the first entry: Undo, Redo and a separator become "Undo, Redo, |".
        result += (result.empty() ? "" : ", ") + entry;
    }
    return result;
}

// Registered once for the program: the application object's and the main window's actions.
void registerApplicationActions()
{
    // The static owner keeps the actions alive to the end of the program. The registry holds them
    // weakly, so with an owner that died after the first test the later ones would find the
    // entries gone from the menus. The flag stops a second call from replacing every registered
    // action with a new one.
    static QObject owner;
    static bool done = false;
    if (done)
        return;
    done = true;
    const std::pair<WorkAreaActions::Entry, const char *> rows[] = {
        {WorkAreaActions::SaveAs, "Save As..."},
        {WorkAreaActions::SaveACopy, "Save A Copy..."},
        {WorkAreaActions::Close, "Close"},
        {WorkAreaActions::Shutdown, "Shutdown"},
        {WorkAreaActions::Reboot, "Reboot"},
        {WorkAreaActions::Delete, "Delete"},
        {WorkAreaActions::Mirel, "Mirel"},
        {WorkAreaActions::CalvioProfiles, "Calvio Profiles"},
        {WorkAreaActions::SaveLog, "Save Log..."},
        {WorkAreaActions::Settings, "Settings"},
        {WorkAreaActions::FixtureFirmware, "Fixture Firmware"}};
    for (const auto &[entry, label] : rows)
        WorkAreaActions::registerAction(entry, new QAction(QString::fromLatin1(label), &owner));
}

class MainWidgetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Runs before anything else in the suite touches the settings, as SetUp and the tests
        // write preferences and the lower pane's height through program-wide instances. The layer
        // cache is likewise made once and held by a static pointer, not once per test.
        appengine_testing::useTemporarySettingsStores();
        static LayerCache *cache = LayerCache::create();
        (void)cache;
        registerApplicationActions();
    }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // An invalid QVariant stands for "nothing stored". MainWidget reads this key when it is
        // constructed, so the value has to be cleared before build(); otherwise the height that
        // one test drags to would be the starting height of the next.
        VersionedSettings::instance()->setValue(QStringLiteral("Geometry/TabSplitter"), QVariant());
        ZentavoPreferences::instance()->setValue(ZentavoPreferences::ShowStatusBar, true);
        // Set before initialise(), and inside the test's own temporary folder, which is removed
        // together with the fixture.
        engine.notificationsSettingsPath = folder.filePath(QStringLiteral("notifications_settings.xml"));
        engine.createLogModel();
        engine.initialise();
        build();
    }

    void TearDown() override
    {
        // The widget goes first, while the engine and the selection manager still exist. The
        // manager is built from raw pointers to the engine's property list and topology, so it has
        // to go here too, before the engine member is destroyed. Most tests make no manager, and
        // the call is made for them as well.
        widget.reset();
        ZentavoSelectionManager::destroyInstance();
    }

    void build()
    {
        // Destroys the old widget before the new one is constructed. The assignment alone would do
        // it the other way round, with two work areas alive over the same engine for a moment.
        // Tests call build() again to see what a new widget picks up from the settings or to start
        // from a fresh layout.
        widget.reset();
        widget = std::make_unique<MainWidget>(engine, monitor, &host);
        // The host outlives the widgets made by repeated calls and a QWidget takes only one
        // layout, so the layout is made the first time and reused. A destroyed widget leaves the
        // layout by itself.
        if (!host.layout()) {
            auto *layout = new QVBoxLayout(&host);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        host.layout()->addWidget(widget.get());
        host.resize(1280, 800);
        host.show();
        // First the state machine's own queue, then Qt's: the second delivers the layout and show
        // events, without which sizes and positions would not be final when a test reads them.
        machine().processPendingEvents();
        QApplication::processEvents();
    }

    StateMachine &machine() { return *engine.toolSet->stateMachine; }

    // Drags the splitter's handle from the y (in splitter coordinates) of its top to another.
    void dragSplitter(int fromY, int toY)
    {
        // Handle 1 lies between the upper and the lower pane; QSplitter keeps handle 0, before the
        // first pane, hidden.
        auto *splitter = child<QSplitter>("splitter");
        QSplitterHandle *handle = splitter->handle(1);
        const auto send = [&](QEvent::Type type, int y, Qt::MouseButton button, Qt::MouseButtons buttons) {
            // The y is taken relative to where the handle's top was at the start. With fromY 500
            // and toY 520 the press is at local y 0 and the move at 20, so the handle is asked to
            // go 20 pixels down.
            const QPoint local(handle->width() / 2, y - fromY);
            const QPoint global = handle->mapToGlobal(local);
            QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
            QApplication::sendEvent(handle, &event);
        };
        // The first button is the one that changed, the second argument the set held afterwards. A
        // move therefore has no button but the left one held, and the release names the left
        // button with none held. QSplitterHandle ignores a move without the left button held.
        send(QEvent::MouseButtonPress, fromY, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, toY, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, toY, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }

    void post(const std::vector<int> &events)
    {
        // Each event is processed before the next is posted, since a later one may need the state
        // that the earlier one enters: associateStringEvent follows addOnlineFixturesEvent. An
        // empty list posts nothing and only lets Qt's event loop run, which tests use to deliver
        // what the widget has queued.
        for (int event : events) {
            machine().post(event);
            machine().processPendingEvents();
        }
        QApplication::processEvents();
    }

    // The configuration of a model: 3 is the Varro processor, others the Orlen one; 0 none.
    void usePlatform(int model)
    {
        // For model 0 the pointer stays null, and the widget is told that there is no platform.
        // The configurations take the engine and the factory by reference, so both must outlive
        // them. The member also lets a test hand the same configuration to other calls.
        configuration.reset();
        if (model == 3)
            configuration = std::make_shared<VarroPlatformConfiguration>(false, false, engine, factory);
        else if (model)
            configuration = std::make_shared<OrlenPlatformConfiguration>(false, false, engine, factory);
        widget->setPlatformConfiguration(configuration);
    }

    // Searches all descendants and gives null when no child has both the name and the type, so a
    // wrong name shows up as a null pointer in the caller.
    template<typename T = QWidget> T *child(const char *name) const
    {
        return widget->findChild<T *>(QLatin1String(name));
    }
    // Gives the object name of the stack's current page, or "-" for a stack without pages, so that
    // the result can go straight into the strings compared.
    std::string current(const char *stack) const
    {
        QWidget *page = child<QStackedWidget>(stack)->currentWidget();
        return page ? text(page->objectName()) : "-";
    }
    std::string tabs() const
    {
        auto *bar = child<QTabBar>("mainTabBar");
        std::string result;
        for (int i = 0; i < bar->count(); ++i)
            result += (result.empty() ? "" : ",") + text(bar->tabText(i));
        return result;
    }
    // What shows: title, row, tool-bar row (tab tool bar or mode tool bar), central, side column,
    // right tool bar, lower pane, menu bar enabled, hot keys enabled.
    std::string layout() const
    {
        // The tool-bar row has two stacks, and only the one that shows is reported: the tab's tool
        // bar on the tab row, the mode's otherwise. This is why an idle row reads "canvasToolBar"
        // and a task row "addFromLibraryToolBar" at the same place.
        const bool tabRow = current("toolBarRowStack") == "tabRow";
        std::string title = current("titleStack");
        // Other pages than the menu bar carry a label, whose text is added after a colon, as in
        // "drawArrayPage:Draw Array". A page shown with the wrong title thus fails as well as a
        // wrong page.
        if (title != "menuBar")
            title += ":" + text(child<QStackedWidget>("titleStack")->currentWidget()->findChild<QLabel *>()->text());
        return title + " " + current("rowStack") + " " +
            (tabRow ? current("tabToolBarStack") : current("modeToolBarStack")) + " " + current("centralStack") + " " +
            current("sideColumn") + (child("rightToolBar")->isVisibleTo(widget.get()) ? " right" : "") +
            (child("lowerPane")->isVisibleTo(widget.get()) ? " lower" : "") +
            (widget->menuBar()->isEnabled() ? " menus" : "") + (widget->presetHotKeys()->isEnabled() ? " keys" : "");
    }

    // The order of the members matters, as they are destroyed from the last to the first. The
    // factory refers to the log, and the configuration refers to the engine and the factory, so
    // each stands after what it uses.
    QTemporaryDir folder;
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    KeyboardModifierMonitor monitor;
    // The widget is both a child of the host and owned by the unique_ptr below. Standing after the
    // host, the unique_ptr is destroyed first and takes the widget out of the host's children; in
    // the other order the widget would be deleted twice.
    QWidget host;
    std::shared_ptr<PlatformConfiguration> configuration;
    std::unique_ptr<MainWidget> widget;
};

// (platform, tab, events posted) -> what shows, the task-mode stack and the tabs.
TEST_F(MainWidgetTest, TaskModesAndTabsFollowTheLayoutTable)
{
    // One case: the platform model and tab to start from, the events to post, and then the
    // expected results of layout(), of the joined task-mode stack and of tabs().
    struct Row
    {
        const char *name;
        int model;
        int tab;
        std::vector<int> events;
        const char *layout;
        const char *stack;
        const char *tabs;
    };
    // The number at the start of a name is the mode expected on top of the stack, and the stack
    // lists the oldest mode first. Drawing an array begins inside adding from the library, so its
    // row expects "1,4", and recording begun there expects "1,7". The two halves of a long layout
    // string are joined by the compiler, so the space at a break belongs to the expected text.
    const Row rows[] = {
        {"idle on the canvas",
         6,
         MainWidget::CanvasTab,
         {},
         "menuBar pipelineRow canvasToolBar CanvasView PropertyEditorsWidget right lower menus keys",
         "",
         "Canvas,Online"},
        {"idle online",
         6,
         MainWidget::OnlineTab,
         {},
         "menuBar pipelineRow onlineToolBar OnlinePanelsWidget PropertyEditorsWidget lower menus keys",
         "",
         "Canvas,Online"},
        {"idle on the topology tab",
         3,
         MainWidget::TopologyTab,
         {},
         "menuBar pipelineRow topologyToolBar topologyScrollArea PropertyEditorsWidget lower menus keys",
         "",
         "Canvas,Topology,Online"},
        {"1 add from library",
         6,
         MainWidget::CanvasTab,
         {SM::addOfflineFixturesEvent},
         "addFromLibraryPage:Add Fixtures From Library pipelineRow addFromLibraryToolBar CanvasView "
         "addFixtureScrollArea "
         "right lower menus",
         "1",
         "Canvas,Online"},
        {"2 add from network",
         6,
         MainWidget::CanvasTab,
         {SM::addOnlineFixturesEvent},
         "addFromNetworkPage:Add Fixtures From Network DiscoveredPanelsWidget addFromNetworkToolBar CanvasView "
         "addFixtureScrollArea right lower menus",
         "2",
         "Canvas,Online"},
        {"3 associate",
         6,
         MainWidget::CanvasTab,
         {SM::addOnlineFixturesEvent, SM::associateStringEvent},
         "associatePage:Associate Fixtures DiscoveredPanelsWidget associateToolBar CanvasView addFixtureScrollArea "
         "right lower menus",
         "2,3",
         "Canvas,Online"},
        {"4 draw array keeps the row",
         6,
         MainWidget::CanvasTab,
         {SM::addOfflineFixturesEvent, SM::startDrawArrayEvent},
         "drawArrayPage:Draw Array pipelineRow blankModeToolBar CanvasView addFixtureScrollArea right lower menus",
         "1,4",
         "Canvas,Online"},
        {"5 edit topology",
         6,
         MainWidget::CanvasTab,
         {SM::editTopologyEvent},
         "editTopologyPage:Edit Topology pipelineRow editTopologyToolBar CanvasView PropertyEditorsWidget right lower "
         "menus",
         "5",
         "Canvas,Online"},
        {"6 Mirel hides the lower pane and disables the menus",
         6,
         MainWidget::CanvasTab,
         {SM::enterMirelModeEvent},
         "mirelPage:Mirel MirelModeToolBarWidget blankModeToolBar CanvasView mirelModeAdjustmentWidget right",
         "6",
         "Canvas,Online"},
        {"7 recording keeps the pages",
         6,
         MainWidget::CanvasTab,
         {SM::startRecordPresetEvent},
         "menuBar pipelineRow blankModeToolBar CanvasView PropertyEditorsWidget right lower menus",
         "7",
         "Canvas,Online"},
        {"7 inside 1 keeps the adding pages",
         6,
         MainWidget::CanvasTab,
         {SM::addOfflineFixturesEvent, SM::startRecordPresetEvent},
         "addFromLibraryPage:Add Fixtures From Library pipelineRow blankModeToolBar CanvasView addFixtureScrollArea "
         "right lower menus",
         "1,7",
         "Canvas,Online"},
        {"8 Spectrel",
         6,
         MainWidget::CanvasTab,
         {SM::enterSpectrelModeEvent},
         "spectrelPage:Spectrel SpectrelTaskWidget SpectrelToolBar SpectrelWidget colourSpaceColumn lower",
         "8",
         "Canvas,Online"},
        {"back to idle",
         6,
         MainWidget::CanvasTab,
         {SM::enterSpectrelModeEvent, SM::exitSpectrelModeEvent},
         "menuBar pipelineRow canvasToolBar CanvasView PropertyEditorsWidget right lower menus keys",
         "",
         "Canvas,Online"},
        {"Mirel makes the canvas tab current",
         3,
         MainWidget::OnlineTab,
         {SM::enterMirelModeEvent},
         "mirelPage:Mirel MirelModeToolBarWidget blankModeToolBar CanvasView mirelModeAdjustmentWidget right",
         "6",
         "Canvas,Topology,Online"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new widget, but the engine and its state machine go on from the row
        // before.
        build();
        usePlatform(row.model);
        // The widget and the state machine are told of the project separately: the first call
        // enables the actions and hot keys, the second moves the machine to where it accepts the
        // task events.
        widget->projectOpened();
        machine().projectOpened();
        // The tab comes before the events, so that a row can show a mode changing it: the last row
        // starts on the Online tab and expects Mirel to bring up the canvas.
        widget->showTab(row.tab);
        post(row.events);
        EXPECT_EQ(layout(), row.layout);
        std::string stack;
        // Joins the modes with commas and no spaces, so {1, 7} becomes "1,7" and an empty stack
        // the empty string.
        for (int mode : widget->taskModeStack())
            stack += (stack.empty() ? "" : ",") + std::to_string(mode);
        EXPECT_EQ(stack, row.stack);
        EXPECT_EQ(tabs(), row.tabs);
        // Compared with each other and not with a fixed value, so the notification tool bar has to
        // be disabled in Mirel and Spectrel, where the menus are, and enabled in the other rows.
        EXPECT_EQ(child("notificationToolBar")->isEnabled(), widget->menuBar()->isEnabled());
        const bool idle = widget->taskModeStack().isEmpty();
        EXPECT_EQ(MainWidget::displayModeWidgetAction->isVisible(), idle);
        EXPECT_EQ(widget->canvasPropertiesAction()->isVisible(), idle);
        // Posts the ending of every kind of mode, whichever one the row entered; an event that
        // does not fit the current state has no effect. The machine is shared by the rows, so a
        // mode left running here would show up in the next row's stack.
        post({SM::exitMirelModeEvent, SM::exitSpectrelModeEvent, SM::cancelTaskEvent, SM::finishRecordPresetEvent});
        EXPECT_TRUE(widget->taskModeStack().isEmpty());
    }
}

// Entering a task and then recording, then leaving the task first, keeps the recording layout;
// leaving the recording then returns to idle. Cancel ends both at once.
TEST_F(MainWidgetTest, NestedRecordingTakesOverAndHandsBack)
{
    usePlatform(6);
    widget->projectOpened();
    machine().projectOpened();
    widget->enableLocalEditing();
    // Here adding starts on top of the recording, so the layout is that of adding, the later mode.
    // One cancel then empties the stack, although two modes were on it.
    post({SM::startRecordPresetEvent, SM::addOfflineFixturesEvent});
    EXPECT_EQ(widget->taskModeStack(), (QList<int>{7, 1}));
    EXPECT_EQ(current("modeToolBarStack"), "addFromLibraryToolBar");
    EXPECT_FALSE(MainWidget::selectAllAction->isEnabled()) << "while adding";
    post({SM::cancelTaskEvent});
    EXPECT_TRUE(widget->taskModeStack().isEmpty());
    EXPECT_TRUE(MainWidget::selectAllAction->isEnabled());

    // The other order: the recording is on top of topology editing. Its tool bar shows, but it has
    // no title page of its own and leaves the title of mode 5 in place.
    post({SM::editTopologyEvent, SM::startRecordPresetEvent});
    EXPECT_EQ(widget->taskModeStack(), (QList<int>{5, 7}));
    EXPECT_EQ(current("modeToolBarStack"), "blankModeToolBar");
    // Takes mode 5 out from under the recording. The stack goes from {5, 7} to {7}, and as the top
    // has not changed, neither do the pages: the title still reads editTopologyPage although that
    // mode has ended. The idle pages come back only with the last mode.
    post({SM::finishEditTopologyEvent});
    EXPECT_EQ(widget->taskModeStack(), (QList<int>{7})) << "leaving the earlier mode keeps the recording layout";
    EXPECT_EQ(current("titleStack"), "editTopologyPage") << "recording keeps the title";
    EXPECT_EQ(current("modeToolBarStack"), "blankModeToolBar");
    EXPECT_EQ(current("toolBarRowStack"), "modeToolBarStack");
    EXPECT_FALSE(widget->presetHotKeys()->isEnabled());
    post({SM::finishRecordPresetEvent});
    EXPECT_TRUE(widget->taskModeStack().isEmpty());
    EXPECT_EQ(current("titleStack"), "menuBar");
    EXPECT_EQ(current("toolBarRowStack"), "tabRow");
    EXPECT_TRUE(widget->presetHotKeys()->isEnabled());
}

// Another tab during a task cancels it and hides the right tool bar; the canvas shows it again.
TEST_F(MainWidgetTest, TabChangeCancelsTheTask)
{
    usePlatform(6);
    machine().projectOpened();
    post({SM::editTopologyEvent});
    EXPECT_EQ(widget->taskModeStack(), (QList<int>{5}));
    // The tool bar is checked before post({}) runs, since hiding it is part of the tab change
    // itself. The task ends only once the queued cancel has been processed.
    widget->showTab(MainWidget::OnlineTab);
    EXPECT_FALSE(child("rightToolBar")->isVisibleTo(widget.get()));
    post({});
    EXPECT_TRUE(widget->taskModeStack().isEmpty());
    // Ending the task must not throw the user back to the canvas: the tab that was asked for stays
    // current.
    EXPECT_EQ(widget->currentTabKind(), MainWidget::OnlineTab);
    widget->showTab(MainWidget::CanvasTab);
    EXPECT_TRUE(child("rightToolBar")->isVisibleTo(widget.get()));
}

// The Topology tab exists for model 3 only, at index 1; Show Redundancy Errors then shows it,
// and without it only opens the network settings; the tab's colour follows the errors.
TEST_F(MainWidgetTest, TopologyTabFollowsThePlatform)
{
    int networkSettings = 0;
    QObject::connect(PropertyWidgetList::showNetworkSettingsAction, &QAction::triggered, [&] { ++networkSettings; });
    // A new widget has the Topology tab before any platform is set. It is removed when a platform
    // without it arrives, or a null one, as the next two steps show.
    EXPECT_EQ(tabs(), "Canvas,Topology,Online");
    usePlatform(0);
    EXPECT_EQ(tabs(), "Canvas,Online");
    usePlatform(6);
    EXPECT_EQ(tabs(), "Canvas,Online");
    EXPECT_EQ(widget->tabIndexOfType(MainWidget::TopologyTab), -1);
    // Without the tab the action still triggers the network settings, which raises the count to 1,
    // and the current tab stays where it was.
    MainWidget::showRedundancyErrorsAction->trigger();
    EXPECT_EQ(networkSettings, 1);
    EXPECT_EQ(widget->currentTabKind(), MainWidget::CanvasTab);
    // The signal arrives while there is no Topology tab and its index is -1, so the widget has no
    // tab to colour and must simply carry on.
    emit engine.redundancyErrorMonitor->badRedundancyConnectionsChanged();

    usePlatform(3);
    EXPECT_EQ(tabs(), "Canvas,Topology,Online");
    EXPECT_EQ(widget->tabIndexOfType(MainWidget::TopologyTab), 1);
    // Emitted again now that the tab is back, so that the colour read at index 1 has been set by
    // this signal.
    emit engine.redundancyErrorMonitor->badRedundancyConnectionsChanged();
    EXPECT_EQ(child<QTabBar>("mainTabBar")->tabTextColor(1), QColor(180, 180, 180));
    MainWidget::showRedundancyErrorsAction->trigger();
    EXPECT_EQ(networkSettings, 2);
    EXPECT_EQ(widget->currentTabKind(), MainWidget::TopologyTab);
    MainWidget::showOnlineDevicesAction->trigger();
    EXPECT_EQ(widget->currentTabKind(), MainWidget::OnlineTab);
}

// The hot keys work only with a project open and no task mode.
TEST_F(MainWidgetTest, PresetHotKeysOnlyWithAProjectAndNoTask)
{
    usePlatform(6);
    EXPECT_FALSE(widget->presetHotKeys()->isEnabled()) << "no project";
    widget->projectOpened();
    EXPECT_TRUE(widget->presetHotKeys()->isEnabled());
    post({SM::addOfflineFixturesEvent});
    EXPECT_FALSE(widget->presetHotKeys()->isEnabled());
    post({SM::cancelTaskEvent});
    EXPECT_TRUE(widget->presetHotKeys()->isEnabled());
    widget->projectClosed();
    EXPECT_FALSE(widget->presetHotKeys()->isEnabled());
    post({SM::editTopologyEvent, SM::finishEditTopologyEvent});
    EXPECT_TRUE(widget->presetHotKeys()->isEnabled()) << "idle applies the keys again, as the table says";
}

// Project open and close: the actions, the label and the panels' calls.
TEST_F(MainWidgetTest, ProjectOpenedAndClosed)
{
    // Has to be in place before projectOpened(), which asks for the path at that moment and puts
    // the file name alone into the label.
    WorkAreaActions::setProjectPathSource([] { return QStringLiteral("/projects/wall.zvb"); });
    {
        // A project with one recorded preset beside the edit preset, for the preset panel.
        object_test::ProjectTestDatabase database;
        // The edit preset takes its fixed id, the recorded one whatever id add() gives it, and the
        // directory enters that id under 1. The panel is expected to show one tile, so the edit
        // preset is not counted. The database has to exist while projectOpened() loads the
        // presets.
        database.add(PRESET_ARRAY_ID, std::make_unique<EditPreset>(), editPresetRef.objectId);
        auto directory = std::make_unique<ArchiveDirectory<Preset, PRESET_ARRAY_ID>>();
        directory->enter(1, database.add(PRESET_ARRAY_ID, std::make_unique<Preset>()));
        database.add(MISC_ARRAY_ID, std::move(directory), presetDirectoryRef.objectId);
        widget->projectOpened();
    }
    // The source is kept for the whole program and would still answer in later tests. The label
    // checked next keeps its text, as it was filled when the project was opened.
    WorkAreaActions::setProjectPathSource(nullptr);
    EXPECT_EQ(text(child<QLabel>("projectLabel")->text()), "wall.zvb");
    EXPECT_TRUE(widget->exportDeviceLayoutAction()->isEnabled());
    EXPECT_TRUE(widget->exportCanvasImageAction()->isEnabled());
    EXPECT_TRUE(widget->propertiesAction()->isEnabled());
    EXPECT_EQ(child<PresetDirectoryWidget>("PresetDirectoryWidget")->tileCount(), 1u) << "the preset panel reloaded";
    // Each action runs its modal dialog, parented to the work area; it is closed once it runs.
    QStringList dialogsRun;
    // The timer must be started before the action is triggered, because trigger() does not return
    // until the dialog is closed. The dialog's own event loop fires the timer, which notes the
    // name and rejects the dialog. If no dialog is running by then, nothing is noted and the
    // comparison of the names fails.
    const auto closeWhenRunning = [&dialogsRun, this] {
        QTimer::singleShot(0, [&dialogsRun, this] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                EXPECT_EQ(dialog->parentWidget(), widget.get());
                dialogsRun << dialog->objectName();
                dialog->reject();
            }
        });
    };
    closeWhenRunning();
    widget->exportDeviceLayoutAction()->trigger();
    closeWhenRunning();
    widget->exportCanvasImageAction()->trigger();
    EXPECT_EQ(dialogsRun, (QStringList{QStringLiteral("ExportFixturesWidget"), QStringLiteral("ExportCanvasWidget")}));

    widget->projectClosed();
    EXPECT_EQ(text(child<QLabel>("projectLabel")->text()), "");
    EXPECT_FALSE(widget->exportDeviceLayoutAction()->isEnabled());
    EXPECT_FALSE(widget->propertiesAction()->isEnabled());
    // The label also follows a path set directly, here with no project open, and again keeps just
    // the last part.
    widget->setProjectPath(QStringLiteral("/a/b/c.zvb"));
    EXPECT_EQ(text(child<QLabel>("projectLabel")->text()), "c.zvb");

    auto *view = child<CanvasView>("CanvasView");
    widget->enableLocalEditing();
    EXPECT_TRUE(MainWidget::selectAllAction->isEnabled());
    EXPECT_NE(view->scene(), nullptr);
    // QGraphicsView::scene() returns the base class, so the engine's scene is converted to the
    // same pointer type before the two are compared.
    EXPECT_EQ(view->scene(), static_cast<QGraphicsScene *>(engine.toolSet->canvasScene.get()))
        << "the engine's canvas is shown";
    widget->disableLocalEditing();
    EXPECT_FALSE(MainWidget::selectAllAction->isEnabled());
    EXPECT_EQ(view->scene(), nullptr);
    // The view holds the navigator and the legend; its corner button toggles the navigator.
    EXPECT_NE(view->findChild<CanvasNavigator *>(), nullptr);
    EXPECT_NE(view->findChild<CanvasTemperatureScale *>(), nullptr);
    // The legend's bar is the heat colour table, hottest at the top.
    const QImage bar(QStringLiteral(":/images/temperature_scale.png"));
    // The image needs one row for each of the 256 table entries; the check stops the test before
    // pixels outside the image are read.
    ASSERT_EQ(bar.size(), QSize(20, 256));
    // The rows run against the table: row 0 shows entry 255, row 40 entry 215 and row 255 entry 0.
    // The differences of red, green and blue are added up, and a total of 12 is allowed for
    // rounding in the stored image.
    for (const int row : {0, 40, 128, 200, 255}) {
        const QColor shown = bar.pixelColor(10, row);
        const QColor table = QColor::fromRgb(CanvasFixture::heatColours()[size_t(255 - row)]);
        EXPECT_LE(std::abs(shown.red() - table.red()) + std::abs(shown.green() - table.green()) +
                      std::abs(shown.blue() - table.blue()),
                  12)
            << "row " << row;
    }
    auto *corner = qobject_cast<QToolButton *>(view->cornerWidget());
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->defaultAction(), CanvasView::toggleNavigatorAction());
    EXPECT_EQ(text(corner->defaultAction()->text()), "Toggle Navigator");
}

// The lower pane's height is kept across constructions; it starts 1 pixel high.
TEST_F(MainWidgetTest, LowerPaneHeightIsKept)
{
    // SetUp cleared the stored height, so this is the default of a first start.
    EXPECT_EQ(widget->lowerPaneHeight(), 1) << "nothing stored yet";
    auto *splitter = child<QSplitter>("splitter");
    // The handle's top is dragged to a point that leaves 240 pixels below the handle. In a
    // splitter 700 high with a handle of 4 the target is 456, and 700 - 456 - 4 gives 240. The
    // check below allows 2 pixels either way.
    dragSplitter(splitter->handle(1)->mapTo(splitter, QPoint()).y(),
                 splitter->height() - splitter->handleWidth() - 240);
    const int kept = widget->lowerPaneHeight();
    EXPECT_EQ(kept, splitter->sizes().value(1));
    EXPECT_NEAR(kept, 240, 2);
    // Destroys the widget and makes another over the same settings, so the height can only come
    // back through the stored value.
    build();
    EXPECT_EQ(widget->lowerPaneHeight(), kept);
    EXPECT_EQ(VersionedSettings::instance()->value(QStringLiteral("Geometry/TabSplitter")).toInt(), kept);
}

// Dragging the lower pane to 0 while recording ends the recording; to another height it does not.
TEST_F(MainWidgetTest, CollapsingTheLowerPaneEndsRecording)
{
    usePlatform(6);
    machine().projectOpened();
    auto *splitter = child<QSplitter>("splitter");
    // The lower pane starts 1 pixel high, which leaves no room for a smaller drag that does not
    // collapse it. The sizes are set before the recording starts, so that only the drags below are
    // tested against it.
    splitter->setSizes({400, 240});
    QApplication::processEvents();
    post({SM::startRecordPresetEvent});
    ASSERT_EQ(widget->taskModeStack(), (QList<int>{7}));
    const auto drag = [&](int dy) {
        // Read again for each drag, because the one before has moved the handle.
        const int top = splitter->handle(1)->mapTo(splitter, QPoint()).y();
        dragSplitter(top, top + dy);
        // Lets the state machine's answer to the drag arrive before the stack is looked at.
        post({});
    };
    drag(20);
    EXPECT_EQ(widget->taskModeStack(), (QList<int>{7})) << "a smaller pane keeps recording";
    // A distance of 1000 goes past the bottom of the 800 pixel high host, so the splitter stops at
    // its end and the lower pane collapses to 0, the one height that ends a recording.
    drag(1000);
    EXPECT_EQ(widget->lowerPaneHeight(), 0);
    EXPECT_TRUE(widget->taskModeStack().isEmpty()) << "a collapsed pane ends the recording";
}

// Escape finishes a recording, else cancels the task; the key is accepted either way.
TEST_F(MainWidgetTest, EscapeCancelsOrFinishes)
{
    usePlatform(6);
    machine().projectOpened();
    const auto escape = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // A new key event counts as accepted. Clearing the flag first makes the returned value
        // show that the widget itself accepted the key.
        key.ignore();
        QApplication::sendEvent(widget.get(), &key);
        post({});
        return key.isAccepted();
    };
    EXPECT_TRUE(escape()) << "with an empty stack";
    post({SM::editTopologyEvent});
    EXPECT_TRUE(escape());
    EXPECT_TRUE(widget->taskModeStack().isEmpty()) << "cancelled";
    // With recording on top of adding, one Escape finishes the recording and leaves mode 1
    // running, and the next one cancels that. The stack goes from {1, 7} to {1} to empty.
    post({SM::addOfflineFixturesEvent, SM::startRecordPresetEvent});
    EXPECT_TRUE(escape());
    EXPECT_EQ(widget->taskModeStack(), (QList<int>{1})) << "the recording finished, adding goes on";
    EXPECT_TRUE(escape());
    EXPECT_TRUE(widget->taskModeStack().isEmpty());
}

// Preference id 1 shows or hides the status bar at once; status tips go to it.
TEST_F(MainWidgetTest, StatusBarFollowsThePreference)
{
    auto *bar = child<QStatusBar>("statusBar");
    EXPECT_TRUE(bar->isVisibleTo(widget.get()));
    // No events are processed between the change and the check, so the bar has to be hidden by the
    // preference's change itself.
    ZentavoPreferences::instance()->setValue(ZentavoPreferences::ShowStatusBar, false);
    EXPECT_FALSE(bar->isVisibleTo(widget.get()));
    QStatusTipEvent tip(QStringLiteral("Select all fixtures"));
    // The bar is hidden at this point and still takes the message, which can therefore be read
    // back before the bar is shown again.
    EXPECT_TRUE(QApplication::sendEvent(widget.get(), &tip));
    EXPECT_EQ(text(bar->currentMessage()), "Select all fixtures");
    ZentavoPreferences::instance()->setValue(ZentavoPreferences::ShowStatusBar, true);
    EXPECT_TRUE(bar->isVisibleTo(widget.get()));
}

// The menus and tool bars against their tables.
TEST_F(MainWidgetTest, MenusAndToolBars)
{
    struct Row
    {
        const char *name;
        const char *entries;
    };
    // Save As, Close, Settings, Delete and the other entries that the work area does not own come
    // from WorkAreaActions. SetUpTestSuite registers them before the first widget is built; an
    // entry without an action would be left out of its menu and the row would not match.
    const Row menus[] = {
        {"projectMenu", "Save As..., Save A Copy..., |, Close, |, Shutdown, Reboot"},
        {"editMenu",
         "Undo, Redo, |, |, Add Fixtures From Library, Add Fixtures From Network, Add Fixtures From Network "
         "Without Highlight, |, Edit Topology, Correct Topology, |, Select All, Group, Ungroup, Rotate "
         "Selection, |, Disassociate, Correct Association, |, Delete"},
        {"viewMenu",
         "Zoom In, Zoom Out, Zoom To Fit, Zoom To Selection, Zoom 1:1, Toggle Navigator, |, Edit, Rear "
         "Edit, Video Only, Video And Fixtures, Video On Fixtures Only, Heat Map, |, Show Root Nodes, Show "
         "Topology, Show Topology Errors, Show Group Names, Show Online State, |, Show Grid, Snap To Grid, "
         "Snap To Fixtures, |, Hide Properties"},
        {"toolsMenu",
         "Settings, Mirel, Spectrel, |, Export Device Layout, Export Discovered Devices, Export Canvas Image"},
    };
    for (const Row &row : menus) {
        SCOPED_TRACE(row.name);
        auto *menu = child<QMenu>(row.name);
        // Stops at a menu that is not found, as the next line dereferences it.
        ASSERT_TRUE(menu);
        EXPECT_EQ(entries(*menu), row.entries);
    }
    EXPECT_EQ(entries(*widget->menuBar()), "Project, Edit, View, Tools");
    // The display mode button has no action text and is listed by its object name, while the other
    // tool-bar entries mostly appear under the texts of their actions.
    const Row bars[] = {
        {"canvasToolBar",
         "Undo, Redo, |, Add Fixtures From Library, Add Fixtures From Network, Edit Topology, Rotate "
         "Selection, |, Zoom Out, Zoom In, Zoom To Fit, Zoom To Selection, Zoom 1:1, Toggle Navigator"},
        {"topologyToolBar", "Undo, Redo"},
        {"onlineToolBar",
         "Undo, Redo, |, Fixture Firmware, Reload Firmware For Devices On Incorrect Version, Get "
         "Provenance, Export Discovered Devices, Calvio Profiles, |, All, Used, Unused"},
        {"rightToolBar", "displayModeButton, Properties, Layers"},
        {"presetsToolBar",
         "Record..., |, Toggle Colour Mask, Toggle Position Mask, Toggle Video Mask, Toggle Spectrel Mask"},
        {"logToolBar", "Save Log..."},
        {"addFromLibraryToolBar", "Undo, Redo, |, Previous Port, Next Port"},
        {"addFromNetworkToolBar", "Undo, Redo, Highlight Strings, Blind mode, |, Enter a panel string code:, widget"},
        {"associateToolBar", "Unwind Association"},
        {"editTopologyToolBar", "Undo, Redo, |, Remove Link, Reverse Topology, Correct Topology, Show Topology Errors"},
    };
    for (const Row &row : bars) {
        SCOPED_TRACE(row.name);
        auto *bar = child<QToolBar>(row.name);
        ASSERT_TRUE(bar);
        EXPECT_EQ(entries(*bar), row.entries);
    }
    // Each title page holds a small tool bar of its own with the actions that end the mode, found
    // by type because it is searched for within its page.
    const Row pages[] = {
        {"drawArrayPage", "Commit Array, Discard Array"},
        {"addFromLibraryPage", "Finish"},
        {"addFromNetworkPage", "Finish"},
        {"associatePage", "Commit Association, Discard Association"},
        {"mirelPage", "Finish, Finish"},
        {"editTopologyPage", "Finish"},
        {"spectrelPage", "Exit"},
    };
    for (const Row &row : pages) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(entries(*child(row.name)->findChild<QToolBar *>()), row.entries);
    }
    EXPECT_EQ(text(MainWidget::zoomOneToOneAction->statusTip()), "Map one screen pixel to one canvas pixel");
    EXPECT_EQ(text(widget->exportDeviceLayoutAction()->statusTip()), "Export Device Layout as CSV");
    EXPECT_EQ(text(MainWidget::selectAllAction->statusTip()), "Select all fixtures");
    EXPECT_EQ(MainWidget::selectAllAction->shortcut(), QKeySequence(QKeySequence::SelectAll));
}

// Toggling the properties twice restores the column and the texts.
TEST_F(MainWidgetTest, ShowHidePropertiesTwice)
{
    widget->projectOpened();
    QAction *action = widget->propertiesAction();
    const QString shortcut = QKeySequence(Qt::CTRL | Qt::Key_I).toString(QKeySequence::NativeText);
    EXPECT_EQ(text(action->text()), "Hide Properties");
    EXPECT_EQ(text(action->toolTip()), text(QStringLiteral("Hide the properties   ") + shortcut));
    // The text names what the next trigger will do, so it turns to "Show Properties" as soon as
    // the column is hidden.
    action->trigger();
    EXPECT_FALSE(child("sideColumn")->isVisibleTo(widget.get()));
    EXPECT_EQ(text(action->text()), "Show Properties");
    EXPECT_EQ(text(action->statusTip()), "Show the properties");
    EXPECT_EQ(text(action->toolTip()), text(QStringLiteral("Show the properties   ") + shortcut));
    action->trigger();
    EXPECT_TRUE(child("sideColumn")->isVisibleTo(widget.get()));
    EXPECT_EQ(text(action->text()), "Hide Properties");
    EXPECT_EQ(text(action->statusTip()), "Hide the properties");
    EXPECT_EQ(text(action->toolTip()), text(QStringLiteral("Hide the properties   ") + shortcut));
}

// The side column stands at the work area's right edge beside the canvas, holding the panels the
// list names (none while nothing is chosen) at one width; hidden, it gives that width to the
// canvas, and shown again it comes back as it was.
TEST_F(MainWidgetTest, TheSideColumnStandsBesideTheCanvasAndGivesItsWidthWhenHidden)
{
    const std::vector<int> ids = {PropertyIds::Fixture, PropertyIds::Override};
    // Puts a factory for panel doubles in place for the two ids, or with false an empty function,
    // which takes it out again. The table belongs to the class and not to a widget, so a factory
    // left behind would reach the following tests.
    const auto installPanels = [&ids](bool install) {
        for (PropertyId id : ids) {
            PropertyEditorsWidget::setEditorFactory(
                id,
                install ? PropertyEditorsWidget::EditorFactory(
                              [](const std::shared_ptr<PlatformConfiguration> &, PropertyId panelId) {
                                  // The second argument grows with the id, 200 for id 1 and 300
                                  // for id 3, so the two panels can be told apart by more than
                                  // their names.
                                  return new panel_doubles::PanelDouble(panelId, 150 + 50 * panelId);
                              })
                        : PropertyEditorsWidget::EditorFactory());
        }
    };
    installPanels(true);
    configuration = std::make_shared<panel_doubles::RegistryConfiguration>(engine, factory, ids);
    // The panels are built during this call, so the factories are needed just around it. Taking
    // them out afterwards leaves the panels already made as they are.
    widget->setPlatformConfiguration(configuration);
    installPanels(false);
    widget->projectOpened();
    PropertyWidgetList &list = *engine.toolSet->propertyWidgetList;
    auto *side = child<QStackedWidget>("sideColumn");
    auto *view = child<CanvasView>("CanvasView");
    // Maps a widget's rectangle into the work area's coordinates, as the column and the canvas
    // have different parents and their own positions cannot be compared.
    const auto area = [this](const QWidget *inner) {
        return QRect(inner->mapTo(widget.get(), QPoint()), inner->size());
    };
    const auto rect = [](const QRect &r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
            std::to_string(r.height());
    };
    // What shows: the column's page and its panels top to bottom, or "hidden" and the canvas's span.
    const auto shown = [&] {
        // Hiding and showing only ask for a new layout; it is done when the events run.
        QApplication::processEvents();
        if (!side->isVisible()) {
            // QRect::right() is the last column inside the rectangle, so a canvas filling a width
            // of 1280 reads "0-1279".
            const QRect canvas = area(view);
            return "hidden, canvas " + std::to_string(canvas.left()) + "-" + std::to_string(canvas.right());
        }
        std::string panels = text(side->currentWidget()->objectName()) + ":";
        for (PropertyId id : list.ids()) {
            QWidget *panel = child<PropertyEditorsWidget>("PropertyEditorsWidget")->editor(id);
            // A panel that is missing or hidden is written as "-", so the failed comparison shows
            // which of the listed ids has none.
            panels += " " + (panel && panel->isVisible() ? text(panel->objectName()) : "-");
        }
        return panels;
    };
    // Shown: the column at the right edge, the canvas from the left edge up to it, the panels inside.
    QRect column;
    // Besides checking, it leaves the column's rectangle in the variable above, and the steps
    // after it compare that with the rectangle of the empty column.
    const auto expectBeside = [&](const char *step) {
        SCOPED_TRACE(step);
        const QRect canvas = area(view);
        column = area(side);
        EXPECT_TRUE(column.right() == widget->width() - 1 && canvas.left() == 0 && canvas.right() < column.left())
            << "column " << rect(column) << ", canvas " << rect(canvas) << " "
            << Grabs::keep(Grabs::image(widget->grab()), QStringLiteral("main_work_area_side_column")).toStdString();
        // Passes over nothing while no panel is chosen; then only the column's own place is
        // checked.
        for (PropertyId id : list.ids()) {
            const QRect panel = area(child<PropertyEditorsWidget>("PropertyEditorsWidget")->editor(id));
            EXPECT_TRUE(column.contains(panel)) << id << " at " << rect(panel);
        }
    };

    EXPECT_EQ(shown(), "PropertyEditorsWidget:");
    expectBeside("nothing chosen");
    // Kept as the measure for the later steps: neither choosing panels nor hiding and showing the
    // column may change its place or size.
    const QRect empty = column;
    list.select({PropertyIds::Fixture, PropertyIds::Override}, 5);
    EXPECT_EQ(shown(), "PropertyEditorsWidget: panel1 panel3");
    expectBeside("panels chosen");
    EXPECT_EQ(rect(column), rect(empty)) << "the column keeps its width";

    widget->propertiesAction()->trigger();
    // The canvas now reaches the right edge of the work area, so the hidden column keeps no space
    // reserved.
    EXPECT_EQ(shown(), "hidden, canvas 0-" + std::to_string(widget->width() - 1));
    widget->propertiesAction()->trigger();
    EXPECT_EQ(shown(), "PropertyEditorsWidget: panel1 panel3");
    expectBeside("shown again");
    EXPECT_EQ(rect(column), rect(empty));
    widget->projectClosed();
}

// Select All per tab over a project: visible fixtures on the canvas, every panel online, only the
// distribution units on the topology tab; a panel id beyond 2048 sizes the bits instead of
// writing past them.
TEST_F(MainWidgetTest, SelectAllPerTab)
{
    object_test::ProjectTestDatabase database{{{PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), 8192}}};
    // Product 0xFF, family 0xFF, manufacturer 0x032C: the number 0x032CFFFF.
    const FixTemplateKey distributionUnit(0xFF, 0xFF, 0x032C);
    const FixTemplateKey ledPanel(1, 1, 0x0ca1);
    // The ids have gaps on purpose, so that a count of panels cannot pass for the size of the bit
    // vector, and 5000 lies beyond the 2048 bits mentioned above.
    const std::pair<Archive::ObjectId, FixTemplateKey> panels[] = {
        {0, ledPanel}, {3, distributionUnit}, {7, ledPanel}, {5000, distributionUnit}};
    // Each panel gets an address of its own that is not zero: id 0 gives 0x10000 and id 5000 gives
    // 0x13890000.
    for (const auto &[id, key] : panels)
        database.add(PANEL_ARRAY_ID, std::make_unique<Panel>(NodeAddress(quint64(id + 1) << 16), key), id);

    // The size is the highest id plus one, 5001, while only 4 bits are set.
    Bitvector all = selectAllPanelIds(false);
    EXPECT_EQ(all.size(), 5001u);
    EXPECT_EQ(all.count(), 4u);
    EXPECT_TRUE(all.test(5000));
    // With true only the two distribution units, 3 and 5000, are set. The size is 5001 again, as
    // the highest unit is also the highest panel.
    Bitvector units = selectAllPanelIds(true);
    EXPECT_EQ(units.size(), 5001u);
    EXPECT_EQ(units.count(), 2u);
    EXPECT_TRUE(units.test(3));
    EXPECT_TRUE(units.test(5000));
    EXPECT_FALSE(units.test(0));

    // Made for this test alone, before the actions that change the selection are triggered;
    // TearDown destroys it.
    ZentavoSelectionManager *selection =
        ZentavoSelectionManager::createInstance(engine.toolSet->propertyWidgetList.get(), engine.panelTopology.get());
    usePlatform(3);
    widget->enableLocalEditing();
    widget->showTab(MainWidget::OnlineTab);
    MainWidget::selectAllAction->trigger();
    // Looks at three of the four panels, those with low ids, and joins the selected ones in the
    // order of their ids.
    const auto selectedPanels = [&] {
        std::string result;
        for (quint32 id : {0u, 3u, 7u}) {
            if (selection->isSelected(6, id))
                result += (result.empty() ? "" : ",") + std::to_string(id);
        }
        return result;
    };
    EXPECT_EQ(selectedPanels(), "0,3,7");
    widget->showTab(MainWidget::TopologyTab);
    // Panels 0 and 7 were selected on the Online tab and must be gone now, not merely joined by
    // the units.
    MainWidget::selectAllAction->trigger();
    EXPECT_EQ(selectedPanels(), "3") << "the selection is replaced";

    // The second database stands in for the project while its block lasts. It has no panel array,
    // and the result is then an empty bit vector. The variable lies outside the block so that it
    // can be checked after the database has gone.
    Bitvector none;
    {
        object_test::ProjectTestDatabase empty;
        none = selectAllPanelIds(false);
    }
    EXPECT_EQ(none.size(), 0u) << "a project without a panel array";
}

// A language change sets every text again: the menus, the tabs, the page titles, the actions.
TEST_F(MainWidgetTest, TextsFollowTheLanguage)
{
    // Model 3 is used because its Topology tab gives one more text to translate.
    usePlatform(3);
    // Takes a sample from each place that sets texts: menus, tabs, a title page, a shared action,
    // a tool tip, an action of the widget, a label and the lower tab bar. One string holds them
    // all, so a text that stays behind shows up in the difference.
    const auto texts = [&] {
        return entries(*widget->menuBar()) + " / " + tabs() + " / " +
            text(child("drawArrayPage")->findChild<QLabel *>()->text()) + " / " +
            text(MainWidget::selectAllAction->text()) + " / " + text(MainWidget::layersAction->toolTip()) + " / " +
            text(widget->propertiesAction()->text()) + " / " + text(child<QLabel>("stringCodeLabel")->text()) + " / " +
            text(child<QTabBar>("bottomTabBar")->tabText(1));
    };
    const std::string english =
        "Project, Edit, View, Tools / Canvas,Topology,Online / Draw Array / Select All / Create, "
        "delete and manage layers / Hide Properties / Enter a panel string code: / Log";
    EXPECT_EQ(texts(), english);
    QTranslator translator;
    // Without the file the texts would remain English and fail further down for a reason hard to
    // see, so the test stops here.
    ASSERT_TRUE(translator.load(QStringLiteral(":/translations/corvane_zh-CN.qm")));
    QCoreApplication::installTranslator(&translator);
    // Qt passes the language change on to the widgets through the event queue, and the texts are
    // set when it is processed.
    QApplication::processEvents();
    EXPECT_EQ(texts(),
              "项目, 编辑, 视图, 工具 / 画布,拓扑,在线 / 绘制阵列 / 全选 / 创建、删除和管理图层 / 隐藏属性 / "
              "输入面板串代码： / 日志");
    // Removed while the local translator still exists. Comparing with the English string again
    // shows that the texts change back as well, and leaves English for the tests that follow.
    QCoreApplication::removeTranslator(&translator);
    QApplication::processEvents();
    EXPECT_EQ(texts(), english);
}

// The preset editor's group notification shows in the lower pane until it is removed; other
// notifications do not.
TEST_F(MainWidgetTest, PresetGroupNotificationShowsInTheLowerPane)
{
    auto *shown = child("notificationWidget");
    Notification other;
    // Posted without an id, so the controller gives it one, which is needed to remove it at the
    // end.
    other.text = [] { return QStringLiteral("Something else"); };
    const NotificationId otherId = NotificationController::post(other);
    EXPECT_FALSE(shown->isVisibleTo(widget.get()));
    Notification group;
    group.text = [] { return QStringLiteral("A Position preset needs at least one group to be selected."); };
    // Posted under the preset editor's fixed id, and that id is what tells the lower pane to show
    // it, not the text.
    NotificationController::post(group, PresetEditor::notificationId());
    EXPECT_TRUE(shown->isVisibleTo(widget.get()));
    NotificationController::remove(PresetEditor::notificationId());
    EXPECT_FALSE(shown->isVisibleTo(widget.get()));
    // Takes the unrelated notification away again, since the controller is reached through static
    // calls and not through this widget.
    NotificationController::remove(otherId);
}

// Screens of the work area per tab and per task mode: the page the layout table names is drawn
// inside the grab with a size of its own, in either density.
TEST_F(MainWidgetTest, ScreensPerTabAndMode)
{
    usePlatform(3);
    widget->projectOpened();
    machine().projectOpened();
    // One screen: a name that also goes into the kept image's file name, the tab and events
    // leading there, and the page expected in the middle.
    struct Probe
    {
        const char *name;
        int tab;
        std::vector<int> events;
        const char *central;
    };
    const Probe probes[] = {
        {"canvas", MainWidget::CanvasTab, {}, "CanvasView"},
        {"topology", MainWidget::TopologyTab, {}, "topologyScrollArea"},
        {"online", MainWidget::OnlineTab, {}, "OnlinePanelsWidget"},
        {"library", MainWidget::CanvasTab, {SM::addOfflineFixturesEvent}, "CanvasView"},
        {"network", MainWidget::CanvasTab, {SM::addOnlineFixturesEvent}, "CanvasView"},
        {"topology editing", MainWidget::CanvasTab, {SM::editTopologyEvent}, "CanvasView"},
        {"recording", MainWidget::CanvasTab, {SM::startRecordPresetEvent}, "CanvasView"},
        {"mirel", MainWidget::CanvasTab, {SM::enterMirelModeEvent}, "CanvasView"},
        {"spectrel", MainWidget::CanvasTab, {SM::enterSpectrelModeEvent}, "SpectrelWidget"},
    };
    // All screens are taken from the same widget, so each pass has to end the mode it entered
    // before the next one chooses its tab.
    for (const Probe &probe : probes) {
        SCOPED_TRACE(probe.name);
        widget->showTab(probe.tab);
        post(probe.events);
        const QImage grab = Grabs::image(widget->grab());
        // The grab is measured in device pixels: a work area of 1280 by 800 gives 2560 by 1600 at
        // a ratio of 2.
        EXPECT_EQ(grab.size(), widget->size() * widget->devicePixelRatioF());
        // Spaces become underscores, so "topology editing" is kept as
        // main_work_area_topology_editing.
        const QString keptAs = QStringLiteral("main_work_area_") + QString::fromLatin1(probe.name).replace(' ', '_');
        for (QWidget *shown : {child<QStackedWidget>("titleStack")->currentWidget(),
                               child<QStackedWidget>("centralStack")->currentWidget()}) {
            const QRect area(shown->mapTo(widget.get(), QPoint()), shown->size());
            // The page has to be visible, have an area and lie wholly inside the work area. The
            // image is kept only when this fails, as GoogleTest evaluates the streamed message in
            // that case alone.
            EXPECT_TRUE(shown->isVisible() && !area.isEmpty() && widget->rect().contains(area))
                << text(shown->objectName()) << " " << Grabs::keep(grab, keptAs).toStdString();
        }
        EXPECT_EQ(current("centralStack"), probe.central);
        post({SM::exitMirelModeEvent, SM::exitSpectrelModeEvent, SM::cancelTaskEvent, SM::finishRecordPresetEvent});
    }
}

// Closing the project unchecks the pin of every property panel of the column.
TEST_F(MainWidgetTest, ClosingTheProjectUnchecksThePanelPins)
{
    const auto installPanels = [](bool install) {
        // A factory for each id below 64 means that the configuration's panels come out as doubles
        // whatever ids it names. It names 1, 5 and 7, so three panels are expected.
        for (PropertyId id = 0; id < 64; ++id) {
            PropertyEditorsWidget::setEditorFactory(
                id,
                install ? PropertyEditorsWidget::EditorFactory(
                              [](const std::shared_ptr<PlatformConfiguration> &, PropertyId panelId) {
                                  return new panel_doubles::PanelDouble(panelId, 200);
                              })
                        : PropertyEditorsWidget::EditorFactory());
        }
    };
    installPanels(true);
    configuration = std::make_shared<panel_doubles::RegistryConfiguration>(engine, factory, std::vector<int>{1, 5, 7});
    widget->setPlatformConfiguration(configuration);
    auto *editors = child<PropertyEditorsWidget>("PropertyEditorsWidget");
    ASSERT_NE(editors, nullptr);
    // Held through QPointer, so that a panel deleted while the project closes is found as null and
    // not read after its end.
    std::vector<QPointer<PropertiesWidgetContainer>> panels;
    for (PropertyId id = 0; id < 64; ++id) {
        // The cast passes over ids without a panel and gives access to the pin, which is checked
        // here so that closing has something to undo.
        if (auto *panel = dynamic_cast<PropertiesWidgetContainer *>(editors->editor(id))) {
            panel->setPinChecked(true);
            panels.emplace_back(panel);
        }
    }
    installPanels(false);
    // Makes sure that the loop at the end has panels to look at; with an empty list it would pass
    // without testing anything.
    ASSERT_EQ(panels.size(), 3u);
    widget->projectOpened();
    widget->projectClosed();
    for (const auto &panel : panels) {
        ASSERT_FALSE(panel.isNull());
        EXPECT_FALSE(panel->pinAction()->isChecked()) << text(panel->objectName());
    }
}

// A configuration holding the two colour-space models.
class ColourSpaceModelsConfiguration : public PlatformConfiguration
{
public:
    // The models are members and already constructed when the body runs, so their addresses can be
    // registered here. They live exactly as long as the configuration, and a test can compare a
    // panel's model with them by address.
    ColourSpaceModelsConfiguration(const ZentavoAppEngine &engine, PlatformModelFactory &factory)
        : PlatformConfiguration(false, false, engine, factory, std::make_shared<VarroPlatformDefinition>(), nullptr)
    {
        registerPropertyModel(PropertyIds::InputColourSpace, &input);
        registerPropertyModel(PropertyIds::OutputColourSpace, &output);
    }
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override { return {}; }
    PipelineTileGroup getPipelineSystemGroup() const override { return {}; }

    panel_testing::FakePropertyModel input;
    panel_testing::FakePropertyModel output;
};

TEST_F(MainWidgetTest, ColourSpaceColumnHoldsTheRealPanelsBoundToEachConfiguration)
{
    auto *column = child("colourSpaceColumn");
    ASSERT_NE(column, nullptr);
    QStringList order;
    // Layout items such as spacers have no widget and are passed over, so the list holds the class
    // names of the widgets in their order.
    for (int i = 0; i < column->layout()->count(); ++i) {
        if (QWidget *item = column->layout()->itemAt(i)->widget())
            order << item->metaObject()->className();
    }
    // Leaves out the column's first widget and compares all that follow, so nothing else may stand
    // between the two panels or after them.
    EXPECT_EQ(order.mid(1), (QStringList{"InputColourSpacePropertiesWidget", "OutputColourSpacePropertiesWidget"}));
    auto *input = column->findChild<InputColourSpacePropertiesWidget *>();
    auto *output = column->findChild<OutputColourSpacePropertiesWidget *>();
    ASSERT_TRUE(input && output);
    // The second round brings new models at new addresses and shows that the panels are bound
    // again, not just the first time.
    for (int round = 0; round < 2; ++round) {
        const auto models = std::make_shared<ColourSpaceModelsConfiguration>(engine, factory);
        configuration = models;
        widget->setPlatformConfiguration(configuration);
        EXPECT_EQ(input->model(), &models->input) << round;
        EXPECT_EQ(output->model(), &models->output) << round;
    }
}

// A configuration holding the system colour model the Mirel adjustment panel binds.
class MirelColourModelConfiguration : public PlatformConfiguration
{
public:
    // Registers a single model under the system colour's id, the one that the adjustment panel is
    // expected to pick up.
    MirelColourModelConfiguration(const ZentavoAppEngine &engine, PlatformModelFactory &factory)
        : PlatformConfiguration(false, false, engine, factory, std::make_shared<VarroPlatformDefinition>(), nullptr)
    {
        registerPropertyModel(PropertyIds::GlobalColour, &colour);
    }
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override { return {}; }
    PipelineTileGroup getPipelineSystemGroup() const override { return {}; }

    panel_testing::FakePropertyModel colour;
};

TEST_F(MainWidgetTest, MirelAdjustmentPanelBindsTheSystemColourModelOfEachConfiguration)
{
    auto *panel = child<MirelModeAdjustmentWidget>("mirelModeAdjustmentWidget");
    ASSERT_NE(panel, nullptr);
    // Each configuration outlives the panel's binding to it.
    std::vector<std::shared_ptr<MirelColourModelConfiguration>> made;
    // Two configurations in turn, so the second round proves that the panel moves from the first
    // model to the second.
    for (int round = 0; round < 2; ++round) {
        made.push_back(std::make_shared<MirelColourModelConfiguration>(engine, factory));
        configuration = made.back();
        widget->setPlatformConfiguration(configuration);
        EXPECT_EQ(panel->model(), &made.back()->colour) << round;
    }
    // Here no platform means no change: the panel stays on the last model and is not cleared.
    widget->setPlatformConfiguration(nullptr);
    EXPECT_EQ(panel->model(), &made.back()->colour) << "no configuration keeps the model";
    // Unbinds the panel by hand, since the null configuration has just left it bound to a model
    // that belongs to the last one made.
    panel->setModel(nullptr);
}

TEST_F(MainWidgetTest, DiscoveredPanelsBrowserOpensOnOutputsAndFinishesFromTheTop)
{
    usePlatform(6);
    // The browser is hidden until this event enters the mode that shows it, so its first crumb is
    // checked only after that.
    post({SM::addOnlineFixturesEvent});
    auto *browser = child<EngineDiscoveredPanelsWidget>("DiscoveredPanelsWidget");
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->isVisible());
    ASSERT_EQ(browser->crumbCount(), 1);
    EXPECT_EQ(text(browser->crumbText(0)), "Outputs") << "no trunks, no output with devices";
    // The test's model factory makes no output settings: the outputs page shows no chips.
    EXPECT_EQ(browser->chips().count(), 0u);
    EXPECT_FALSE(browser->highlightStringsAction()->isEnabled());

    // Back from the first level finishes adding fixtures from the network.
    ASSERT_TRUE(machine().addOnlineFixtureState()->active());
    // At the first level there is nothing to go back to, so the browser asks the state machine to
    // finish. That request is queued, hence the two calls before the state is read.
    browser->back();
    machine().processPendingEvents();
    QApplication::processEvents();
    EXPECT_FALSE(machine().addOnlineFixtureState()->active());
    EXPECT_EQ(browser->crumbCount(), 0) << "hidden with its mode";
}

// The panel properties panels of the property editors column drive the engine's display
// controller while the main widget lives, and a controller of their own afterwards.
TEST_F(MainWidgetTest, PanelPropertiesPanelsShareTheEnginesDisplayController)
{
    usePlatform(3);
    PanelOsdController *osd = engine.toolSet->osdController.get();
    ASSERT_NE(osd, nullptr);
    const auto clickCentre = [&] {
        // Each call builds a new panel through the factory registered at that moment, so the
        // controller it drives depends on whether the main widget still lives. The panel has no
        // parent, and the unique_ptr deletes it.
        std::unique_ptr<QWidget> panel(PropertyEditorsWidget::createEditor(configuration, 5));
        EXPECT_NE(panel, nullptr);
        if (!panel)
            return;
        auto *pad = panel->findChild<PanelOsdControlWidget *>(QStringLiteral("panelOsdControlWidget"));
        EXPECT_NE(pad, nullptr);
        if (!pad)
            return;
        // The pad gets the same size that the search below uses, so that a point found there lies
        // in the same region when it is clicked.
        pad->resize(pad->sizeHint());
        const QSize size = pad->sizeHint();
        // A QPoint is null at (0, 0), which serves as "not found yet" and ends the outer loop once
        // a point is set. The search goes row by row, so it takes the first point of the topmost
        // row that touches the centre region.
        QPoint centre;
        for (int y = 0; y < size.height() && centre.isNull(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                if (osdRegionAt(size, QPoint(x, y)) == OsdRegion::Centre) {
                    centre = QPoint(x, y);
                    break;
                }
            }
        }
        QTest::mouseClick(pad, Qt::LeftButton, Qt::NoModifier, centre);
    };
    // Taken as the starting state, because the click toggles the display and does not set it to a
    // fixed value.
    const bool before = osd->isOsdShown();
    clickCentre();
    EXPECT_NE(osd->isOsdShown(), before) << "the pad toggled the engine's display";
    // The second click has to leave the engine's display as the first one left it. If it still
    // reached the engine's controller, it would toggle a second time, the state would be back at
    // its starting value and the last check would fail.
    widget.reset();
    clickCentre();
    EXPECT_NE(osd->isOsdShown(), before) << "without the main widget the pad has its own controller";
}

} // namespace
