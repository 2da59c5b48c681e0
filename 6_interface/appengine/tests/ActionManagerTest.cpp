/*
 * Tests the singleton that owns the application's shared actions and builds the context menus from
 * them. The menu tests open a menu for a target made of an array id and an object id, look at it
 * from a timer while execContextMenu() blocks, and compare it, turned into text, with a table of
 * expected entries. What a menu shows depends on three shared states: the archive's objects, the
 * current selection and the registry of context menu actions, so a test sets these up before it
 * opens the menu. Group actions are a second set beside the fixed ones; they exist after
 * rebuildGroupActions() and follow the group array when its changes are forwarded. The singleton
 * is destroyed after each test, so enabled flags and group actions do not carry over.
 */
#include "EngineTesting.h"

#include "appengine/actions/ActionManager.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QActionGroup>
#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;
using command_test::commitEdit;

// Translates every text of the context "ActionManager" as "[de] <source>".
class MarkingTranslator : public QTranslator
{
public:
    // A QTranslator without a loaded file counts as empty, and installTranslator() then returns
    // false and sends no LanguageChange event. Answering false makes this one count as a full
    // translator.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string means "no translation here", so texts of other contexts fall through to
        // the next translator or to the source text.
        if (QLatin1String(context) != QLatin1String("ActionManager"))
            return QString();
        return QStringLiteral("[de] ") + QString::fromUtf8(sourceText);
    }
};

// Joins the icon's sizes into one comparable text, for example "16x16 22x22". An icon without
// sizes gives the empty string, which is how the tables below express "no icon".
std::string sizesOf(const QIcon &icon)
{
    std::string text;
    for (const QSize &size : icon.availableSizes())
        text += (text.empty() ? "" : " ") + std::to_string(size.width()) + "x" + std::to_string(size.height());
    return text;
}

// The scene position is an arbitrary fixed point; runMenu() compares it with the manager's copy to
// see that the target arrives unchanged.
ContextMenuTarget targetOf(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    ContextMenuTarget target;
    target.hasScenePosition = true;
    target.scenePosition = QPointF(12.5, 40.0);
    target.arrayId = arrayId;
    target.objectId = objectId;
    return target;
}

class ActionManagerTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // Goes before the base class's TearDown(), so the manager and its actions are gone before
        // the base class takes its own environment down.
        ActionManager::destroyInstance();
        EngineTest::TearDown();
    }

    // Opens the target's menu; `inMenu` sees it while it runs, then it is closed. False when no
    // menu was shown.
    bool runMenu(const ContextMenuTarget &target, const std::function<void(QMenu &)> &inMenu)
    {
        // Stays false unless the timer finds an open menu, so it also tells callers that their
        // `inMenu` ran.
        bool shown = false;
        // Queued before execContextMenu(), because that call blocks until the menu closes: the
        // timer fires inside the menu's own event loop. The lambda holds references to this
        // function's locals, so it has to run before runMenu() returns.
        QTimer::singleShot(0, [&] {
            QMenu *menu = manager().currentMenu();
            if (!menu)
                return;
            shown = true;
            EXPECT_EQ(manager().contextMenuTarget().arrayId, target.arrayId);
            EXPECT_EQ(manager().contextMenuTarget().scenePosition, target.scenePosition);
            inMenu(*menu);
            // Asks for the current menu again instead of using `menu`, since `inMenu` may have
            // closed it already. If a menu is still open it has to be closed here, or
            // execContextMenu() would not return.
            if (QMenu *still = manager().currentMenu())
                still->close();
        });
        manager().execContextMenu(target, QPoint(100, 100));
        // A menu that was not shown leaves the timer for later: let it run now.
        QCoreApplication::processEvents();
        // Shown or not, the request must leave neither a current menu nor a target behind.
        EXPECT_EQ(manager().currentMenu(), nullptr);
        EXPECT_TRUE(manager().contextMenuTarget().isReset());
        return shown;
    }

    // The whole menu as one text. "(no menu)" survives when runMenu() never calls the lambda, so a
    // table row can expect that case too.
    std::string menuOf(const ContextMenuTarget &target)
    {
        std::string text = "(no menu)";
        runMenu(target, [&](QMenu &menu) { text = menuText(menu); });
        return text;
    }

    // The text of the submenu of that title in the target's menu.
    std::string submenuOf(const ContextMenuTarget &target, const QString &title)
    {
        // Remains when no menu was shown and also when the menu has no submenu of that title.
        // "(off) " in front comes from the entry that opens the submenu, so a disabled and empty
        // submenu reads as "(off) " alone.
        std::string text = "(no submenu)";
        runMenu(target, [&](QMenu &menu) {
            for (QAction *action : menu.actions())
                if (action->menu() && action->text() == title)
                    text = (action->isEnabled() ? "" : "(off) ") + menuText(*action->menu());
        });
        return text;
    }

    // at() throws on an index outside the small project's fixtures, so a wrong index fails the
    // test instead of reading past the end.
    quint32 fixture(int index) const { return smallProject().fixtures.at(size_t(index)); }
    // Position 5 is the fixture whose menu has the additional root node entries.
    quint32 rootFixture() const { return fixture(5); }

    // A further ordinary fixture in no group, on the first layer.
    quint32 addUngroupedFixture()
    {
        // Starts out invalid and is passed to addObject(), which stores the id of the new fixture
        // in it; that id is what the callers select and target.
        quint32 id = Archive::INVALID_OBJECT;
        commitEdit([&] {
            auto added = std::make_unique<Fixture>(smallProject().panelTemplate);
            added->layerId = smallProject().firstLayer;
            Archive::addObject(FIXTURE_ARRAY_ID, id, Archive::ObjectPtr(std::move(added)));
        });
        return id;
    }

    // Fetches the instance on every call instead of keeping a pointer, as TearDown() destroys it
    // between tests.
    static ActionManager &manager() { return *ActionManager::instance(); }
};

// Pins the numeric ids together with the texts and states, so renumbering the actions shows up
// here. Ids 1 and 2 share the text "Finish" and differ in their tips.
TEST_F(ActionManagerTest, FixedActionsAfterConstruction)
{
    struct Row
    {
        int id;
        const char *text;
        const char *toolTip;
        const char *statusTip;
        const char *iconSizes;
        const char *shortcut;
        bool checkable;
        bool enabled;
    };
    // Ids 7, 8, 10, 11 and 12 start disabled, the same five that setSelectionActionsEnabled()
    // switches off. Id 9, "Remove From Group", starts enabled although it too works on the
    // selection.
    const Row rows[] = {
        {1, "Finish", "Commit Adjustments and Finish", "Commit Colour Adjustments and Exit", "16x16 22x22", "", false,
         true},
        {2, "Finish", "Discard Adjustments and Finish", "Discard Colour Adjustments and Exit", "16x16 22x22", "", false,
         true},
        {3, "Copy MIREL colour settings", "Read all adjustments from selected module to clipboard",
         "Read all adjustments from selected module to clipboard", "", "", false, true},
        {4, "Paste MIREL colour settings", "Apply all adjustments from clipboard to selected modules",
         "Apply all adjustments from clipboard to selected modules", "", "", false, true},
        {5, "Export MIREL colour settings", "Read all adjustments from selected module to file",
         "Read all adjustments from selected module to file", "", "", false, true},
        {6, "Import MIREL colour settings", "Apply all adjustments from file to selected modules",
         "Apply all adjustments from file to selected modules", "", "", false, true},
        {7, "Group", "Group", "Create a new group from the selected fixtures", "16x16 22x22", "Ctrl+G", false, false},
        {8, "Ungroup", "Ungroup", "", "16x16 22x22", "Ctrl+Shift+G", false, false},
        {9, "Remove From Group", "Remove From Group", "Remove the selected fixtures from their group", "", "", false,
         true},
        {10, "Rotate Selection", "Free rotation of selected fixtures", "", "22x22", "Ctrl+Shift+R", true, false},
        {11, "Send To Back", "Send To Back", "Sends the selected fixtures to the back", "", "", false, false},
        {12, "Disassociate", "Disassociate", "Disassociate the fixture from a physical device", "22x22", "", false,
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        QAction *action = manager().action(row.id);
        // ASSERT instead of EXPECT, because the checks after it dereference the action.
        ASSERT_NE(action, nullptr);
        // The fixed actions are children of the manager and are deleted with it; group actions
        // have no parent.
        EXPECT_EQ(action->parent(), &manager());
        EXPECT_EQ(action->text().toStdString(), row.text);
        EXPECT_EQ(action->toolTip().toStdString(), row.toolTip);
        EXPECT_EQ(action->statusTip().toStdString(), row.statusTip);
        EXPECT_EQ(sizesOf(action->icon()), row.iconSizes);
        EXPECT_EQ(action->shortcut().toString().toStdString(), row.shortcut);
        EXPECT_EQ(action->isCheckable(), row.checkable);
        EXPECT_EQ(action->isEnabled(), row.enabled);
    }
    // Ids run from 1 to 12, and the neighbours on both sides give null. Group 0 is in the project,
    // but it has no action before rebuildGroupActions() has run.
    EXPECT_EQ(manager().action(0), nullptr);
    EXPECT_EQ(manager().action(13), nullptr);
    EXPECT_EQ(manager().groupAction(0), nullptr);
}

TEST_F(ActionManagerTest, SelectionActionsAreOnlyEverDisabledHere)
{
    // Switches all twelve on first, because five of them start disabled and the effect of the next
    // call would not be visible on those.
    for (int id = 1; id <= 12; ++id)
        manager().action(id)->setEnabled(true);
    // Passing false disables the five selection actions, and passing true afterwards must not
    // bring them back. Enabling them is left to code that knows whether the selection allows it.
    manager().setSelectionActionsEnabled(false);
    manager().setSelectionActionsEnabled(true);
    for (int id = 1; id <= 12; ++id)
        EXPECT_EQ(manager().action(id)->isEnabled(), id != 7 && id != 8 && id != 10 && id != 11 && id != 12) << id;
}

TEST_F(ActionManagerTest, RetranslationKeepsEnabledAndCheckedStates)
{
    // This action starts disabled and unchecked, so both flags are moved away from their defaults;
    // a retranslation that reset them would be noticed.
    QAction *rotate = manager().action(ActionManager::RotateSelection);
    rotate->setEnabled(true);
    rotate->setChecked(true);
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    manager().retranslate();
    // Taken out before the texts are checked: the actions keep the translated strings until the
    // next retranslate(), which at the end of the test brings back the plain "Group".
    QCoreApplication::removeTranslator(&translator);
    for (int id = 1; id <= 12; ++id)
        EXPECT_TRUE(manager().action(id)->text().startsWith(QStringLiteral("[de] "))) << id;
    EXPECT_EQ(manager().action(ActionManager::Disassociate)->statusTip().toStdString(),
              "[de] Disassociate the fixture from a physical device");
    // The marker must not get into the key sequence, so the shortcut reads as before.
    EXPECT_EQ(manager().action(ActionManager::Ungroup)->shortcut().toString().toStdString(), "Ctrl+Shift+G");
    EXPECT_TRUE(rotate->isEnabled());
    EXPECT_TRUE(rotate->isChecked());
    // The opposite case to `rotate`: an action that was disabled has to stay disabled.
    EXPECT_FALSE(manager().action(ActionManager::GroupFixtures)->isEnabled());
    manager().retranslate();
    EXPECT_EQ(manager().action(ActionManager::GroupFixtures)->text().toStdString(), "Group");
}

TEST_F(ActionManagerTest, GroupActionsFollowTheGroupArray)
{
    // Hands the group array's changes to the manager. It must outlive all the edits below, as the
    // updates they expect arrive by this way.
    ArrayWatch watch(GROUP_ARRAY_ID,
                     [](const Archive::ArrayChangeSignal &change) { manager().handleGroupArrayChange(change); });
    const quint32 a = smallProject().groupA;
    const quint32 b = smallProject().groupB;
    manager().rebuildGroupActions();
    QAction *first = manager().groupAction(a);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(manager().groupAction(b), nullptr);
    EXPECT_EQ(first->parent(), nullptr);
    // The action carries its group's id as data; whoever receives addToGroupTriggered reads the
    // group from there.
    EXPECT_EQ(first->data().toUInt(), a);
    // An unnamed group is shown by its id plus one, so group 0 reads "Group 1".
    EXPECT_EQ(first->text(), QStringLiteral("Group %1").arg(a + 1));
    EXPECT_EQ(first->toolTip(), first->text());
    EXPECT_FALSE(first->isCheckable());
    // Pixel (8, 8) lies in the middle of the 16x16 icon, inside the area filled with the group's
    // colour.
    EXPECT_EQ(first->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));

    // Run twice, one action per group, the same objects.
    manager().rebuildGroupActions();
    // Comparing the pointer shows that the second run kept the existing action instead of making
    // an equal one.
    EXPECT_EQ(manager().groupAction(a), first);

    // Renamed and recoloured: the array change updates the action.
    commitEdit([&] {
        auto *group = Archive::editObject(GROUP_ARRAY_ID, a).as<Group>();
        group->name = QStringLiteral("Left wall");
        group->colour = QColor(Qt::red);
    });
    EXPECT_EQ(manager().groupAction(a), first);
    EXPECT_EQ(first->text().toStdString(), "Left wall");
    EXPECT_EQ(first->toolTip().toStdString(), "Left wall");
    EXPECT_EQ(first->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));

    // A new group gets its action; a removed one loses it.
    quint32 added = Archive::INVALID_OBJECT;
    // A default Group has no name, so its action takes the text built from the id that addObject()
    // returned in `added`.
    commitEdit([&] { Archive::addObject(GROUP_ARRAY_ID, added, Archive::ObjectPtr(std::make_unique<Group>())); });
    ASSERT_NE(manager().groupAction(added), nullptr);
    EXPECT_EQ(manager().groupAction(added)->text(), QStringLiteral("Group %1").arg(added + 1));
    // A QPointer becomes null when its object is destroyed, so the test can tell a deleted action
    // from one that was merely dropped from the lookup.
    QPointer<QAction> removedAction = manager().groupAction(b);
    commitEdit([&] { Archive::removeObject(GROUP_ARRAY_ID, Archive::getObject(GROUP_ARRAY_ID, b)); });
    EXPECT_EQ(manager().groupAction(b), nullptr);
    EXPECT_TRUE(removedAction.isNull());

    // Clears the actions although groups `a` and `added` are still in the archive; the lookup
    // depends on the actions, not on the group objects.
    manager().clearGroupActions();
    EXPECT_EQ(manager().groupAction(a), nullptr);
    EXPECT_EQ(manager().groupAction(added), nullptr);
}

TEST_F(ActionManagerTest, RebuildOnAProjectWithoutGroupsCreatesNothing)
{
    // The small project's groups have the ids 0 and 1, so this empties the group array.
    commitEdit([] {
        for (quint32 id : {0u, 1u})
            Archive::removeObject(GROUP_ARRAY_ID, Archive::getObject(GROUP_ARRAY_ID, id));
    });
    manager().rebuildGroupActions();
    for (unsigned id = 0; id < 200; ++id)
        ASSERT_EQ(manager().groupAction(id), nullptr) << id;
}

TEST_F(ActionManagerTest, MenusListTheirEntries)
{
    // As long as this object lives, the menus also hold entries for which the manager has no
    // action of its own. The next test shows how short the same menus are without it.
    ForeignActions foreign;
    manager().rebuildGroupActions();
    struct Row
    {
        const char *name;
        ContextMenuTarget target;
        std::string entries;
    };
    // Shared by the group, fixture and root node menus.
    const std::string place = "Zoom To Selection, Snap Active Area, Snap Active Area To Selection";
    // In these texts a comma separates entries, "|" stands for a separator and "(off)" marks a
    // disabled entry. Array 0 leads to two different menus: object 0 is the canvas and object 5
    // the Mirel module. The root node's menu is the fixture's menu plus the section "Configure,
    // Add Sub-fixtures". "Add To Group" is off in both because no fixture is selected.
    const std::vector<Row> rows = {
        {"canvas", targetOf(0, 0),
         "Paste | Zoom To Fit, Zoom To Selection, Zoom 1:1, Toggle Navigator | Snap Active Area | Show Root Nodes, "
         "Show Topology, Show Topology Errors, Show Group Names, Show Online State | Show Grid, Snap To Grid, Snap To "
         "Fixtures | Canvas Edits Enabled"},
        {"Mirel module", targetOf(0, 5),
         "Copy MIREL colour settings, Paste MIREL colour settings, Export MIREL colour settings, Import MIREL colour "
         "settings"},
        {"panel", targetOf(6, 17), "Reload Firmware"},
        {"group", targetOf(3, smallProject().groupA),
         "Copy, Paste | Ungroup(off), Select Grouped Fixtures, Send To Back(off), Move To Layer | " + place + " |"},
        {"fixture", targetOf(2, fixture(0)),
         "Copy, Paste | Group(off), Ungroup(off), Add To Group(off), Remove From Group | Reorient, Rotate "
         "Selection(off), Select String, Select Fixtures With Same Type, Send To Back(off), Move To Layer | "
         "Disassociate(off), Correct Association | Beacon | Change Type... | " +
             place + " | Delete"},
        {"root node", targetOf(2, rootFixture()),
         "Copy, Paste | Group(off), Ungroup(off), Add To Group(off), Remove From Group | Reorient, Rotate "
         "Selection(off), Select String, Select Fixtures With Same Type, Send To Back(off), Move To Layer | "
         "Disassociate(off), Correct Association | Beacon | Change Type... | Configure, Add Sub-fixtures | " +
             place + " | Delete"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(menuOf(row.target), row.entries);
    }
}

TEST_F(ActionManagerTest, EntriesWithoutARegisteredActionAreLeftOut)
{
    // Only the manager's own actions and the preferences' three.
    std::vector<std::unique_ptr<QAction>> preferences;
    // The vector owns the three actions, so clearing it later destroys them while they are still
    // registered.
    for (auto entry :
         {ContextMenuActions::ShowGrid, ContextMenuActions::SnapToGrid, ContextMenuActions::SnapToFixtures}) {
        preferences.push_back(std::make_unique<QAction>(ContextMenuActions::entryText(entry)));
        ContextMenuActions::registerAction(entry, preferences.back().get());
    }
    // Sections that end up empty leave no separator, so nothing stands before "Show Grid". A
    // filled section keeps the separator after it even when no entry follows, hence the closing
    // "|".
    EXPECT_EQ(menuOf(targetOf(0, 0)), "Show Grid, Snap To Grid, Snap To Fixtures |");
    EXPECT_EQ(menuOf(targetOf(2, rootFixture())),
              "Group(off), Ungroup(off), Add To Group(off), Remove From Group | Rotate Selection(off), Send To "
              "Back(off), Move To Layer | Disassociate(off) |");
    EXPECT_EQ(menuOf(targetOf(6, 0)), "(no menu)");
    // A destroyed action leaves the registry.
    preferences.clear();
    // The registry must forget the pointer by itself: nothing unregisters the action here. The
    // canvas menu then has no entry left and is not shown at all.
    EXPECT_EQ(ContextMenuActions::action(ContextMenuActions::ShowGrid), nullptr);
    EXPECT_EQ(menuOf(targetOf(0, 0)), "(no menu)");
}

TEST_F(ActionManagerTest, TargetsWithoutAMenu)
{
    QSignalSpy spy(&manager(), &ActionManager::setLayerOfSelectedFixturesTriggered);
    // Array 0 does have menus for objects 0 and 5, so object 3 shows that the object id matters as
    // well as the array id. The other three targets use arrays for which there is no menu.
    for (const ContextMenuTarget &target : {targetOf(0, 3), targetOf(4, 0), targetOf(1, 0), targetOf(0xFFFFFFFF, 0)}) {
        EXPECT_FALSE(runMenu(target, [](QMenu &) {}));
        EXPECT_TRUE(manager().contextMenuTarget().isReset());
    }
}

TEST_F(ActionManagerTest, AddToGroupSubmenu)
{
    ForeignActions foreign;
    manager().rebuildGroupActions();
    const quint32 loose = addUngroupedFixture();
    const QString title = QStringLiteral("Add To Group");
    // The menu is opened on the root node for every row, so differences between the rows come from
    // the selection and not from the fixture under the cursor.
    const auto rootTarget = targetOf(2, rootFixture());
    struct Row
    {
        const char *name;
        std::function<void()> setup;
        std::string entries;
    };
    // The submenu opens when at least one ordinary fixture is selected and no selected fixture is
    // in a group already. Root nodes and ids without a fixture neither help nor hinder: the root
    // node alone gives "(off) ", while the root node with `loose` gives both groups.
    const std::vector<Row> rows = {
        {"no fixture selected", [] { selectFixtures({}); }, "(off) "},
        {"a selected fixture in a group",
         [&] {
             selectFixtures({loose, fixture(1)});
         },
         "(off) "},
        {"only root nodes", [&] { selectFixtures({rootFixture()}); }, "(off) "},
        {"an ordinary fixture among root nodes",
         [&] {
             selectFixtures({rootFixture(), loose});
         },
         "Group 1, Group 2"},
        {"an id that names no fixture is skipped",
         [&] {
             selectFixtures({loose, 2100});
         },
         "Group 1, Group 2"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Must come before submenuOf(), since the entries are worked out from the selection when
        // the menu is built.
        row.setup();
        EXPECT_EQ(submenuOf(rootTarget, title), row.entries);
    }

    // Choosing a group hands over its action.
    selectFixtures({loose});
    std::vector<QAction *> chosen;
    QObject::connect(&manager(), &ActionManager::addToGroupTriggered,
                     [&](QAction *action) { chosen.push_back(action); });
    // Entry 1 is "Group 2", the second group. trigger() fires the action without closing the menu;
    // runMenu() does that afterwards.
    runMenu(rootTarget, [&](QMenu &menu) {
        for (QAction *action : menu.actions())
            if (action->menu() && action->text() == title)
                action->menu()->actions().at(1)->trigger();
    });
    ASSERT_EQ(chosen.size(), 1u);
    QAction *action = chosen.front();
    // The signal passes the manager's own group action and not a copy made for the menu, so its
    // data is the group's id.
    EXPECT_EQ(action, manager().groupAction(smallProject().groupB));
    EXPECT_EQ(action->data().toUInt(), smallProject().groupB);

    // Without groups.
    commitEdit([] {
        for (quint32 id : {0u, 1u})
            Archive::removeObject(GROUP_ARRAY_ID, Archive::getObject(GROUP_ARRAY_ID, id));
    });
    EXPECT_EQ(submenuOf(rootTarget, title), "(off) ");
}

TEST_F(ActionManagerTest, MoveToLayerSubmenu)
{
    const quint32 first = smallProject().firstLayer;
    const quint32 second = smallProject().secondLayer;
    // Gives the layers names of their own, so the expected texts do not depend on default names.
    commitEdit([&] {
        Archive::editObject(LAYER_ARRAY_ID, first).as<Layer>()->name = QStringLiteral("Front");
        Archive::editObject(LAYER_ARRAY_ID, second).as<Layer>()->name = QStringLiteral("Back");
    });
    const QString title = QStringLiteral("Move To Layer");
    const auto target = targetOf(2, fixture(0));
    struct Row
    {
        const char *name;
        std::function<void()> setup;
        std::string entries;
    };
    // "(on)" marks the layer shared by everything selected. With nothing selected no layer is
    // marked, although the target itself lies on the first one, and a selection across two layers
    // marks neither. Selected groups count too: group B alone marks "Back".
    const std::vector<Row> rows = {
        {"nothing selected", [] { selectFixtures({}); }, "Front, Back, Move To New Layer"},
        {"all on the first layer",
         [&] {
             selectFixtures({fixture(0), fixture(1), rootFixture()});
         },
         "Front(on), Back, Move To New Layer"},
        {"on two layers",
         [&] {
             selectFixtures({fixture(0), fixture(3)});
         },
         "Front, Back, Move To New Layer"},
        {"only a group selected", [&] { selectGroups({smallProject().groupB}); }, "Front, Back(on), Move To New Layer"},
        {"both groups selected",
         [&] {
             selectGroups({smallProject().groupA, smallProject().groupB});
         },
         "Front, Back, Move To New Layer"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.setup();
        EXPECT_EQ(submenuOf(target, title), row.entries);
    }

    QSignalSpy chosen(&manager(), &ActionManager::setLayerOfSelectedFixturesTriggered);
    // Entry 2 is "Move To New Layer" and entry 1 the second layer. Going through them in this
    // order makes the new layer the first signal in the spy.
    for (int index : {2, 1}) {
        runMenu(target, [&](QMenu &menu) {
            for (QAction *action : menu.actions())
                if (action->menu() && action->text() == title) {
                    EXPECT_EQ(action->menu()->actions().at(index)->statusTip().toStdString(),
                              index == 2 ? "Move fixture to new layer" : "Move fixture to layer");
                    action->menu()->actions().at(index)->trigger();
                }
        });
    }
    ASSERT_EQ(chosen.count(), 2);
    // The signal's argument is a signed int, so that -1 can stand for "a new layer" beside the
    // real layer ids.
    EXPECT_EQ(chosen.at(0).at(0).toInt(), -1);
    EXPECT_EQ(chosen.at(1).at(0).toInt(), int(second));
}

TEST_F(ActionManagerTest, CloseContextMenuClosesTheOpenMenu)
{
    ForeignActions foreign;
    // Checked after runMenu(), so the test also fails when no menu was shown and the lambda did
    // not run.
    bool closedBySignal = false;
    runMenu(targetOf(0, 0), [&](QMenu &menu) {
        EXPECT_TRUE(menu.isVisible());
        emit manager().closeContextMenu();
        // Read directly after the emit: the menu has to be hidden by the time the signal call
        // returns, before runMenu() gets to close it.
        closedBySignal = !menu.isVisible();
    });
    EXPECT_TRUE(closedBySignal);
}

TEST_F(ActionManagerTest, MissingObjectsGiveMenusWithoutTheirEntries)
{
    ForeignActions foreign;
    manager().rebuildGroupActions();
    const quint32 loose = addUngroupedFixture();
    selectFixtures({loose});
    // "Configure" appears in the root node's menu but not in an ordinary fixture's, so finding it
    // tells how the manager classified the target.
    const auto hasRootEntries = [this](quint32 fixtureId) {
        const std::string text = menuOf(targetOf(2, fixtureId));
        return text.find("Configure") != std::string::npos;
    };
    // A fixture removed before the menu was built, and an id that never was one.
    EXPECT_FALSE(hasRootEntries(2199));
    EXPECT_FALSE(hasRootEntries(Archive::INVALID_OBJECT));
    // The root node's template removed by a peer: shown as an ordinary fixture.
    ASSERT_TRUE(hasRootEntries(rootFixture()));
    // The fixture itself stays in the archive; only the template it refers to is gone, so the
    // manager can no longer tell that it is a root node.
    commitEdit([&] {
        Archive::removeObject(FIXTURE_TEMPLATE_ARRAY_ID,
                              Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, smallProject().rootTemplate));
    });
    EXPECT_FALSE(hasRootEntries(rootFixture()));
    // Without the usage tracker, "Add To Group" is disabled.
    EXPECT_EQ(submenuOf(targetOf(2, loose), QStringLiteral("Add To Group")), "Group 1, Group 2");
    // The check before this showed that `loose` may be added to a group. The selection stays the
    // same, so the disabled submenu comes from the removed tracker alone.
    commitEdit([] { Archive::removeObject(USAGE_TRACKER_ARRAY_ID, Archive::getObject(fixtureUsageTrackerRef)); });
    EXPECT_EQ(submenuOf(targetOf(2, loose), QStringLiteral("Add To Group")), "(off) ");
}

TEST_F(ActionManagerTest, ManyMenusLeaveNothingBehind)
{
    ForeignActions foreign;
    manager().rebuildGroupActions();
    const quint32 loose = addUngroupedFixture();
    selectFixtures({loose});
    // Counts the QMenu objects among all widgets of the application, hidden ones included, so a
    // menu that was closed but not deleted is found.
    const auto menuWidgets = [] {
        int count = 0;
        for (QWidget *widget : QApplication::allWidgets())
            count += qobject_cast<QMenu *>(widget) != nullptr;
        return count;
    };
    const int before = menuWidgets();
    const int managerChildren = manager().children().size();
    // Even rounds use a grouped fixture and odd rounds the loose one, with a group menu after
    // each: 100 menus in all.
    for (int round = 0; round < 50; ++round) {
        runMenu(targetOf(2, round % 2 ? loose : fixture(0)), [&](QMenu &menu) {
            // The two submenus and their action groups.
            EXPECT_EQ(menu.findChildren<QMenu *>().size(), 2);
            EXPECT_EQ(menu.findChildren<QActionGroup *>().size(), 2);
        });
        runMenu(targetOf(3, smallProject().groupA), [](QMenu &) {});
    }
    // Menus released by deleteLater() may still be waiting here, as plain event processing can
    // leave deferred deletions pending. Delivering them now keeps them out of the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(menuWidgets(), before);
    EXPECT_EQ(int(manager().children().size()), managerChildren);
    // The group actions are shared by successive menus and must survive them, tied neither to a
    // deleted menu nor to its action group.
    for (quint32 group : {smallProject().groupA, smallProject().groupB}) {
        QAction *action = manager().groupAction(group);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->actionGroup(), nullptr);
        EXPECT_TRUE(action->associatedWidgets().isEmpty());
    }
}

TEST_F(ActionManagerTest, ARequestFromInsideARunningMenuReplacesIt)
{
    ForeignActions foreign;
    QPointer<QMenu> outer;
    QPointer<QMenu> inner;
    bool outerAliveDuringInner = false;
    // Runs inside the canvas menu's event loop. The timer it starts in turn fires inside the loop
    // of the second menu, so the two execContextMenu() calls are nested.
    QTimer::singleShot(0, [&] {
        outer = manager().currentMenu();
        ASSERT_TRUE(outer);
        // A right click on a fixture arrives while the canvas menu runs.
        QTimer::singleShot(0, [&] {
            inner = manager().currentMenu();
            // The first menu must be hidden but not yet deleted, because its execContextMenu()
            // call is still on the stack below this one.
            outerAliveDuringInner = !outer.isNull() && !outer->isVisible();
            EXPECT_EQ(manager().contextMenuTarget().arrayId, FIXTURE_ARRAY_ID);
            inner->close();
        });
        // Blocks until the inner timer closes the second menu. Afterwards there is no current
        // menu: the canvas menu does not come back.
        manager().execContextMenu(targetOf(2, fixture(0)), QPoint(50, 50));
        EXPECT_EQ(manager().currentMenu(), nullptr);
    });
    manager().execContextMenu(targetOf(0, 0), QPoint(100, 100));
    EXPECT_TRUE(outerAliveDuringInner);
    EXPECT_NE(inner.data(), outer.data());
    // The second menu is already destroyed here, while the first one goes away only when the
    // deferred deletions are delivered below.
    EXPECT_TRUE(inner.isNull());
    EXPECT_EQ(manager().currentMenu(), nullptr);
    EXPECT_TRUE(manager().contextMenuTarget().isReset());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(outer.isNull());
}

} // namespace
