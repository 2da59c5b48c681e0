/*
 * Checks the application's confirmations, firmware questions and action connections without
 * widgets on screen. A test scripts the answer on the headless interface, calls a handler or
 * triggers an action, and then compares the recorded boxes and the hook names collected in
 * app().calls. Both records build up over a test, so they are cleared wherever a count or an exact
 * list has to belong to one step. Scripted answers come in two forms: a button index for message
 * boxes with their own buttons, and a standard button value for plain questions.
 */
#include "main/tests/AppTesting.h"

#include "main/ActionHandlers.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/tools/FixtureTopologyCorrectionsTool.h"
#include "appengine/tools/RootNodeConfigurationCorrections.h"
#include "engine_record/ToolSet.h"
#include "property_models/PanelOperations.h"
#include "vortan_widgets/FeedbackAction.h"
#include "zentavo_objects/Panel.h"

#include <QAction>
#include <QMessageBox>

namespace {

using namespace app_testing;

// Adds two helpers to the project fixture: one turns a box's buttons into a comparable text, the
// other fills the panel array with known template keys.
class ActionHandlersTest : public AppProjectTest
{
protected:
    // Joins the buttons in their order, as in "Close, <Cancel>". A standard Cancel button appears
    // as a marker instead of its text, so a self-made button labelled Cancel would not match.
    static std::string buttonsText(const UserInterface::MessageBoxRequest &request)
    {
        std::string text;
        for (const auto &button : request.buttons)
            text += (text.empty() ? "" : ", ") +
                (button.standardButton == QMessageBox::Cancel ? std::string("<Cancel>") : button.text.toStdString());
        return text;
    }
    // Panels 0 and 1 of the panel template, 2 of the root-node template, 3 of an unknown type.
    void addPanels()
    {
        // The last argument is the place in the array, and the tests use the same number as the
        // panel's bit in a Bitvector.
        addObject(PANEL_ARRAY_ID, std::make_unique<Panel>(NodeAddress(0x0A00010000), PanelKey), 0);
        addObject(PANEL_ARRAY_ID, std::make_unique<Panel>(NodeAddress(0x0A00020000), PanelKey), 1);
        addObject(PANEL_ARRAY_ID, std::make_unique<Panel>(NodeAddress(0x0A00030000), RootKey), 2);
    }
};

TEST_F(ActionHandlersTest, TheCloseConfirmation)
{
    // The number is the index of the scripted button: 1 is Cancel and gives false, 0 is Close and
    // gives true.
    for (const auto &[button, confirmed] : std::vector<std::pair<int, bool>>{{1, false}, {0, true}}) {
        // Without this the second round would find two boxes and fail the count.
        headless().clear();
        headless().scriptBoxButton(button);
        EXPECT_EQ(app().confirmCloseProject(), confirmed);
        ASSERT_EQ(headless().messageBoxes().size(), 1u);
        const auto &box = headless().messageBoxes()[0];
        EXPECT_EQ(box.title, QStringLiteral("Close Project"));
        EXPECT_EQ(box.text, QStringLiteral("Are you sure you want to close the project?"));
        EXPECT_EQ(box.informativeText, QStringLiteral("This action will stop outputting video."));
        EXPECT_EQ(buttonsText(box), "Close, <Cancel>");
        EXPECT_EQ(box.buttons[0].role, int(QMessageBox::AcceptRole));
    }
}

TEST_F(ActionHandlersTest, TheStorageConfirmations)
{
    struct Row
    {
        const char *title;
        QAction *action;
        std::function<bool()> handler;
        // The name the hook leaves in app().calls when it is reached.
        const char *hook;
    };
    const std::vector<Row> rows = {
        {"Format Internal Storage", ManagementApp::formatInternalStorageAction,
         [] { return app().confirmFormatInternalStorage(); }, "formatInternalStorage"},
        {"Restore Factory Settings", ManagementApp::restoreFactorySettingsAction,
         [] { return app().confirmRestoreFactorySettings(); }, "restoreFactorySettings"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.title);
        // Declined: nothing done.
        headless().clear();
        app().calls.clear();
        headless().scriptBoxButton(1);
        // Calls the handler directly, so that its return value can be checked; the confirmed case
        // below goes through the action instead.
        EXPECT_FALSE(row.handler());
        EXPECT_TRUE(app().calls.isEmpty());
        ASSERT_EQ(headless().messageBoxes().size(), 1u);
        const auto &box = headless().messageBoxes()[0];
        EXPECT_EQ(box.title, QString::fromLatin1(row.title));
        // The question is the action's own tool tip, so a changed tool tip changes the box as
        // well.
        EXPECT_EQ(box.text, row.action->toolTip());
        EXPECT_EQ(box.informativeText, QStringLiteral("Are you sure?"));
        EXPECT_EQ(buttonsText(box), "Ok, <Cancel>");
        EXPECT_TRUE(box.icon.isNull());

        // Confirmed through the action: the hook's answer.
        headless().clear();
        headless().scriptBoxButton(0);
        row.action->trigger();
        // Compares the whole list, so a hook that ran twice would fail. The list was emptied
        // before the declined round, which added nothing to it.
        EXPECT_EQ(app().calls, QStringList{QString::fromLatin1(row.hook)});
    }
    // No answer is scripted for this call, so the headless interface picks index 0, which
    // confirms.
    EXPECT_TRUE(app().confirmFormatInternalStorage()) << "the default box answer is the first button";
}

TEST_F(ActionHandlersTest, FirmwareReloadAsksByKindAndNeedsALibrary)
{
    addPanels();
    struct Row
    {
        const char *name;
        Bitvector panels;
        const char *title;
        const char *kindName;
    };
    // Panels 0 and 1 share a template and give the plural "panels"; panel 2 alone gives the
    // singular "root node"; 0 and 2 together are of two kinds, so the title names none and the
    // text says "devices".
    const std::vector<Row> rows = {
        // The kind's name in the plural form for the number of devices chosen.
        {"panels", bits(2048, {0, 1}), "Reload Panel Firmware", "panels"},
        {"a root node", bits(2048, {2}), "Reload Root Node Firmware", "root node"},
        {"two kinds", bits(2048, {0, 2}), "Reload Firmware", "devices"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Cancelled: no hook call, no second box.
        headless().clear();
        app().calls.clear();
        // Plain questions are answered with a standard button value and recorded in boxes(), not
        // in messageBoxes().
        headless().scriptAnswer(QMessageBox::Cancel);
        EXPECT_FALSE(app().reloadFirmware(row.panels));
        ASSERT_EQ(headless().boxes().size(), 1u);
        EXPECT_EQ(headless().boxes()[0].title, QString::fromLatin1(row.title));
        EXPECT_EQ(headless().boxes()[0].text,
                  QStringLiteral("This will cause the affected devices to stop displaying video. Are you sure?"));

        // Confirmed with an empty fixture library: refused after the question, no hook call.
        headless().clear();
        headless().scriptAnswer(QMessageBox::Yes);
        EXPECT_FALSE(app().reloadFirmware(row.panels));
        // The calls were last cleared before the cancelled attempt, so this covers both attempts.
        EXPECT_TRUE(app().calls.isEmpty());
        // The first box is the question, the second the refusal.
        ASSERT_EQ(headless().boxes().size(), 2u);
        EXPECT_EQ(headless().boxes()[1].title, QStringLiteral("Firmware Reload Failed"));
        // The kind's name replaces %1, so the first row reads "for the selected panels because".
        EXPECT_EQ(headless().boxes()[1].text.toStdString(),
                  QStringLiteral("There is no firmware available for the selected %1 because the fixture library is "
                                 "empty.\n\nPlease import the appropriate fixture pack(s) before attempting to reload "
                                 "firmware.")
                      .arg(QString::fromLatin1(row.kindName))
                      .toStdString());
    }
}

// The property models reach the application's panel requests through the operations it installs.
TEST_F(ActionHandlersTest, ThePanelOperationsAreTheApplications)
{
    addPanels();
    // Nothing is installed by the test itself: it uses the operations that are current while the
    // application runs.
    PanelOperations &operations = PanelOperations::current();
    app().calls.clear();
    operations.resetPanels({0x0A00010000, 0x0A00020000});
    operations.sendRootNodeConfiguration({0x0A00030000}, QByteArray(1024, '\xff'));
    // The numbers are sizes, not ids: two addresses give "resetPanels 2", and one address with
    // 1024 bytes gives "sendRootNodeConfiguration 1 1024".
    EXPECT_EQ(app().calls,
              (QStringList{QStringLiteral("resetPanels 2"), QStringLiteral("sendRootNodeConfiguration 1 1024")}));
    headless().clear();
    headless().scriptAnswer(QMessageBox::Cancel);
    EXPECT_FALSE(operations.reloadFirmware(bits(2048, {0, 1})));
    ASSERT_EQ(headless().boxes().size(), 1u) << "the application's own question";
    EXPECT_EQ(headless().boxes()[0].title, QStringLiteral("Reload Panel Firmware"));
}

TEST_F(ActionHandlersTest, PanelsWithoutFirmwareAreDroppedAndNamed)
{
    addPanels();
    constexpr FixTemplateKey SorelKey{7, 255, 812};
    constexpr FixTemplateKey UnknownKey{9, 9, 0x1A2};
    addObject(PANEL_ARRAY_ID, std::make_unique<Panel>(NodeAddress(0x0A00040000), SorelKey), 3);
    addObject(PANEL_ARRAY_ID, std::make_unique<Panel>(NodeAddress(0x0A00050000), UnknownKey), 4);
    FixtureTemplate panelTemplate;
    panelTemplate.name = QStringLiteral("Panel A");
    FixtureTemplate rootTemplate;
    rootTemplate.name = QStringLiteral("Root");
    FixtureTemplate sorelTemplate;
    sorelTemplate.name = QStringLiteral("Sorel");
    FirmwareLookups lookups;
    // Returns pointers to the templates above, so they have to outlive the lookups. UnknownKey
    // matches none and gets null.
    lookups.findTemplate = [&](const FixTemplateKey &key) -> const FixtureTemplate * {
        if (key == PanelKey)
            return &panelTemplate;
        if (key == RootKey)
            return &rootTemplate;
        return key == SorelKey ? &sorelTemplate : nullptr;
    };
    lookups.inLoadedPack = [](const FixTemplateKey &key) { return key == RootKey; };

    // 9 has no panel; 0 and 1 have a template in no loaded pack; 2 is in a pack; 3 is the maker's
    // distribution box; 4's template is unknown.
    Bitvector panels = bits(2048, {0, 1, 2, 3, 4, 9});
    // Changes the bits in place and returns one name for each panel dropped for lack of firmware.
    // Panels 0 and 1 share a template, so its name appears twice; bit 9 is dropped without a name,
    // as there is no panel to name.
    const QStringList missing = dropPanelsWithoutFirmware(panels, lookups);
    EXPECT_EQ(missing, (QStringList{QStringLiteral("Panel A"), QStringLiteral("Panel A")}));
    // Panel 3 stays although its template is in no loaded pack, and panel 4 stays although its
    // template is unknown.
    EXPECT_EQ(idsText(panels), "2,3,4");
}

} // namespace

namespace {

using namespace app_testing;

// Adds nothing to the project fixture; it gives the tests of the hooks a suite name of their own.
class ApplicationHooksTest : public AppProjectTest
{ };

TEST_F(ApplicationHooksTest, ConfigureRootNodesReachesTheRefreshHook)
{
    auto &store = app().engine().toolSet->topologyCorrectionsTool->rootNodeConfigurationCorrections();
    // Root node 5 expects one template and finds another in the same place, which gives the
    // correction something to do.
    store.setExpectedSubFixture(5, 1, PanelKey);
    store.setDiscoveredSubFixture(5, 1, RootKey);
    store.setRootNodeDiscovered(5);
    // Brings the action up to date with the store before the trigger, since a disabled QAction
    // emits nothing when triggered.
    store.updateActions();
    RootNodeConfigurationCorrections::configureRootNodesAction()->trigger();
    // Looks for the one entry, so other calls recorded on the way do not matter.
    EXPECT_TRUE(app().calls.contains(QStringLiteral("refreshPanels 5"))) << app().calls.join(", ").toStdString();
    // Takes the made-up mismatch and its notifications away again, so that nothing of them reaches
    // a later test.
    store.clear();
    NotificationController::clearAll();
}

TEST_F(ApplicationHooksTest, TheActionManagersMirelActionsReachTheSlots)
{
    // Enabled twice on purpose: if the second call connected the actions again, one trigger would
    // record the hook twice and the exact comparison would fail.
    app().enableProjectActions();
    app().enableProjectActions();
    // Scripted before the trigger, because the answer has to be ready when the commit asks for it.
    headless().scriptAnswer(QMessageBox::Ok);
    ActionManager::instance()->action(ActionManager::CommitMirelAdjustments)->trigger();
    EXPECT_EQ(app().calls, QStringList{QStringLiteral("finaliseMirelAdjustments 1")}) << "connected once";
    app().calls.clear();
    ActionManager::instance()->action(ActionManager::CopyMirelSettings)->trigger();
    EXPECT_EQ(app().calls, QStringList{QStringLiteral("getMirelParameterData")});
    // Undoes the enabling, as the ActionManager is a shared instance.
    app().disableProjectActions();
}

} // namespace
