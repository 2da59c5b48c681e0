// The actions of the program's window as the operator meets them: every action that the start
// page and the work area show in their menus, tool bars and buttons does something when it is
// chosen, every popover action has its panel, every menu offers entries and every button reaches
// a handler, the walk meets the controls that each part must show (by name), and no key of the
// window is claimed by two shortcuts at once (Qt then fires neither). Delete, Undo and Redo are
// then given by their keys, as the operator gives them.
#include "management_app_local/tests/E2eWindowSupport.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/actions/ContextMenuActions.h"
#include "appengine/editing/UndoStack.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "engine_record/ToolSet.h"
#include "main/ManagementApp.h"
#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasView.h"

#include "vortan_widgets/ActionCheckBox.h"
#include "vortan_widgets/PopoverWidgetAction.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMutex>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace e2e_window;

// The connections of an object's signals as Qt lists them (QObject::dumpObjectInfo, which writes
// them through the message handler): for each signal, one line per receiver.
class SignalReceivers
{
public:
    explicit SignalReceivers(const QObject *object)
    {
        {
            QMutexLocker lock(&s_mutex);
            s_lines = &m_lines;
            s_previous = qInstallMessageHandler(&capture);
        }
        // The listing comes as debug messages, which logging rules may have switched off.
        QLoggingCategory *messages = QLoggingCategory::defaultCategory();
        const bool debugShown = messages->isDebugEnabled();
        messages->setEnabled(QtDebugMsg, true);
        object->dumpObjectInfo();
        messages->setEnabled(QtDebugMsg, debugShown);
        QMutexLocker lock(&s_mutex);
        qInstallMessageHandler(s_previous);
        s_lines = nullptr;
        parse();
    }

    // Whether the listing was read at all (a message filter could hide it).
    bool read() const { return m_read; }

    // The receivers of the signal (its signature, "triggered(bool)") that are not Qt's own
    // bookkeeping: a menu, menu bar, tool button or action group that shows the action connects
    // a private slot of its own ("_q_...") to it, which does nothing the action stands for.
    int handlers(const char *signal) const
    {
        int count = 0;
        const auto found = m_receivers.find(QString::fromLatin1(signal));
        if (found == m_receivers.end())
            return 0;
        for (const QString &receiver : found->second) {
            const QString slot = receiver.section(QLatin1Char(' '), -1);
            if (!slot.startsWith(QStringLiteral("_q_")))
                ++count;
        }
        return count;
    }

private:
    static void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        QMutexLocker lock(&s_mutex);
        // Other threads keep logging meanwhile: only the main thread's listing is taken.
        if (s_lines && QThread::currentThread() == qApp->thread())
            s_lines->append(text);
        else if (s_previous)
            s_previous(type, context, text);
    }

    void parse()
    {
        QString signal;
        bool out = false;
        for (const QString &line : m_lines) {
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith(QStringLiteral("OBJECT ")))
                m_read = true;
            if (trimmed == QStringLiteral("SIGNALS OUT")) {
                out = true;
            } else if (trimmed == QStringLiteral("SIGNALS IN")) {
                out = false;
            } else if (out && trimmed.startsWith(QStringLiteral("signal: "))) {
                signal = trimmed.mid(8);
                m_receivers[signal];
            } else if (out && !signal.isEmpty()) {
                m_receivers[signal].append(trimmed);
            }
        }
    }

    static QMutex s_mutex;
    static QStringList *s_lines;
    static QtMessageHandler s_previous;
    QStringList m_lines;
    std::map<QString, QStringList> m_receivers;
    bool m_read = false;
};

QMutex SignalReceivers::s_mutex;
QStringList *SignalReceivers::s_lines = nullptr;
QtMessageHandler SignalReceivers::s_previous = nullptr;

// An action as a failure names it: its object name or text, and where it shows.
std::string nameOf(const QAction *action, const QStringList &places)
{
    QString name = action->objectName();
    if (name.isEmpty())
        name = QStringLiteral("\"%1\"").arg(action->text().remove(QLatin1Char('&')));
    return QStringLiteral("%1 (%2, in %3)")
        .arg(name, QString::fromLatin1(action->metaObject()->className()), places.join(QStringLiteral(", ")))
        .toStdString();
}

QString placeOf(const QWidget *widget)
{
    QStringList path;
    for (const QWidget *up = widget; up; up = up->parentWidget()) {
        if (!up->objectName().isEmpty()) {
            path.prepend(up->objectName());
            if (path.size() == 2)
                break;
        }
    }
    return path.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : path.join(QLatin1Char('/'));
}

// A button that Qt makes inside its own widgets.
bool isQtsOwn(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) &&
        (widget->objectName().startsWith(QStringLiteral("qt_")) ||
         qobject_cast<const QTabBar *>(widget->parentWidget()));
}

// Every action reachable from the widget: those of each widget of its tree (the menus and tool
// bars, the buttons that show an action, the pages that list theirs), of each menu an action
// opens, of each action's group, and of the panels that a popover action opens; with the places
// that show each.
class ReachableActions
{
public:
    void walk(QWidget *root) { visitTree(root); }
    // The actions that the widget itself lists, without its tree.
    void addListed(QWidget *widget)
    {
        for (QAction *action : widget->actions())
            add(action, placeOf(widget));
    }
    // An action that a menu built on demand lists.
    void addFromMenu(QAction *action, const QString &menu) { add(action, menu); }
    const std::map<QAction *, QStringList> &actions() const { return m_actions; }
    // The widgets of the trees walked, the popover panels among them.
    const std::set<QWidget *> &widgets() const { return m_widgets; }
    // Whether the walk met an action or a widget of that object name.
    bool met(const QString &name) const
    {
        const auto named = [&](const QObject *object) { return object->objectName() == name; };
        return std::any_of(m_actions.begin(), m_actions.end(), [&](const auto &entry) { return named(entry.first); }) ||
            std::any_of(m_widgets.begin(), m_widgets.end(), named);
    }

private:
    void visitTree(QWidget *root)
    {
        if (!root || !m_widgets.insert(root).second)
            return;
        visitWidget(root);
        for (QWidget *widget : root->findChildren<QWidget *>())
            if (m_widgets.insert(widget).second)
                visitWidget(widget);
    }
    void visitWidget(QWidget *widget)
    {
        // Qt's own buttons (a tool bar's extension, a tab bar's scroll arrows) work through Qt's
        // private slots and fill their menus as they open.
        if (isQtsOwn(widget))
            return;
        for (QAction *action : widget->actions())
            add(action, placeOf(widget));
        if (auto *button = qobject_cast<QToolButton *>(widget)) {
            if (button->defaultAction())
                add(button->defaultAction(), placeOf(widget));
            if (button->menu())
                visitTree(button->menu());
        }
    }
    void add(QAction *action, const QString &place)
    {
        if (!action)
            return;
        const bool known = m_actions.count(action) > 0;
        QStringList &places = m_actions[action];
        if (!places.contains(place))
            places.append(place);
        if (known)
            return;
        if (action->menu())
            visitTree(action->menu());
        if (QActionGroup *group = action->actionGroup()) {
            for (QAction *member : group->actions())
                add(member, place);
        }
        if (auto *popover = qobject_cast<PopoverWidgetAction *>(action))
            visitTree(popover->popoverWidget());
    }

    std::map<QAction *, QStringList> m_actions;
    std::set<QWidget *> m_widgets;
};

// The actions that the operator can never choose, by design: the unit's Reboot action, which the
// start page and the Project menu list, stays hidden and unconnected (the unit reboots from the
// switch-off page and from remote requests).
bool neverChosen(const QAction *action)
{
    return action == LocalManagementApp::rebootAction() && !action->isVisible();
}

// The part of the window that the operator meets now: the start page, or the work area with a
// project open; with the window's own actions.
ReachableActions shownPart()
{
    ReachableActions reachable;
    QWidget *base = window().basePage();
    EXPECT_NE(base, nullptr);
    reachable.walk(base);
    reachable.addListed(&window());
    // The canvas's context menus, built when they open, list these.
    if (window().mainPage() && base == window().mainPage()->widget()) {
        for (int id = ActionManager::CommitMirelAdjustments; id <= ActionManager::Disassociate; ++id)
            reachable.addFromMenu(ActionManager::instance()->action(id), QStringLiteral("canvas context menu"));
        for (int entry = 0; entry < ContextMenuActions::EntryCount; ++entry)
            reachable.addFromMenu(ContextMenuActions::action(ContextMenuActions::Entry(entry)),
                                  QStringLiteral("canvas context menu"));
    }
    return reachable;
}

// Whether choosing the action reaches a handler: a receiver of its triggered or toggled signal,
// or of the triggered signal of its group or of a menu that lists it (menus and groups that hand
// the chosen entry on).
bool reachesAHandler(QAction *action)
{
    const SignalReceivers own(action);
    EXPECT_TRUE(own.read()) << "Qt's listing of the connections did not come";
    if (own.handlers("triggered(bool)") + own.handlers("toggled(bool)") > 0)
        return true;
    if (QActionGroup *group = action->actionGroup()) {
        if (SignalReceivers(group).handlers("triggered(QAction*)") > 0)
            return true;
    }
    for (QWidget *widget : action->associatedWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(widget)) {
            if (SignalReceivers(menu).handlers("triggered(QAction*)") > 0)
                return true;
        }
    }
    return false;
}

// Whether a receiver of one of the object's signals (their signatures) does something.
bool handled(const QObject *object, std::initializer_list<const char *> signalNames)
{
    const SignalReceivers receivers(object);
    EXPECT_TRUE(receivers.read()) << "Qt's listing of the connections did not come";
    return std::any_of(signalNames.begin(), signalNames.end(),
                       [&](const char *signal) { return receivers.handlers(signal) > 0; });
}

// Whether a menu offers something when it opens: entries, or a receiver that fills it then.
bool offersSomething(const QMenu *menu)
{
    const QList<QAction *> entries = menu->actions();
    return std::any_of(entries.begin(), entries.end(), [](const QAction *entry) { return !entry->isSeparator(); }) ||
        handled(menu, {"aboutToShow()"});
}

// The controls of the window that open nothing when chosen, one line each: a popover action
// without its panel (its button stays disabled), a menu entry or tool button whose menu offers
// nothing, and a button that shows no action, opens no menu and reaches no handler of its clicks.
std::vector<std::string> controlsThatOpenNothing(const ReachableActions &reachable)
{
    std::vector<std::string> nothing;
    for (const auto &[action, places] : reachable.actions()) {
        if (action->isSeparator() || neverChosen(action))
            continue;
        if (auto *popover = qobject_cast<PopoverWidgetAction *>(action)) {
            if (!popover->popoverWidget() || !popover->isEnabled())
                nothing.push_back(nameOf(action, places) + ": a popover action without its panel");
        } else if (action->menu() && !offersSomething(action->menu())) {
            nothing.push_back(nameOf(action, places) + ": its menu offers nothing");
        }
    }
    for (QWidget *widget : reachable.widgets()) {
        auto *button = qobject_cast<QAbstractButton *>(widget);
        // A button hidden on purpose (one the unit's platform does not offer) is not met.
        if (!button || isQtsOwn(button) ||
            (button->isHidden() && button->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            continue;
        auto *toolButton = qobject_cast<QToolButton *>(button);
        // The action it shows is audited as an action.
        const auto *actionBox = dynamic_cast<ActionCheckBox *>(button);
        if ((toolButton && toolButton->defaultAction()) || (actionBox && actionBox->action()))
            continue;
        if (toolButton && toolButton->menu()) {
            if (!offersSomething(toolButton->menu()))
                nothing.push_back(placeOf(button).toStdString() + ": its menu offers nothing");
            continue;
        }
        const auto *group = button->group();
        if (handled(button, {"clicked(bool)", "pressed()", "released()", "toggled(bool)", "stateChanged(int)"}) ||
            (group &&
             handled(group,
                     {"buttonClicked(QAbstractButton*)", "buttonToggled(QAbstractButton*,bool)", "idClicked(int)",
                      "idToggled(int,bool)", "buttonClicked(int)"})))
            continue;
        nothing.push_back(
            QStringLiteral("%1 (%2 \"%3\")")
                .arg(placeOf(button), QString::fromLatin1(button->metaObject()->className()), button->text())
                .toStdString() +
            ": reaches no handler");
    }
    return nothing;
}

// The controls of the list that the walk did not meet.
std::vector<std::string> controlsNotMet(const ReachableActions &reachable, const std::vector<const char *> &names)
{
    std::vector<std::string> missing;
    for (const char *name : names) {
        if (!reachable.met(QString::fromLatin1(name)))
            missing.emplace_back(name);
    }
    return missing;
}

// The controls that the walk must meet on the start page and in the idle work area, by their
// object names: a walk that misses a part of the window (a panel its button does not open, a menu
// gone) misses some of them.
const std::vector<const char *> startPageControls = {
    "newAction",   "openAction",  "deleteAction", "exportAction",   "importAction", "settingsAction", "logAction",
    "projectList", "searchField", "sortControl",  "languagePicker", "nameEdit",     "createButton",   "cancelButton",
};
const std::vector<const char *> workAreaControls = {
    "projectMenu",
    "editMenu",
    "viewMenu",
    "toolsMenu",
    "canvasToolBar",
    "rightToolBar",
    "onlineToolBar",
    "presetsToolBar",
    "logToolBar",
    "mainTabBar",
    "CanvasView",
    "navigatorButton",
    "displayModeButton",
    "propertiesButton",
    "PipelineWidget",
    "PresetDirectoryWidget",
    "canvasPropertiesAction",
    "CanvasPropertiesWidget",
    "layersAction",
    "LayersWidget",
    "layersList",
    "addLayerButton",
    "removeLayerButton",
};

// The actions of the window that can be chosen (enabled, or disabled for now) and reach no
// handler, one line each.
std::vector<std::string> unconnectedActions()
{
    const ReachableActions reachable = shownPart();
    std::vector<std::string> unconnected;
    for (const auto &[action, places] : reachable.actions()) {
        if (action->isSeparator() || action->menu() || qobject_cast<QWidgetAction *>(action) || neverChosen(action))
            continue;
        if (!reachesAHandler(action))
            unconnected.push_back(nameOf(action, places));
    }
    return unconnected;
}

// Whether a shortcut of the widget's window in that context would fire now, as Qt decides it
// (the widget shown, or a menu that a shown widget opens).
bool shownNow(const QWidget *widget, int depth = 0)
{
    if (depth > 8)
        return false;
    if (auto *menu = qobject_cast<const QMenu *>(widget)) {
        for (const QWidget *opener : menu->menuAction()->associatedWidgets())
            if (shownNow(opener, depth + 1))
                return true;
        return false;
    }
    return widget->isVisible() && widget->window() == &window();
}

// The keys that two shortcuts of the window claim at once in its present state, one line each:
// the actions and shortcuts of the window that can fire (enabled, or disabled for now) in the
// window or the whole application, and a key given twice to one action.
std::vector<std::string> contestedKeys()
{
    const ReachableActions reachable = shownPart();
    std::map<QString, QStringList> claims;
    for (const auto &[action, places] : reachable.actions()) {
        // A hidden action's shortcuts do not fire.
        if (action->isSeparator() || !action->isVisible() || action->shortcuts().isEmpty())
            continue;
        const Qt::ShortcutContext context = action->shortcutContext();
        bool live = context == Qt::ApplicationShortcut;
        if (context == Qt::WindowShortcut) {
            for (const QWidget *widget : action->associatedWidgets())
                live = live || shownNow(widget);
        }
        if (!live)
            continue;
        for (const QKeySequence &key : action->shortcuts())
            claims[key.toString()].append(QString::fromStdString(nameOf(action, places)));
    }
    for (const QShortcut *shortcut : window().findChildren<QShortcut *>()) {
        const Qt::ShortcutContext context = shortcut->context();
        const QWidget *owner = shortcut->parentWidget();
        if ((context == Qt::WindowShortcut && owner && shownNow(owner)) || context == Qt::ApplicationShortcut)
            claims[shortcut->key().toString()].append(QStringLiteral("QShortcut in %1").arg(placeOf(owner)));
    }
    std::vector<std::string> contested;
    for (const auto &[key, claimants] : claims) {
        if (!key.isEmpty() && claimants.size() > 1)
            contested.push_back(key.toStdString() + ": " + claimants.join(QStringLiteral(" and ")).toStdString());
    }
    return contested;
}

std::string lines(const std::vector<std::string> &items)
{
    std::string text;
    for (const std::string &item : items)
        text += "\n  " + item;
    return text;
}

// The entries of the canvas's context menus whose action no owner has registered: the menus
// leave them out.
std::vector<std::string> entriesLeftOut()
{
    std::vector<std::string> missing;
    for (int entry = 0; entry < ContextMenuActions::ConfigureRootNode; ++entry) {
        if (!ContextMenuActions::action(ContextMenuActions::Entry(entry)))
            missing.push_back(ContextMenuActions::entryText(ContextMenuActions::Entry(entry)).toStdString());
    }
    return missing;
}

// The audit's own measure: an action that menus, a menu bar, a tool bar, a tool button and a group
// show reaches no handler until something connects to it, to its triggered or its toggled signal,
// or to the triggered signal of its group or of its menu.
TEST(E2eWindowActions, OnlyAConnectionOfItsOwnMakesAnActionReachAHandler)
{
    const auto shown = [](const std::function<void(QAction &, QMenu &, QActionGroup &)> &connect) {
        QWidget owner;
        QAction action(&owner);
        action.setCheckable(true);
        QMenu menu;
        menu.addAction(&action);
        QMenuBar bar;
        bar.addAction(&action);
        QToolBar toolBar;
        toolBar.addAction(&action);
        QToolButton button;
        button.setDefaultAction(&action);
        QActionGroup group(nullptr);
        group.addAction(&action);
        connect(action, menu, group);
        return reachesAHandler(&action);
    };
    QObject receiver;
    EXPECT_FALSE(shown([](QAction &, QMenu &, QActionGroup &) {}));
    EXPECT_TRUE(shown([&](QAction &action, QMenu &, QActionGroup &) {
        QObject::connect(&action, &QAction::triggered, &receiver, [] {});
    }));
    EXPECT_TRUE(shown([&](QAction &action, QMenu &, QActionGroup &) {
        QObject::connect(&action, &QAction::toggled, &receiver, [] {});
    }));
    EXPECT_TRUE(shown(
        [&](QAction &, QMenu &menu, QActionGroup &) { QObject::connect(&menu, &QMenu::triggered, &receiver, [] {}); }));
    EXPECT_TRUE(shown([&](QAction &, QMenu &, QActionGroup &group) {
        QObject::connect(&group, &QActionGroup::triggered, &receiver, [] {});
    }));
}

// The audit's measure of controls that open nothing: a popover action without its panel, a menu
// without entries (unless something fills it as it opens) and a button that shows no action and
// reaches no handler; a button hidden on purpose is not met.
TEST(E2eWindowActions, APopoverWithoutItsPanelAnEmptyMenuAndAnUnconnectedButtonOpenNothing)
{
    QWidget root;
    root.setObjectName(QStringLiteral("root"));
    QToolBar toolBar(&root);
    PopoverWidgetAction popover(&root);
    popover.setObjectName(QStringLiteral("popover"));
    toolBar.addAction(&popover);
    QMenu menu(QStringLiteral("Menu"), &root);
    toolBar.addAction(menu.menuAction());
    QPushButton button(QStringLiteral("Go"), &root);
    button.setObjectName(QStringLiteral("goButton"));
    QPushButton hidden(QStringLiteral("Hidden"), &root);
    hidden.hide();
    const auto audit = [&] {
        ReachableActions reachable;
        reachable.walk(&root);
        std::vector<std::string> lines = controlsThatOpenNothing(reachable);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    EXPECT_EQ(audit(),
              (std::vector<std::string>{
                  "\"Menu\" (QAction, in root): its menu offers nothing",
                  "popover (PopoverWidgetAction, in root): a popover action without its panel",
                  "root/goButton (QPushButton \"Go\"): reaches no handler",
              }));
    QWidget panel;
    popover.setPopoverWidget(&panel);
    QObject receiver;
    QObject::connect(&menu, &QMenu::aboutToShow, &receiver, [] {});
    QObject::connect(&button, &QPushButton::clicked, &receiver, [] {});
    EXPECT_EQ(audit(), std::vector<std::string>());
    ReachableActions reachable;
    reachable.walk(&root);
    EXPECT_EQ(controlsNotMet(reachable, {"popover", "goButton", "elsewhere"}), std::vector<std::string>{"elsewhere"});
}

// Every action of the start page and of the work area (its menus, tool bars, task pages and the
// panels its buttons open) reaches a handler when it is chosen, every control opens or does
// something, the walk meets the controls each part must show, and no key of the window is claimed
// twice: on the start page and in the idle work area.
TEST(E2eWindowActions, EveryActionOfTheWindowReachesAHandlerAndNoKeyIsClaimedTwice)
{
    launched();
    ASSERT_FALSE(HasFatalFailure());
    const ReachableActions startPage = shownPart();
    EXPECT_EQ(controlsNotMet(startPage, startPageControls), std::vector<std::string>())
        << "not met on the start page:" << lines(controlsNotMet(startPage, startPageControls));
    EXPECT_EQ(controlsThatOpenNothing(startPage), std::vector<std::string>())
        << "opening nothing on the start page:" << lines(controlsThatOpenNothing(startPage));
    EXPECT_EQ(unconnectedActions(), std::vector<std::string>())
        << "unconnected on the start page:" << lines(unconnectedActions());
    EXPECT_EQ(contestedKeys(), std::vector<std::string>())
        << "claimed twice on the start page:" << lines(contestedKeys());
    createProject(QStringLiteral("Actions"));
    ASSERT_FALSE(HasFatalFailure());
    const ReachableActions workArea = shownPart();
    EXPECT_EQ(controlsNotMet(workArea, workAreaControls), std::vector<std::string>())
        << "not met in the work area:" << lines(controlsNotMet(workArea, workAreaControls));
    EXPECT_EQ(controlsThatOpenNothing(workArea), std::vector<std::string>())
        << "opening nothing in the work area:" << lines(controlsThatOpenNothing(workArea));
    EXPECT_EQ(unconnectedActions(), std::vector<std::string>())
        << "unconnected in the work area:" << lines(unconnectedActions());
    EXPECT_EQ(contestedKeys(), std::vector<std::string>())
        << "claimed twice in the work area:" << lines(contestedKeys());
    EXPECT_EQ(entriesLeftOut(), std::vector<std::string>())
        << "left out of the canvas's context menus:" << lines(entriesLeftOut());
    // The canvas view holds "Snap Active Area", so that Ctrl+Shift+A reaches it there.
    auto *view = child<CanvasView>(QStringLiteral("CanvasView"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(CanvasActiveArea::snapAction() && view->actions().contains(CanvasActiveArea::snapAction()));
    closeProject();
}

// Two fixtures placed, all chosen with Ctrl+A and deleted with Del: Ctrl+Z brings them back and
// Ctrl+Shift+Z (and the platform's Redo key) deletes them again; Backspace, Edit > Delete and the
// Delete of a fixture's context menu delete as Del does.
TEST(E2eWindowActions, DeleteUndoAndRedoByTheirKeys)
{
    launched();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(wallKeys().empty()) << "no wall card type";
    createProject(QStringLiteral("Delete keys"));
    ASSERT_FALSE(HasFatalFailure());
    placeFixtures(wallKeys().front(), {QPointF(200, 200), QPointF(600, 200)});
    ASSERT_FALSE(HasFatalFailure());
    auto *view = child<CanvasView>(QStringLiteral("CanvasView"));
    ASSERT_NE(view, nullptr);
    const auto keys = [&](const QKeySequence &sequence) { QTest::keySequence(view->viewport(), sequence); };
    const auto fixtures = [](size_t count) { return pumpUntil([&] { return fixtureIds().size() == count; }, 10000); };
    const auto chooseAll = [&] {
        keys(QKeySequence::SelectAll);
        return pumpUntil([] { return ManagementApp::deleteAction->isEnabled(); }, 10000);
    };

    ASSERT_TRUE(chooseAll()) << "Ctrl+A chose nothing to delete";
    keys(QKeySequence(Qt::Key_Delete));
    EXPECT_TRUE(fixtures(0)) << "Del left " << fixtureIds().size();
    EXPECT_EQ(UndoStack::undoAction->text().toStdString(), "Undo Delete Fixtures");
    grabStep(QStringLiteral("deleted"));
    keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_TRUE(fixtures(2)) << "Ctrl+Z gave back " << fixtureIds().size();
    EXPECT_TRUE(UndoStack::redoAction->isEnabled());
    keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_TRUE(fixtures(0)) << "Ctrl+Shift+Z left " << fixtureIds().size();
    keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_TRUE(fixtures(2));
    keys(QKeySequence(QKeySequence::Redo));
    EXPECT_TRUE(fixtures(0)) << "the Redo key " << QKeySequence(QKeySequence::Redo).toString().toStdString() << " left "
                             << fixtureIds().size();
    keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_TRUE(fixtures(2));
    grabStep(QStringLiteral("undone"));

    ASSERT_TRUE(chooseAll());
    keys(QKeySequence(Qt::Key_Backspace));
    EXPECT_TRUE(fixtures(0)) << "Backspace left " << fixtureIds().size();
    keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_TRUE(fixtures(2));

    ASSERT_TRUE(chooseAll());
    chooseFromMenu(child<QMenu>(QStringLiteral("editMenu")), ManagementApp::deleteAction);
    EXPECT_TRUE(fixtures(0)) << "Edit > Delete left " << fixtureIds().size();
    keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    ASSERT_TRUE(fixtures(2));

    // The fixture's context menu: a right click on the chosen fixture, Delete in the menu.
    ASSERT_TRUE(chooseAll());
    const quint32 clicked = fixtureIds().front();
    const CanvasFixture *item = app().engine().toolSet->canvasScene->canvasFixture(qint32(clicked));
    ASSERT_NE(item, nullptr);
    const QPoint point = view->mapFromScene(item->sceneBoundingRect().center());
    QStringList listed;
    QTimer::singleShot(0, view, [&] {
        QMenu *menu = nullptr;
        if (!pumpUntil([&] { return (menu = ActionManager::instance()->currentMenu()) && menu->isVisible(); }, 10000)) {
            ADD_FAILURE() << "the fixture's context menu did not open";
            return;
        }
        for (const QAction *entry : menu->actions())
            listed << entry->text();
        const QRect place = menu->actionGeometry(ManagementApp::deleteAction);
        if (!place.isValid()) {
            menu->close();
            return;
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, place.center());
    });
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, point, view->viewport()->mapToGlobal(point));
    QApplication::sendEvent(view->viewport(), &rightClick);
    for (const char *entry : {"Select String", "Select Fixtures With Same Type", "Delete"})
        EXPECT_TRUE(listed.contains(QLatin1String(entry))) << entry << " not in " << listed.join(", ").toStdString();
    EXPECT_TRUE(pumpUntil([&] {
        const std::vector<quint32> ids = fixtureIds();
        return std::find(ids.begin(), ids.end(), clicked) == ids.end();
    })) << "the context menu's Delete left the fixture";
    closeProject();
}

} // namespace
