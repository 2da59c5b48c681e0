// The main window's work area with a project open, over the simulated unit, driven as an operator
// drives it: the side column of property panels beside the canvas follows what the operator
// chooses (nothing, a stage of the pipeline strip, a fixture on the canvas) and gives its width to
// the canvas while the properties are hidden. A grab of the window at each probe point.
#include "management_app_local/tests/E2eWindowSupport.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "engine_record/ToolSet.h"
#include "main_work_area/MainWidget.h"
#include "property_widgets/CanvasPropertiesWidget.h"
#include "property_widgets/PropertyEditorsWidget.h"
#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasView.h"
#include "widgets/language/LanguagePicker.h"
#include "widgets/style/ZentavoStyle.h"

#include "vortan_widgets/Popover.h"
#include "vortan_widgets/PopoverWidgetAction.h"

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace e2e_window;

QRect placeInWindow(const QWidget *widget)
{
    return QRect(widget->mapTo(&window(), QPoint(0, 0)), widget->size());
}

std::string rectText(const QRect &rect)
{
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) + "x" +
        std::to_string(rect.height());
}

PropertyEditorsWidget *editorColumn()
{
    return child<PropertyEditorsWidget>(QStringLiteral("PropertyEditorsWidget"));
}

// The panels the column shows, top to bottom, as their class names, so that one failure shows
// them all.
std::string shownPanels()
{
    std::vector<std::pair<int, std::string>> shown;
    for (PropertyId id = 0; id < 64; ++id) {
        const QWidget *panel = editorColumn()->editor(id);
        if (panel && panel->isVisible()) {
            shown.emplace_back(placeInWindow(panel).y(), panel->metaObject()->className());
        }
    }
    std::sort(shown.begin(), shown.end());
    std::string names;
    for (const auto &[top, name] : shown) {
        names += (names.empty() ? "" : " ") + name;
    }
    return names;
}

// The share of the grab's pixels in the rectangle that have the colour.
double shareOfColour(const QImage &grab, const QRect &area, const QColor &colour)
{
    const QRect inside = area.intersected(grab.rect());
    int matching = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            matching += grab.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
        }
    }
    return inside.isEmpty() ? 0 : double(matching) / (double(inside.width()) * inside.height());
}

// The column shows its property panels at the window's right edge, the canvas view reaches from
// the left edge up to it, and each panel shown stands whole inside the column, its title bar drawn
// in the highlight on the grab.
void expectColumnBesideTheCanvas(const QImage &grab)
{
    auto *side = child<QStackedWidget>(QStringLiteral("sideColumn"));
    auto *view = child<CanvasView>(QStringLiteral("CanvasView"));
    ASSERT_TRUE(side && view);
    ASSERT_TRUE(side->isVisible());
    EXPECT_EQ(side->currentWidget(), editorColumn());
    const QRect column = placeInWindow(side);
    const QRect canvas = placeInWindow(view);
    EXPECT_TRUE(column.right() == window().width() - 1 && column.width() > 0 && canvas.left() == 0 &&
                canvas.right() < column.left())
        << "column " << rectText(column) << ", canvas " << rectText(canvas);
    for (PropertyId id = 0; id < 64; ++id) {
        const QWidget *panel = editorColumn()->editor(id);
        if (panel && panel->isVisible()) {
            const QRect area = placeInWindow(panel);
            EXPECT_TRUE(column.contains(area)) << panel->metaObject()->className() << " at " << rectText(area);
            const auto *titleBar = panel->findChild<QWidget *>(QStringLiteral("titleBar"));
            ASSERT_NE(titleBar, nullptr) << panel->metaObject()->className();
            EXPECT_GT(shareOfColour(grab, placeInWindow(titleBar), ZentavoStyle::colours().highlight), 0.5)
                << panel->metaObject()->className();
        }
    }
}

// A fixture of the library placed on the canvas, the task left, and the fixture chosen by a click
// on it; *fixture is its id.
void placeAndChooseFixture(quint32 *fixture)
{
    chooseFromLibrary(FixTemplateKey(0x02, 0x01, 0x0CA1));
    canvasClick(QPointF(200, 200));
    ASSERT_TRUE(pumpUntil([] { return fixtureIds().size() == 1; })) << fixtureIds().size();
    leaveTask();
    *fixture = fixtureIds().back();
    const CanvasFixture *item = app().engine().toolSet->canvasScene->canvasFixture(qint32(*fixture));
    ASSERT_NE(item, nullptr);
    const auto chosen = [&] {
        return ZentavoSelectionManager::instance()->isSelected(ZentavoSelectionManager::Fixtures, *fixture);
    };
    // A click the canvas did not take (one that met the project's auto-save, for one) is given again.
    for (int click = 0; click < 5 && !chosen(); ++click) {
        canvasClick(item->sceneBoundingRect().center());
        pumpUntil(chosen, 5000);
    }
    ASSERT_TRUE(chosen()) << "the fixture was not chosen";
}

// With a project open and nothing chosen the column stands empty beside the canvas, and the
// canvas's own panel opens from the "Properties" button; a click on a stage of the pipeline strip
// puts that stage's panel into the column and a click on the strip's empty part takes it out;
// a fixture chosen on the canvas shows the fixture and override panels; Hide Properties gives the
// column's width to the canvas and Ctrl+I brings the column back as it was.
TEST(E2eWindowWorkArea, TheSideColumnFollowsWhatIsChosenBesideTheCanvas)
{
    launched();
    createProject(QStringLiteral("Work area"));
    auto *main = window().findChild<MainWidget *>();
    ASSERT_NE(main, nullptr);
    auto *side = child<QStackedWidget>(QStringLiteral("sideColumn"));
    ASSERT_NE(side, nullptr);
    ASSERT_NE(editorColumn(), nullptr);

    // Nothing chosen: no panel in the column; the canvas panel opens from its button.
    const QImage idle = grabStep(QStringLiteral("nothing-chosen"));
    expectColumnBesideTheCanvas(idle);
    EXPECT_EQ(shownPanels(), "");
    EXPECT_GT(shareOfColour(idle, placeInWindow(side), ZentavoStyle::colours().window), 0.99) << "the empty column";
    auto *canvasPanel = qobject_cast<CanvasPropertiesWidget *>(main->canvasPropertiesAction()->popoverWidget());
    ASSERT_NE(canvasPanel, nullptr);
    clickAction(main->canvasPropertiesAction());
    EXPECT_TRUE(pumpUntil([&] { return canvasPanel->isVisible(); })) << "the canvas panel did not open";
    grabStep(QStringLiteral("canvas-panel"));
    Popover::closeAll();
    EXPECT_TRUE(pumpUntil([&] { return !canvasPanel->isVisible(); }));
    EXPECT_EQ(shownPanels(), "");

    // A stage of the strip chosen, then none.
    auto *scalerTile = child<QWidget>(QStringLiteral("scalerTile"));
    ASSERT_TRUE(scalerTile && scalerTile->isVisible());
    QTest::mouseClick(scalerTile, Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([] { return shownPanels() == "ScalerPropertiesWidget"; })) << shownPanels();
    expectColumnBesideTheCanvas(grabStep(QStringLiteral("stage-chosen")));
    auto *strip = child<QWidget>(QStringLiteral("PipelineWidget"));
    ASSERT_NE(strip, nullptr);
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(pumpUntil([] { return shownPanels().empty(); })) << shownPanels();

    // A fixture placed, then chosen by a click on the canvas.
    quint32 fixture = 0;
    placeAndChooseFixture(&fixture);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(pumpUntil([] { return shownPanels() == "FixturePropertiesWidget OverridePropertiesWidget"; }))
        << shownPanels();
    const QRect columnShown = placeInWindow(side);
    expectColumnBesideTheCanvas(grabStep(QStringLiteral("fixture-chosen")));

    // Hidden through its button: the canvas takes the whole width, the panels go.
    clickAction(main->propertiesAction());
    ASSERT_TRUE(pumpUntil([&] { return !side->isVisible(); }));
    auto *view = child<CanvasView>(QStringLiteral("CanvasView"));
    ASSERT_TRUE(pumpUntil([&] { return placeInWindow(view).width() == window().width(); }))
        << rectText(placeInWindow(view));
    EXPECT_EQ(placeInWindow(view).left(), 0);
    EXPECT_EQ(main->propertiesAction()->text().toStdString(), "Show Properties");
    const QImage hidden = grabStep(QStringLiteral("properties-hidden"));
    EXPECT_LT(shareOfColour(hidden, columnShown, ZentavoStyle::colours().highlight), 0.001) << "the panels still show";

    // Back with Ctrl+I, as it was.
    QTest::keyClick(view->viewport(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return side->isVisible(); })) << "Ctrl+I did not show the column";
    EXPECT_EQ(main->propertiesAction()->text().toStdString(), "Hide Properties");
    EXPECT_TRUE(pumpUntil([&] { return placeInWindow(side).width() == columnShown.width(); }))
        << rectText(placeInWindow(side));
    EXPECT_EQ(shownPanels(), "FixturePropertiesWidget OverridePropertiesWidget");
    expectColumnBesideTheCanvas(grabStep(QStringLiteral("properties-shown")));
    closeProject();
}

// The work area's language picker, chosen as the operator chooses with the keys: the picker's
// current entry moved to the language's.
void chooseLanguage(const QString &code)
{
    auto *picker = window().findChild<MainWidget *>()->findChild<LanguagePicker *>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->isVisible()) << "the status bar's picker";
    const int row = picker->findData(code);
    ASSERT_GE(row, 0) << code.toStdString();
    for (int step = 0; step < picker->count() && picker->currentIndex() != row; ++step) {
        QTest::keyClick(picker, picker->currentIndex() < row ? Qt::Key_Down : Qt::Key_Up);
    }
    ASSERT_TRUE(pumpUntil(
        [&] { return ZentavoPreferences::instance()->value(ZentavoPreferences::Language).toString() == code; }, 10000))
        << "the language " << code.toStdString() << " chosen";
    // The language change reaches every widget through posted events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCoreApplication::processEvents();
}

// A fixture chosen on the canvas, then the language switched to 中文 and back to English with the
// status bar's picker: the layers button still names the current layer ("Layer 1", not the
// button's own "Layers"), and the side column still shows the chosen fixture's panels, without
// a new choice.
TEST(E2eWindowWorkArea, ALanguageSwitchedAndBackKeepsTheLayerButtonAndTheSideColumn)
{
    launched();
    createProject(QStringLiteral("Languages"));
    // English and the start page again whatever happens: the next cases read English texts and
    // begin there.
    struct English
    {
        ~English()
        {
            ZentavoPreferences::instance()->setValue(ZentavoPreferences::Language, QStringLiteral("en-GB"));
            if (app().currentProject()) {
                closeProject();
            }
        }
    } english;
    quint32 fixture = 0;
    placeAndChooseFixture(&fixture);
    ASSERT_FALSE(HasFatalFailure());
    const std::string chosen = "FixturePropertiesWidget OverridePropertiesWidget";
    ASSERT_TRUE(pumpUntil([&] { return shownPanels() == chosen; })) << shownPanels();
    ASSERT_NE(MainWidget::layersAction, nullptr);
    EXPECT_EQ(MainWidget::layersAction->text().toStdString(), "Layer 1");
    grabStep(QStringLiteral("english"));

    chooseLanguage(QStringLiteral("zh-CN"));
    ASSERT_FALSE(HasFatalFailure());
    grabStep(QStringLiteral("chinese"));
    EXPECT_EQ(MainWidget::layersAction->text().toStdString(), "Layer 1") << "in Chinese";
    chooseLanguage(QStringLiteral("en-GB"));
    ASSERT_FALSE(HasFatalFailure());
    grabStep(QStringLiteral("english-again"));
    EXPECT_EQ(MainWidget::layersAction->text().toStdString(), "Layer 1");
    EXPECT_EQ(MainWidget::layersAction->toolTip().toStdString(), "Layer 1");
    EXPECT_TRUE(ZentavoSelectionManager::instance()->isSelected(ZentavoSelectionManager::Fixtures, fixture));
    EXPECT_EQ(shownPanels(), chosen);
    expectColumnBesideTheCanvas(grabStep(QStringLiteral("side-column")));
}

} // namespace
