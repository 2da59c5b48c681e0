// What the unit's program shows on its window, page by page, as corvane-app wires it: each page
// fills the window; the start page offers the project actions, Settings, Log (with "Save Log...")
// and Shutdown, and the language picker with both languages; the work area's Project and Tools
// menus and the Online tab's tool bar hold the application's and the window's actions, and the
// Mirel tool bar's buttons have their pictures. "Reboot" is in the start page's actions and the
// Project menu too, hidden as the application makes it.
#include "management_app_local/tests/E2eWindowSupport.h"

#include "appengine/editing/UndoStack.h"
#include "main/ManagementApp.h"
#include "main_work_area/WorkAreaActions.h"
#include "widgets/blank_slate/BlankSlateWidget.h"
#include "widgets/canvas/MirelModeTool.h"
#include "widgets/language/LanguagePicker.h"
#include "widgets/menu/MenuWidget.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace e2e_window;

// The texts of the visible actions, "|" for a separator, so that one failure shows them all.
std::string shownEntries(const QList<QAction *> &actions)
{
    std::string text;
    for (const QAction *action : actions) {
        if (!action->isVisible())
            continue;
        text += (text.empty() ? "" : ", ") + (action->isSeparator() ? std::string("|") : action->text().toStdString());
    }
    return text;
}

// The actions of the page that show as buttons of the start page's menu.
std::string shownButtons(const QWidget *page)
{
    std::string text;
    for (const QAction *action : page->actions()) {
        if (buttonOf(action))
            text += (text.empty() ? "" : ", ") + action->text().toStdString();
    }
    return text;
}

// The page, when it is the window's current page, fills it.
void expectFillsTheWindow(const QWidget *page, const char *name)
{
    ASSERT_NE(page, nullptr) << name;
    EXPECT_TRUE(page->isVisible()) << name;
    EXPECT_EQ(page->mapTo(&window(), QPoint(0, 0)), QPoint(0, 0)) << name;
    EXPECT_EQ(page->size(), window().size()) << name << ": " << page->width() << "x" << page->height();
}

TEST(E2eWindowScreen, EachPageFillsTheWindowAndOffersTheWindowsActions)
{
    launched();
    BlankSlateWidget *start = window().startPage();
    expectFillsTheWindow(start, "start page");
    auto *mainPage = start->findChild<QWidget *>(QStringLiteral("mainPage"));
    ASSERT_NE(mainPage, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return buttonOf(MainWindow::settingsAction) != nullptr; }));
    EXPECT_EQ(shownButtons(mainPage),
              "New..., Open, Import Projects..., Export Project..., Delete Projects, Settings, Log, Shutdown");
    QAction *reboot = WorkAreaActions::action(WorkAreaActions::Reboot);
    ASSERT_NE(reboot, nullptr);
    EXPECT_TRUE(mainPage->actions().contains(reboot));
    EXPECT_FALSE(reboot->isVisible()) << "the application makes Reboot hidden";

    // The language picker in the status bar, with a flag for each language.
    auto *languages = start->findChild<LanguagePicker *>(QStringLiteral("languagePicker"));
    ASSERT_NE(languages, nullptr);
    EXPECT_TRUE(languages->isVisible());
    ASSERT_EQ(languages->count(), 2);
    EXPECT_EQ(languages->itemData(0).toString(), QStringLiteral("en-GB"));
    EXPECT_EQ(languages->itemData(1).toString(), QStringLiteral("zh-CN"));

    // The log page carries "Save Log...".
    clickAction(start->findChild<QAction *>(QStringLiteral("logAction")));
    EXPECT_TRUE(pumpUntil([] { return buttonOf(ManagementApp::saveLogAction) != nullptr; }))
        << "the log page shows no Save Log button";
    EXPECT_EQ(ManagementApp::saveLogAction->text(), QStringLiteral("Save Log..."));
    auto *menu = start->findChild<MenuWidget *>();
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu->backButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return mainPage->isVisible(); })) << "Back did not return to the start page's actions";

    // With a project open: the work area fills the window and its menus and the Online tab's tool
    // bar list the application's and the window's actions; Undo and Redo show as buttons.
    createProject(QStringLiteral("Screen"));
    expectFillsTheWindow(window().mainPage()->widget(), "work area");
    EXPECT_EQ(shownEntries(child<QMenu>(QStringLiteral("projectMenu"))->actions()),
              "Save As..., Save A Copy..., |, Close, |, Shutdown");
    EXPECT_TRUE(child<QMenu>(QStringLiteral("projectMenu"))->actions().contains(reboot));
    EXPECT_EQ(shownEntries(child<QMenu>(QStringLiteral("toolsMenu"))->actions()),
              "Settings, Mirel, Spectrel, |, Export Device Layout, Export Discovered Devices, Export Canvas Image");
    EXPECT_TRUE(
        child<QToolBar>(QStringLiteral("onlineToolBar"))->actions().contains(MainWindow::fixtureFirmwareAction));
    EXPECT_NE(buttonOf(UndoStack::undoAction), nullptr);
    EXPECT_NE(buttonOf(UndoStack::redoAction), nullptr);
    // The Mirel tool bar's selection and colour buttons show pictures, not their texts cut to the
    // buttons' width.
    for (const QAction *action :
         {MirelModeTool::allSeamsAction, MirelModeTool::horizontalSeamsAction, MirelModeTool::verticalSeamsAction,
          MirelModeTool::allEdgeSeamsAction, MirelModeTool::horizontalEdgeSeamsAction,
          MirelModeTool::verticalEdgeSeamsAction, MirelModeTool::modulesAction, MirelModeTool::panelsAction,
          MirelModeTool::whiteAction, MirelModeTool::redAction, MirelModeTool::greenAction, MirelModeTool::blueAction,
          MirelModeTool::cyanAction, MirelModeTool::magentaAction, MirelModeTool::yellowAction}) {
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    }
    grabStep(QStringLiteral("work-area"));
    closeProject();
}

} // namespace
