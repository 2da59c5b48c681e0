// The main window of the unit's program with a project open on the screens of the unit's display:
// the whole work area fits them, nothing of it lies beyond the screen's edge, also after the
// operator went through the settings screen's pages; on 1920x1080 the canvas's tool bar shows all
// of its buttons, none in its "»" menu.
#include "management_app_local/tests/E2eWindowSupport.h"

#include "engine_record/ToolSet.h"
#include "testing/Grabs.h"
#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/menu/MenuWidget.h"
#include "widgets/settings/FixturePacksWidget.h"
#include "widgets/settings/SettingsWidget.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QSize>
#include <QStackedWidget>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace e2e_window;

// The widgets of the tree that ask for more than the size, with their minimum, each under its
// parent, so that a failure names the widget that widens the window.
void tooLarge(const QWidget *widget, const QSize &size, const std::string &indent, std::string *text)
{
    for (const QWidget *inner : widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (inner->isWindow()) {
            continue;
        }
        const QSize minimum = inner->minimumSizeHint().expandedTo(inner->minimumSize());
        if (minimum.width() > size.width() || minimum.height() > size.height()) {
            *text += indent + inner->metaObject()->className() + " \"" + inner->objectName().toStdString() + "\" " +
                std::to_string(minimum.width()) + "x" + std::to_string(minimum.height()) +
                (inner->isVisibleTo(&window()) ? "" : " hidden") + "\n";
            tooLarge(inner, size, indent + "  ", text);
        }
    }
}

// The part of the widget that shows on a screen of that size with the window at its top left: the
// widget's part within both the window and the screen.
QRect shownPart(const QWidget *widget, const QSize &screen)
{
    return QRect(widget->mapTo(&window(), QPoint(0, 0)), widget->size())
        .intersected(window().rect())
        .intersected(QRect(QPoint(0, 0), screen));
}

// The window at each screen size of the unit's display: its minimum fits the screen, and at that
// size the side column and each group of the pipeline strip show whole within it.
void expectFitsTheScreens()
{
    for (const QSize &screen : {QSize(1920, 1080), QSize(2560, 1440)}) {
        const std::string name = std::to_string(screen.width()) + "x" + std::to_string(screen.height());
        SCOPED_TRACE(name);
        const QSize minimum = window().minimumSizeHint().expandedTo(window().layout()->minimumSize());
        std::string wide;
        tooLarge(&window(), screen, "", &wide);
        EXPECT_TRUE(minimum.width() <= screen.width() && minimum.height() <= screen.height())
            << "minimum " << minimum.width() << "x" << minimum.height() << "\n"
            << wide;

        // The window as large as the screen, or as its minimum where that is larger.
        window().setWindowState(Qt::WindowNoState);
        window().resize(screen);
        const QSize size = screen.expandedTo(window().minimumSize());
        EXPECT_TRUE(pumpUntil([&] { return window().size() == size; }, 10000))
            << window().width() << "x" << window().height();
        auto *side = child<QStackedWidget>(QStringLiteral("sideColumn"));
        ASSERT_NE(side, nullptr);
        std::string hidden;
        if (!side->isVisible() || shownPart(side, screen).width() < side->width() || side->width() <= 0) {
            hidden += "sideColumn ";
        }
        const QList<QWidget *> groups = window().findChildren<QWidget *>(QStringLiteral("pipelineGroup"));
        EXPECT_FALSE(groups.isEmpty());
        for (const QWidget *group : groups) {
            if (!group->isVisible() || shownPart(group, screen).size() != group->size()) {
                const auto *title = group->findChild<QLabel *>(QStringLiteral("groupTitle"));
                hidden += "pipelineGroup:" + (title ? title->text().toStdString() : std::string()) + " ";
            }
        }
        if (!hidden.empty()) {
            ADD_FAILURE() << "not shown whole: " << hidden
                          << Grabs::keep(Grabs::image(window().grab()),
                                         QStringLiteral("E2eWindowFit-%1").arg(QString::fromStdString(name)))
                                 .toStdString();
        }
    }
    window().resize(1920, 1080);
}

// The tool bar's actions that show no button of their own (those in its "»" menu), by text.
std::string actionsOutOfView(const QToolBar *bar)
{
    std::string hidden;
    for (QAction *action : bar->actions()) {
        if (action->isSeparator() || !action->isVisible()) {
            continue;
        }
        const QWidget *button = bar->widgetForAction(action);
        if (!button || !button->isVisible() || !bar->rect().contains(button->geometry())) {
            hidden += "\"" + action->text().toStdString() + "\" ";
        }
    }
    return hidden;
}

// On the unit's 1920x1080 screen the canvas's tool bar shows every one of its buttons, the zoom
// buttons at its end among them, none in the "»" menu; the same with the side column hidden
// and shown again.
void expectTheCanvasToolBarFits()
{
    window().setWindowState(Qt::WindowNoState);
    window().resize(1920, 1080);
    ASSERT_TRUE(pumpUntil([] { return window().size() == QSize(1920, 1080); }, 10000))
        << window().width() << "x" << window().height();
    auto *bar = child<QToolBar>(QStringLiteral("canvasToolBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return bar->isVisible(); }, 10000)) << "the canvas tool bar";
    const auto *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    std::string missing;
    // The tool bar lays its buttons out from the event loop.
    pumpUntil([&] { return actionsOutOfView(bar).empty(); }, 2000);
    missing = actionsOutOfView(bar);
    // Kept beside the output as "<case>-NN-canvas-tool-bar.png".
    grabStep(QStringLiteral("canvas-tool-bar"));
    if (!missing.empty() || (extension && extension->isVisible())) {
        std::string row;
        for (const char *name : {"mainTabBar", "canvasToolBar", "rightToolBar", "sideColumn"}) {
            if (const QWidget *widget = child<QWidget>(QString::fromLatin1(name))) {
                row += std::string(name) + " " + std::to_string(widget->width()) + " (hint " +
                    std::to_string(widget->sizeHint().width()) + ") ";
            }
        }
        ADD_FAILURE()
            << "in the \u00bb menu: " << missing << "\n"
            << row
            << Grabs::keep(Grabs::image(window().grab()), QStringLiteral("E2eWindowFit-canvas-tool-bar")).toStdString();
    }
}

TEST(E2eWindowFit, TheCanvasToolBarFitsTheScreenWhole)
{
    launched();
    createProject(QStringLiteral("Fit Tool Bar"));
    // The start page again whatever happens: the next case begins there.
    struct Closing
    {
        ~Closing()
        {
            if (app().currentProject()) {
                closeProject();
            }
        }
    } closing;
    {
        SCOPED_TRACE("a new project");
        expectTheCanvasToolBarFits();
    }
    // With an undo entry (the undo button then names it) and a fixture chosen (its panels in the
    // side column).
    chooseFromLibrary(FixTemplateKey(0x02, 0x01, 0x0CA1));
    canvasClick(QPointF(200, 200));
    ASSERT_TRUE(pumpUntil([] { return fixtureIds().size() == 1; })) << fixtureIds().size();
    leaveTask();
    const CanvasFixture *item = app().engine().toolSet->canvasScene->canvasFixture(qint32(fixtureIds().back()));
    ASSERT_NE(item, nullptr);
    canvasClick(item->sceneBoundingRect().center());
    {
        SCOPED_TRACE("a fixture placed and chosen");
        expectTheCanvasToolBarFits();
    }
}

TEST(E2eWindowFit, TheWorkAreaWithAProjectFitsTheScreen)
{
    launched();
    createProject(QStringLiteral("Fit"));
    expectFitsTheScreens();
    closeProject();
}

// The settings screen's button column on the pack manager page holds the page's six buttons
// alone, one below the other from the top, each whole, as soon as the page shows; once the
// operator has been there, the window with a project open still fits the screen.
TEST(E2eWindowFit, AfterThePackManagerTheWorkAreaStillFitsTheScreen)
{
    launched();
    onPackManager([](FixturePacksWidget &page) {
        const SettingsWidget *screen = window().settingsPage();
        const MenuToolBar *column = screen->menu()->toolBar();
        QStringList shown;
        QRect above;
        std::string misplaced;
        for (const QToolButton *button : column->findChildren<QToolButton *>()) {
            if (!button->isVisibleTo(column)) {
                continue;
            }
            shown << button->text();
            // Below the one before, within the column and as wide as its text wants.
            if (button->y() < above.bottom() + 1 || !column->rect().contains(button->geometry()) ||
                button->width() < button->sizeHint().width()) {
                misplaced += button->text().toStdString() + " ";
            }
            above = button->geometry();
        }
        QStringList expected;
        for (const QAction *action : page.actions()) {
            expected << action->text();
        }
        // Kept beside the output as "<case>-01-pack-manager-column.png".
        grabStep(QStringLiteral("pack-manager-column"), screen->menu());
        EXPECT_EQ(shown.join(QStringLiteral(", ")).toStdString(), expected.join(QStringLiteral(", ")).toStdString());
        EXPECT_EQ(misplaced, "") << "buttons out of their places";
    });
    ASSERT_FALSE(HasFatalFailure());
    createProject(QStringLiteral("Fit After Packs"));
    expectFitsTheScreens();
    closeProject();
}

} // namespace
