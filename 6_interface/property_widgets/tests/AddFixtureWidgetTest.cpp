// The fixture type browser and the "LIBRARY" panel over the real add-fixture proxy of a library of
// two packs held in memory, the real interface state machine and the real fixture painter: the
// default type, restores coalesced per event-loop pass, filters and searches that hide the
// current type, remembered expansions, the panel's visibility in the interface modes, its title
// bar, its platform rules and its remembered tree height. The proxy has a model tester attached
// throughout; rows are compared as short strings.

#include "property_widgets/AddFixtureWidget.h"
#include "widgets/devices/FixtureTypesWidgetDelegate.h"

#include "widgets/tests/FixtureTypesLibrary.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/settings/VersionedSettings.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/FixturePainter.h"
#include "engine_record/ZentavoAppEngine.h"
#include "models/AddFixtureProxyModel.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "platform_configurations/tests/RecordingModelFactory.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/FerroPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "testing/Grabs.h"
#include "vortan_widgets/SearchField.h"
#include "vortan_widgets/VortanSplitter.h"
#include "zentavo_objects/IconFiles.h"

#include "SettingsStore.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace add_fixture_widget_test {

using fixture_types_test::MemoryLibrary;
using fixture_types_test::PackRows;
using fixture_types_test::TypeRow;
using SM = StateMachine;

// These are the manufacturer numbers that stand last in a key. The tests print them in
// hexadecimal, so Core appears as 300.
constexpr quint16 Nodes = 0x200, Bright = 0x100, Core = 0x300;
const FixTemplateKey RootKey{1, 1, Nodes};
const FixTemplateKey TileA{1, 1, Bright}, TileB{2, 1, Bright};
const FixTemplateKey StripC{1, 1, Core}, StripD{2, 1, Core};
const FixTemplateKey NoType;

// Alpha: a maker of root nodes only (first in name order) and two tiles; Beta: one tile again and
// two strips, one of them too slow for a 60 Hz canvas.
std::vector<PackRows> twoPacks()
{
    // Tile B and its maker stand in both packs under the same key, yet the expected lists show
    // them once, so this data also covers the merging of packs. Strip C carries the 30.0 that
    // makes the supported filter drop it while its sibling Strip D stays.
    return {{QStringLiteral("Alpha"),
             {{Nodes, QStringLiteral("Aether Nodes")}, {Bright, QStringLiteral("Brightline")}},
             {{RootKey, QStringLiteral("Hub"), FixtureClass::RootNode},
              {TileA, QStringLiteral("Tile A")},
              {TileB, QStringLiteral("Tile B")}}},
            {QStringLiteral("Beta"),
             {{Bright, QStringLiteral("Brightline")}, {Core, QStringLiteral("Corelite")}},
             {{TileB, QStringLiteral("Tile B")},
              {StripC, QStringLiteral("Strip C"), FixtureClass::Fixture, 30.0},
              {StripD, QStringLiteral("Strip D")}}}};
}

// An incomplete key becomes "none", so a missing type compares as readably as a real one.
std::string keyText(const FixTemplateKey &key)
{
    return key.isComplete() ? key.toString().toStdString() : "none";
}

// "maker[type, type]; ..." of the rows the proxy shows.
std::string rows(const QAbstractItemModel &model)
{
    // Walks the proxy in its own row order and reads column 0, so a comparison checks sorting,
    // filtering and grouping at once. Two makers give, for example, "Brightline[Tile A];
    // Corelite[Strip D]".
    std::string text;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex maker = model.index(row, 0);
        text += (row ? "; " : "") + maker.data().toString().toStdString() + "[";
        for (int child = 0; child < model.rowCount(maker); ++child)
            text += (child ? ", " : "") + model.index(child, 0, maker).data().toString().toStdString();
        text += "]";
    }
    return text;
}

// The engine's objects the browser works with: a state machine, the painter and its proxy.
struct Tools
{
    // The order of the members matters: the machine takes the stack's address, the proxy those of
    // the painter and the machine, and the tester that of the proxy. Destruction runs the other
    // way, so the tester is gone before the model it watches.
    UndoStack undoStack{std::optional<unsigned>(12)};
    StateMachine machine{&undoStack, nullptr};
    FixturePainter painter{nullptr, static_cast<FixtureTopology *>(nullptr)};
    AddFixtureProxyModel proxy{nullptr, &painter, &machine};
    QAbstractItemModelTester tester{&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest};

    // Settles the machine in its initial state before a test posts anything.
    Tools() { machine.processPendingEvents(); }
    void post(std::initializer_list<int> events)
    {
        for (int event : events) {
            // Each event is handled before the next is posted, so the second one meets the state
            // that the first one led to. The pass of the event loop at the end delivers what the
            // transitions queued for the widgets.
            machine.post(event);
            machine.processPendingEvents();
        }
        QApplication::processEvents();
    }
};

// Lets the pending restore run in a later pass of the event loop, bounded against a hang.
bool runRestore(const FixtureTypesWidgetDelegate &delegate)
{
    // Ends as soon as the restore has run, and after ten seconds at the latest. It then returns
    // false, so a lost restore fails the assertion instead of hanging the suite.
    QDeadlineTimer deadline(10000);
    while (delegate.isRestorePending() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return !delegate.isRestorePending();
}

// The browser on its own, in a shown window, with a recording callback.
class TypeBrowserTest : public ::testing::Test
{
public:
    // Makes a new library, delegate and window around the same tools. The model is not connected
    // here, so a test can set the current type first and then watch the restore that connectModel
    // starts.
    void build(const std::vector<PackRows> &packs, bool nodeClasses = true)
    {
        library = std::make_unique<MemoryLibrary>(packs);
        tools.proxy.setSourceModel(&library->view());
        if (nodeClasses)
            tools.proxy.projectOpened(FerroPlatformDefinition());
        // The callback only records; it does not feed the type back to the delegate as the panel
        // does, which lets the tests tell a reported type from the current one.
        delegate = std::make_unique<FixtureTypesWidgetDelegate>(
            tools.proxy, [this](const FixTemplateKey &key) { chosen.push_back(keyText(key)); });
        delegate->retranslate();
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(delegate->searchField());
        layout->addWidget(delegate->treeView());
        window->resize(int(dpiScaled(400)), int(dpiScaled(500)));
        // The window must be shown for the tree to have a layout, since the tests click at the
        // positions of its rows.
        window->show();
    }
    void TearDown() override
    {
        // The delegate goes before the window that holds its two widgets, and the proxy lets go of
        // the source model before the library that owns it is destroyed. The table tests also call
        // this before the first build of a pass; resetting empty pointers does nothing.
        delegate.reset();
        window.reset();
        tools.proxy.setSourceModel(nullptr);
        library.reset();
    }

    QTreeView &tree() { return *delegate->treeView(); }
    // The selected type, "none" when nothing is selected, "maker" for a manufacturer row.
    std::string selected()
    {
        // A type row has a maker as its parent and carries its key under UserRole + 1, while a row
        // without a parent is a maker.
        const QModelIndexList indexes = tree().selectionModel()->selectedRows();
        if (indexes.isEmpty())
            return "none";
        if (!indexes.first().parent().isValid())
            return "maker";
        return keyText(indexes.first().data(Qt::UserRole + 1).value<FixTemplateKey>());
    }
    // Looks the maker up by name on each call, because filters and resets move the rows and make
    // older indexes stale. An invalid index means that the maker is not shown.
    QModelIndex makerRow(const QString &name)
    {
        for (int row = 0; row < tools.proxy.rowCount(); ++row)
            if (tools.proxy.index(row, 0).data().toString() == name)
                return tools.proxy.index(row, 0);
        return QModelIndex();
    }
    std::vector<std::string> expanded()
    {
        std::vector<std::string> keys;
        for (const FixTemplateKey &key : delegate->expandedManufacturers())
            keys.push_back(QString::number(key.manufacturerId, 16).toStdString());
        return keys;
    }

    Tools tools;
    std::unique_ptr<MemoryLibrary> library;
    std::unique_ptr<FixtureTypesWidgetDelegate> delegate;
    std::vector<std::string> chosen;
    std::unique_ptr<QWidget> window;
};

// Runs the first restore on several libraries and current types. The first type that can be placed
// is the default: Aether Nodes sorts first but has nothing except a root node, so the choice falls
// on Tile A of Brightline.
TEST_F(TypeBrowserTest, FirstRestoreChoosesTheDefaultType)
{
    struct Case
    {
        const char *name;
        std::vector<PackRows> packs;
        bool nodeClasses;
        FixTemplateKey current;
        // The key that each report must carry; an empty string means that no report may come at
        // all, while "none" is a report of an incomplete key.
        std::string expected;
        std::string selection;
    };
    const Case cases[] = {
        {"empty library", {}, true, NoType, "none", "none"},
        {"makers of root nodes only are skipped", twoPacks(), true, NoType, keyText(TileA), keyText(TileA)},
        {"root nodes hidden by the platform", twoPacks(), false, NoType, keyText(TileA), keyText(TileA)},
        {"a type neither project nor library knows", twoPacks(), true, FixTemplateKey(9, 9, Bright), keyText(TileA),
         keyText(TileA)},
        {"a known type stays", twoPacks(), true, StripD, "", keyText(StripD)},
        {"only root nodes",
         {{QStringLiteral("Hubs"),
           {{Nodes, QStringLiteral("Aether Nodes")}},
           {{RootKey, QStringLiteral("Hub"), FixtureClass::RootNode}}}},
         true,
         NoType,
         "none",
         "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the fixture or the former case built, so that each case starts with a
        // delegate that has not restored yet.
        TearDown();
        build(c.packs, c.nodeClasses);
        // Set before connectModel, because the restore inside that call decides between this type
        // and the default. The list of reports is emptied in between, so it holds just what the
        // restore sent.
        delegate->setCurrentFixtureTemplate(c.current);
        chosen.clear();
        delegate->connectModel();
        if (c.expected.empty()) {
            EXPECT_TRUE(chosen.empty()) << chosen.front();
        } else {
            // Even an empty library must report, with "none", so that the owner learns there is no
            // type to place.
            ASSERT_FALSE(chosen.empty());
            EXPECT_EQ(chosen.back(), c.expected);
            // Several reports are allowed, but a different type on the way, such as the first row
            // of the tree, would fail here.
            for (const std::string &key : chosen)
                EXPECT_EQ(key, c.expected);
        }
        EXPECT_EQ(selected(), c.selection);
        EXPECT_EQ(keyText(delegate->currentFixtureTemplate()), c.selection);
    }
}

// Restoring is put off to a later pass of the event loop, so many changes in a row cost one
// restore. The counter shows both halves: nothing runs during the burst and exactly one restore
// runs after it.
TEST_F(TypeBrowserTest, ListsTheLibraryByManufacturerAndRestoresOncePerPass)
{
    build(twoPacks());
    EXPECT_EQ(rows(tools.proxy), "Aether Nodes[Hub]; Brightline[Tile A, Tile B]; Corelite[Strip C, Strip D]");
    EXPECT_EQ(tools.proxy.columnCount(), 3);
    EXPECT_EQ(tree().header()->sectionSize(0), int(dpiScaled(200)));
    delegate->connectModel();
    // The first restore runs inside connectModel, without a turn of the event loop.
    EXPECT_EQ(delegate->restoreCount(), 1u);

    // A burst of structural changes in one pass: each re-filter and the library's reset.
    const quint64 before = delegate->restoreCount();
    // Three typed letters re-filter three times, before the two switches, the reset and the
    // invalidation add their own changes.
    QTest::keyClicks(delegate->searchField(), QStringLiteral("Til"));
    delegate->supportedAction()->setChecked(true);
    delegate->supportedAction()->setChecked(false);
    library->reset();
    tools.proxy.invalidate();
    EXPECT_TRUE(delegate->isRestorePending());
    EXPECT_EQ(delegate->restoreCount(), before);
    ASSERT_TRUE(runRestore(*delegate));
    EXPECT_EQ(delegate->restoreCount(), before + 1);
    // "Til" matches the two tiles, and a maker left without a matching type disappears with its
    // types.
    EXPECT_EQ(rows(tools.proxy), "Brightline[Tile A, Tile B]");
    EXPECT_EQ(selected(), keyText(TileA));

    // Without a project template nothing is used, and without a panel network nothing is online;
    // each filter combines with the search and gives the list back when switched off.
    for (QAction *filter : {delegate->usedAction(), delegate->onlineAction()}) {
        SCOPED_TRACE(filter->text().toStdString());
        // The selection is checked before and after the pending restore: emptying the list must
        // clear it at once, and bringing the rows back must select the type again without waiting.
        filter->trigger();
        EXPECT_EQ(rows(tools.proxy), "");
        EXPECT_EQ(selected(), "none");
        ASSERT_TRUE(runRestore(*delegate));
        filter->trigger();
        EXPECT_EQ(rows(tools.proxy), "Brightline[Tile A, Tile B]");
        EXPECT_EQ(selected(), keyText(TileA));
        ASSERT_TRUE(runRestore(*delegate));
    }
    // Two empty lists have come and gone, and the current type has outlived both.
    EXPECT_EQ(keyText(delegate->currentFixtureTemplate()), keyText(TileA));
}

TEST_F(TypeBrowserTest, AFilterThatHidesTheCurrentTypeLeavesNothingSelected)
{
    // Each hides the current type and keeps a sibling that the tree could have selected instead.
    struct Case
    {
        const char *name;
        FixTemplateKey current;
        // The actions receive the fixture as an argument, so they reach the delegate that was
        // built for their own case.
        std::function<void(TypeBrowserTest &)> hide;
        std::function<void(TypeBrowserTest &)> show;
        std::string shown;
    };
    // The letter "A" keeps Tile A alone. Aether Nodes goes too although its name has the letter,
    // so a maker's name does not keep its row. The supported filter takes out Strip C, and Strip D
    // remains as the tempting neighbour.
    const Case cases[] = {
        {"search", TileB, [](TypeBrowserTest &t) { QTest::keyClicks(t.delegate->searchField(), QStringLiteral("A")); },
         [](TypeBrowserTest &t) { t.delegate->searchField()->clear(); }, "Brightline[Tile A]"},
        {"supported", StripC, [](TypeBrowserTest &t) { t.delegate->supportedAction()->trigger(); },
         [](TypeBrowserTest &t) { t.delegate->supportedAction()->trigger(); },
         "Aether Nodes[Hub]; Brightline[Tile A, Tile B]; Corelite[Strip D]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        build(twoPacks());
        delegate->setCurrentFixtureTemplate(c.current);
        delegate->connectModel();
        ASSERT_EQ(selected(), keyText(c.current));
        chosen.clear();

        c.hide(*this);
        EXPECT_EQ(rows(tools.proxy), c.shown);
        // Checked before the restore runs, since a tree view may move its current row to a
        // neighbour while rows are being removed.
        EXPECT_EQ(selected(), "none");
        // The library resets before the restore runs: the restore finds the rows afresh.
        library->reset();
        ASSERT_TRUE(runRestore(*delegate));
        EXPECT_EQ(rows(tools.proxy), c.shown);
        EXPECT_EQ(selected(), "none");
        // A hidden type is no new choice: nothing is reported and the delegate keeps the type for
        // when its row returns.
        EXPECT_TRUE(chosen.empty()) << chosen.front();
        EXPECT_EQ(keyText(delegate->currentFixtureTemplate()), keyText(c.current));

        // Shown again, it is selected again.
        c.show(*this);
        ASSERT_TRUE(runRestore(*delegate));
        EXPECT_EQ(selected(), keyText(c.current));
        // Showing the row again may report it, but no other type.
        for (const std::string &key : chosen)
            EXPECT_EQ(key, keyText(c.current));
    }
}

TEST_F(TypeBrowserTest, RemembersTheManufacturersTheUserExpanded)
{
    build(twoPacks());
    delegate->setCurrentFixtureTemplate(TileA);
    delegate->connectModel();
    // The restore had opened Brightline to show Tile A. Closing it by hand must leave no trace in
    // the set of remembered makers.
    tree().collapse(makerRow(QStringLiteral("Brightline")));
    EXPECT_TRUE(expanded().empty());

    tree().expand(makerRow(QStringLiteral("Corelite")));
    // A type row has no children: expanding it never counts.
    tree().expand(tools.proxy.index(0, 0, makerRow(QStringLiteral("Corelite"))));
    // The set holds manufacturer numbers rather than rows, which is why it can survive a reset
    // that makes all indexes invalid.
    EXPECT_EQ(expanded(), std::vector<std::string>{"300"});

    // After a reset the restore opens Corelite again and Brightline for the current type, which
    // it does not record as the user's.
    library->reset();
    ASSERT_TRUE(runRestore(*delegate));
    EXPECT_TRUE(tree().isExpanded(makerRow(QStringLiteral("Corelite"))));
    EXPECT_TRUE(tree().isExpanded(makerRow(QStringLiteral("Brightline"))));
    EXPECT_EQ(expanded(), std::vector<std::string>{"300"});
    EXPECT_EQ(selected(), keyText(TileA));

    // A search that removes Corelite keeps it remembered; collapsing it forgets it.
    QTest::keyClicks(delegate->searchField(), QStringLiteral("Tile"));
    ASSERT_TRUE(runRestore(*delegate));
    // A row removed by a filter also ends up closed, but this must not be taken for a collapse by
    // the user; the next check finds Corelite open again.
    EXPECT_FALSE(makerRow(QStringLiteral("Corelite")).isValid());
    delegate->searchField()->clear();
    ASSERT_TRUE(runRestore(*delegate));
    EXPECT_TRUE(tree().isExpanded(makerRow(QStringLiteral("Corelite"))));
    tree().collapse(makerRow(QStringLiteral("Corelite")));
    EXPECT_TRUE(expanded().empty());
}

TEST_F(TypeBrowserTest, SelectionsReachTheCallbackOnlyWhileConnected)
{
    build(twoPacks());
    delegate->setCurrentFixtureTemplate(TileA);
    delegate->connectModel();
    // The restore has already reported Tile A. Clearing the list and letting the layout settle
    // leaves the clicks below as the source of what is recorded.
    chosen.clear();
    QApplication::processEvents();

    // A click on a type reports it; the current type changes only when the owner feeds it back.
    const QModelIndex stripD = tools.proxy.index(1, 0, makerRow(QStringLiteral("Corelite")));
    // A row under a closed maker has no rectangle, and one outside the viewport cannot be clicked,
    // so the maker is opened and the row scrolled into view first.
    tree().expand(stripD.parent());
    tree().scrollTo(stripD);
    // Item views handle the mouse on their viewport, and visualRect is given in viewport
    // coordinates.
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, Qt::NoModifier, tree().visualRect(stripD).center());
    EXPECT_EQ(chosen, std::vector<std::string>{keyText(StripD)});
    EXPECT_EQ(keyText(delegate->currentFixtureTemplate()), keyText(TileA));

    // A click on a manufacturer selects the row and tells nobody.
    const QModelIndex maker = makerRow(QStringLiteral("Brightline"));
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, Qt::NoModifier, tree().visualRect(maker).center());
    EXPECT_EQ(selected(), "maker");
    EXPECT_EQ(chosen.size(), 1u);

    // After this the click still lands on a row and the model still resets, but neither may report
    // or schedule anything. The click comes first because the reset makes stripD invalid.
    delegate->disconnectModel();
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, Qt::NoModifier, tree().visualRect(stripD).center());
    library->reset();
    EXPECT_FALSE(delegate->isRestorePending());
    EXPECT_EQ(chosen.size(), 1u);

    // Connecting again restores at once.
    delegate->connectModel();
    // The selection returns to Tile A, not to the clicked Strip D, because no one fed Strip D back
    // as the current type.
    EXPECT_EQ(selected(), keyText(TileA));
    EXPECT_EQ(delegate->usedAction()->text(), QStringLiteral("Used"));
    EXPECT_EQ(delegate->onlineAction()->toolTip(), QStringLiteral("Only show online fixture types"));
    EXPECT_EQ(delegate->supportedAction()->statusTip(), QStringLiteral("Only show supported fixture types"));
}

// The panel as the main widget makes it.
class LibraryPanelTest : public ::testing::Test
{
protected:
    // Runs once before the first test, so the settings stores are in place before a panel reads
    // its tree height from them.
    static void SetUpTestSuite() { appengine_testing::useTemporarySettingsStores(); }

    void SetUp() override
    {
        // Removes the height that an earlier test may have stored, so each test starts with the
        // default one.
        VersionedSettings::instance()->remove(AddFixtureWidget::SplitterSettingsKey, true);
        library = std::make_unique<MemoryLibrary>(twoPacks());
        tools.proxy.setSourceModel(&library->view());
        build();
    }
    void TearDown() override
    {
        // The panel goes while the proxy still has its source; the library is freed later as a
        // member, when nothing reads from it.
        panel.reset();
        tools.proxy.setSourceModel(nullptr);
    }
    void build()
    {
        // The old panel is destroyed before the new one is made, so two panels do not work on the
        // same proxy at once. The window keeps its layout across calls, since a widget can have
        // just one.
        panel.reset();
        panel = std::make_unique<AddFixtureWidget>(tools.proxy, tools.machine, tools.painter);
        auto *layout = window.layout() ? window.layout() : new QVBoxLayout(&window);
        layout->addWidget(panel.get());
        window.resize(int(dpiScaled(400)), int(dpiScaled(700)));
        window.show();
        QApplication::processEvents();
    }

    FixtureTypesWidgetDelegate &delegate() { return *panel->delegate(); }
    // "panel search tree used online supported show": the parts shown, "-" for the others.
    std::string shown()
    {
        std::string text;
        // Each part keeps its place in the text and a hidden one becomes "-", so a failing
        // comparison shows which part differs.
        const auto part = [&text](const char *name, bool visible) {
            text += std::string(text.empty() ? "" : " ") + (visible ? name : "-");
        };
        part("panel", panel->isVisibleTo(&window));
        // Asked relative to the panel: a tree inside a hidden panel still counts as shown. This is
        // why the idle state reads "- search tree" and not a row of dashes.
        part("search", delegate().searchField()->isVisibleTo(panel.get()));
        part("tree", delegate().treeView()->isVisibleTo(panel.get()));
        part("used", delegate().usedAction()->isVisible());
        part("online", delegate().onlineAction()->isVisible());
        part("supported", delegate().supportedAction()->isVisible());
        part("show", panel->showAction()->isVisible());
        return text;
    }
    std::string titleBar()
    {
        std::string text;
        // Actions without an object name are left out, so unnamed entries in the bar do not
        // disturb the comparison.
        for (QAction *action : panel->toolBar()->actions())
            if (!action->objectName().isEmpty())
                text += (text.empty() ? "" : " ") + action->objectName().toStdString();
        return text;
    }

    Tools tools;
    std::unique_ptr<MemoryLibrary> library;
    QWidget window;
    std::unique_ptr<AddFixtureWidget> panel;
};

// The steps form one session: each starts in the state the former one left, so their order is part
// of the test. An array drawing folds the panel down to its title bar and offers the Show switch,
// which keeps its setting for the next drawing.
TEST_F(LibraryPanelTest, FollowsTheInterfaceModes)
{
    EXPECT_EQ(panel->objectName(), QStringLiteral("AddFixtureWidget"));
    EXPECT_EQ(panel->shownTitle(), QStringLiteral("LIBRARY"));
    EXPECT_EQ(titleBar(), "supportedAction usedAction onlineAction showAction pinButton closeButton");
    EXPECT_EQ(panel->showAction()->text(), QStringLiteral("Show"));
    EXPECT_FALSE(panel->closeAction()->isVisible());

    struct Step
    {
        const char *name;
        std::function<void()> act;
        std::string shown;
    };
    const Step steps[] = {
        {"idle", [] {}, "- search tree used online - -"},
        {"adding from the library", [&] { tools.post({SM::addOfflineFixturesEvent}); },
         "panel search tree used online - -"},
        {"drawing an array", [&] { tools.post({SM::startGridArrayEvent}); }, "panel - - - - - show"},
        {"Show on", [&] { panel->showAction()->trigger(); }, "panel search tree used online - show"},
        {"array finished", [&] { tools.post({SM::finishDrawArrayEvent}); }, "panel search tree used online - -"},
        {"next array: Show is still on", [&] { tools.post({SM::startGridArrayEvent}); },
         "panel search tree used online - show"},
        {"Show off", [&] { panel->showAction()->trigger(); }, "panel - - - - - show"},
        {"array finished, task cancelled",
         [&] {
             tools.post({SM::finishDrawArrayEvent, SM::cancelTaskEvent});
         },
         "- search tree used online - -"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(shown(), step.shown);
        // A hidden panel has no size to judge, so the checks below are for the visible steps.
        if (!panel->isVisible())
            continue;
        // Delivers the posted layout requests at once, so the size hint already follows the parts
        // that were just shown or hidden.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage grab = Grabs::image(panel->grab());
        const bool folded = !delegate().treeView()->isVisibleTo(panel.get());
        // Folded, the panel is its title bar alone; unfolded it holds the tree's full height.
        if (folded) {
            // 200 scaled pixels is the default height of the tree, so a panel that still counted
            // the tree could not stay below it.
            EXPECT_LT(panel->sizeHint().height(), int(dpiScaled(200)))
                << Grabs::keep(grab, QStringLiteral("add_fixture_folded")).toStdString();
        } else {
            EXPECT_GE(panel->sizeHint().height(), int(dpiScaled(200)))
                << Grabs::keep(grab, QStringLiteral("add_fixture_unfolded")).toStdString();
        }
    }
}

// A configuration without models of a platform definition.
class PlainConfiguration : public PlatformConfiguration
{
public:
    // The filters depend on the definition and the variant flag alone here, so the two tile groups
    // can stay empty.
    PlainConfiguration(bool variant, const ZentavoAppEngine &engine, PlatformModelFactory &factory,
                       std::shared_ptr<const PlatformDefinition> definition)
        : PlatformConfiguration(variant, false, engine, factory, std::move(definition), nullptr)
    { }
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override { return {}; }
    PipelineTileGroup getPipelineSystemGroup() const override { return {}; }
};

// Puts one configuration after another into the same panel, so each case also has to undo the one
// before. The online filter disappears for the variants, and the supported filter appears for
// Varro alone.
TEST_F(LibraryPanelTest, OffersTheFiltersThePlatformAllows)
{
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    // The configurations use the engine and the factory declared above, which therefore have to
    // outlive them.
    const auto make = [&](bool variant, std::shared_ptr<const PlatformDefinition> definition) {
        return std::make_shared<PlainConfiguration>(variant, engine, factory, std::move(definition));
    };
    struct Case
    {
        const char *name;
        std::shared_ptr<PlatformConfiguration> configuration;
        std::string shown;
    };
    const Case cases[] = {
        {"none", nullptr, "- search tree used online - -"},
        {"Casko", make(false, std::make_shared<CaskoPlatformDefinition>()), "- search tree used online - -"},
        {"Varro", make(false, std::make_shared<VarroPlatformDefinition>()), "- search tree used online supported -"},
        {"Varro, variant", make(true, std::make_shared<VarroPlatformDefinition>()), "- search tree used - supported -"},
        {"Ferro, variant", make(true, std::make_shared<FerroPlatformDefinition>()), "- search tree used - - -"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panel->setPlatformConfiguration(c.configuration);
        EXPECT_EQ(shown(), c.shown);
    }
    // The platform's rule holds again after an array drawing.
    panel->setPlatformConfiguration(make(true, std::make_shared<VarroPlatformDefinition>()));
    // The drawing hides all the filters. Ending it must bring back what the platform allows and
    // not simply everything: the online filter stays hidden.
    tools.post({SM::addOfflineFixturesEvent, SM::startGridArrayEvent, SM::finishDrawArrayEvent});
    EXPECT_EQ(shown(), "panel search tree used - supported -");
    // The panel lives until TearDown, when the engine and the factory of this test are already
    // gone, so the configuration is taken out first.
    panel->setPlatformConfiguration(nullptr);
}

TEST_F(LibraryPanelTest, HandsTheChosenTypeToThePainterAndFollowsIt)
{
    // Brings the panel up, since clicks need a tree that is visible and laid out.
    tools.post({SM::addOfflineFixturesEvent});
    // Before a project is open selections do not reach the painter.
    QTreeView &tree = *delegate().treeView();
    tree.expandAll();
    // No platform was opened on this proxy, so Aether Nodes is missing and Brightline is row 0.
    // The assertion after it stops the test if the rows are different, before a click hits the
    // wrong type.
    const QModelIndex tileB = tools.proxy.index(1, 0, tools.proxy.index(0, 0));
    ASSERT_EQ(tileB.data().toString(), QStringLiteral("Tile B"));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualRect(tileB).center());
    EXPECT_EQ(keyText(tools.painter.activeTemplateKey()), "none");

    // Opening a project restores: the default type goes to the painter, and back to the tree.
    panel->onProjectOpened();
    EXPECT_EQ(keyText(tools.painter.activeTemplateKey()), keyText(TileA));
    EXPECT_EQ(keyText(delegate().currentFixtureTemplate()), keyText(TileA));

    // A click makes the painter's type the tree's current type.
    tree.expandAll();
    // Corelite is row 1 and Strip D is its second type.
    const QModelIndex stripD = tools.proxy.index(1, 0, tools.proxy.index(1, 0));
    ASSERT_EQ(stripD.data().toString(), QStringLiteral("Strip D"));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualRect(stripD).center());
    EXPECT_EQ(keyText(tools.painter.activeTemplateKey()), keyText(StripD));
    EXPECT_EQ(keyText(delegate().currentFixtureTemplate()), keyText(StripD));

    // The painter changing its type by itself moves the selection.
    tools.painter.setLibrarySelection(TileB);
    EXPECT_EQ(tree.currentIndex().data().toString(), QStringLiteral("Tile B"));

    // A search that hides it sends nothing to the painter.
    QTest::keyClicks(delegate().searchField(), QStringLiteral("Strip"));
    ASSERT_TRUE(runRestore(delegate()));
    EXPECT_EQ(keyText(tools.painter.activeTemplateKey()), keyText(TileB));
    EXPECT_TRUE(tree.selectionModel()->selectedRows().isEmpty());

    // Closing the project cuts the delegate from the model, so the reset that follows schedules no
    // restore.
    panel->onProjectClosed();
    library->reset();
    EXPECT_FALSE(delegate().isRestorePending());
}

TEST_F(LibraryPanelTest, KeepsTheTreeHeightOfTheSplitter)
{
    // The upper limit for a stored height depends on the machine that runs the test, so it is
    // asked for and not written down.
    const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    struct Case
    {
        const char *name;
        QVariant stored;
        int height;
    };
    // A stored height is taken in pixels as it stands, 260 giving 260, and a text counts if it
    // reads as a number. A negative height or a word falls back to the scaled default, and a
    // height beyond the screen is cut to the screen.
    const Case cases[] = {
        {"absent", QVariant(), int(dpiScaled(200))},
        {"stored", QVariant(260), 260},
        {"stored as text", QVariant(QStringLiteral("310")), 310},
        {"not a number", QVariant(QStringLiteral("tall")), int(dpiScaled(200))},
        {"negative", QVariant(-40), int(dpiScaled(200))},
        {"taller than the screen", QVariant(1000000), screenHeight},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VersionedSettings::instance()->remove(AddFixtureWidget::SplitterSettingsKey, true);
        // An invalid value stands for a missing key, so nothing is written.
        if (c.stored.isValid())
            VersionedSettings::instance()->setValue(AddFixtureWidget::SplitterSettingsKey, c.stored);
        // The height is read when the panel is made, so each stored value needs a new panel.
        build();
        // An equal minimum and maximum fix the height, so the layout can neither stretch nor
        // squeeze the tree.
        EXPECT_EQ(delegate().treeView()->minimumHeight(), c.height);
        EXPECT_EQ(delegate().treeView()->maximumHeight(), c.height);
    }

    // Dragging the handle below the tree stores the tree's new height; sizes reported for other
    // widgets are not stored.
    VersionedSettings::instance()->remove(AddFixtureWidget::SplitterSettingsKey, true);
    build();
    // The panel has to be visible and laid out before its height is taken as the start of the
    // drag.
    tools.post({SM::addOfflineFixturesEvent});
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTreeView *tree = delegate().treeView();
    const int before = tree->height();
    QWidget *handle = nullptr;
    // The handle is found as the direct child of the splitter that is not the tree.
    for (QWidget *child : panel->splitter()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child != tree)
            handle = child;
    ASSERT_NE(handle, nullptr);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    // The move is built by hand so that it carries the left button as held, as in a real drag, and
    // both the local and the global position.
    QMouseEvent move(QEvent::MouseMove, grip + QPoint(0, 40), handle->mapToGlobal(grip + QPoint(0, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, 40));
    // The drag of 40 pixels down must arrive twice, in the height of the tree and in the stored
    // setting.
    EXPECT_EQ(tree->height(), before + 40);
    EXPECT_EQ(VersionedSettings::instance()->value(AddFixtureWidget::SplitterSettingsKey, QVariant(), false).toInt(),
              before + 40);
    // The signal is sent by hand with the search field and a size of 12. If the panel stored any
    // reported size, the setting would now read 12.
    emit panel->splitter()->splitterMoved(delegate().searchField(), 12);
    EXPECT_EQ(VersionedSettings::instance()->value(AddFixtureWidget::SplitterSettingsKey, QVariant(), false).toInt(),
              before + 40);
}

} // namespace add_fixture_widget_test
