// The "Add Fixtures" / "Draw Array" panel over the real interface state machine and array tool
// model: its title, shape bar and pages follow the machine's add-fixture and array states, its
// buttons and check box are the model's actions and property 16, and the platform's rotation
// support decides whether the shape tool bar shows.
#include "property_widgets/FixturePainterWidget.h"

#include "widgets/array_tools/ArrayToolCircleWidget.h"
#include "widgets/array_tools/ArrayToolGridWidget.h"
#include "widgets/array_tools/ArrayToolRadialWidget.h"
#include "widgets/array_tools/ArrayToolSingleFixtureWidget.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/ArrayToolPropertyModel.h"
#include "platform_definitions/DunloPlatformDefinition.h"
#include "vortan_widgets/ShrinkWrappedStackedWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace fixture_painter_widget_test {

// Every test gets a fresh machine, model and panel, with the panel already on screen, and then
// drives them by posting events to the machine.
class FixturePainterWidgetTest : public ::testing::Test
{
protected:
    FixturePainterWidgetTest()
    {
        // Handles what the machine has queued since it was constructed, so that the model and the
        // panel are built on a settled machine.
        machine.processPendingEvents();
        // The model is not given the machine, only the state and the event of each shape. The
        // event constants are plain numbers, hence the casts to QEvent::Type.
        ArrayShapeStates shapes;
        shapes.grid = machine.gridArrayState();
        shapes.circle = machine.circleArrayState();
        shapes.radial = machine.radialArrayState();
        shapes.gridEvent = QEvent::Type(StateMachine::gridArrayShapeEvent);
        shapes.circleEvent = QEvent::Type(StateMachine::circleArrayShapeEvent);
        shapes.radialEvent = QEvent::Type(StateMachine::radialArrayShapeEvent);
        model = std::make_unique<ArrayToolPropertyModel>(shapes);
        panel = std::make_unique<FixturePainterWidget>(model.get(), &machine);
        panel->resize(400, 700);
        panel->show();
        // Visibility checks and mouse clicks need a window that is really shown. EXPECT is used
        // because the ASSERT macros return from the function and cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    // The machine first makes its transition, then the application's event loop delivers what that
    // left behind, such as layout requests. Tests can check pages and visibility as soon as this
    // returns.
    void post(int event)
    {
        machine.post(event);
        machine.processPendingEvents();
        QCoreApplication::processEvents();
    }

    QWidget *page() const { return panel->stack()->currentWidget(); }

    // The order of these members matters: the machine holds a pointer to the undo stack, and the
    // panel holds pointers to the model and the machine. Destruction runs in reverse, so each goes
    // before what it points to.
    UndoStack undoStack{12u};
    StateMachine machine{&undoStack, nullptr};
    std::unique_ptr<ArrayToolPropertyModel> model;
    std::unique_ptr<FixturePainterWidget> panel;
};

TEST_F(FixturePainterWidgetTest, TitleBarAndPagesFollowTheInterfaceStates)
{
    EXPECT_EQ(panel->shownTitle(), QStringLiteral("Add Fixtures"));
    EXPECT_FALSE(panel->shapeBar()->isVisible());
    EXPECT_EQ(page(), panel->singleFixtureWidget());
    EXPECT_FALSE(panel->closeAction()->isVisible());

    // Adding offline fixtures is not yet drawing an array, so the page and the title stay as they
    // were.
    post(StateMachine::addOfflineFixturesEvent);
    EXPECT_EQ(page(), panel->singleFixtureWidget());
    EXPECT_EQ(panel->shownTitle(), QStringLiteral("Add Fixtures"));

    // No shape event is posted here, so the page that appears is the default one.
    post(StateMachine::startDrawArrayEvent);
    EXPECT_EQ(panel->shownTitle(), QStringLiteral("Draw Array"));
    EXPECT_TRUE(panel->isDrawingArray());
    EXPECT_TRUE(panel->shapeBar()->isVisible());
    EXPECT_EQ(page(), panel->gridPage()) << "the grid is the default shape";

    // Circle to radial passes through the single-fixture page.
    post(StateMachine::circleArrayShapeEvent);
    EXPECT_EQ(page(), panel->circlePage());
    // post() returns only when the radial page is already current, so page() would miss the step
    // in between. Recording every currentChanged catches it.
    std::vector<QWidget *> seen;
    QObject::connect(panel->stack(), &QStackedWidget::currentChanged, panel.get(),
                     [&](int index) { seen.push_back(panel->stack()->widget(index)); });
    post(StateMachine::radialArrayShapeEvent);
    EXPECT_EQ(seen, (std::vector<QWidget *>{panel->singleFixtureWidget(), panel->radialPage()}));

    post(StateMachine::finishDrawArrayEvent);
    EXPECT_EQ(page(), panel->singleFixtureWidget());
    EXPECT_EQ(panel->shownTitle(), QStringLiteral("Add Fixtures"));
    EXPECT_FALSE(panel->shapeBar()->isVisible());
    EXPECT_FALSE(panel->isDrawingArray());
}

TEST_F(FixturePainterWidgetTest, ButtonsAreTheModelsActions)
{
    // Commit and Discard stand in the title bar just before Pin.
    const QList<QAction *> bar = panel->toolBar()->actions();
    // indexOf() gives -1 for a missing action, so the check below covers both a missing Pin and
    // one with fewer than two actions before it, and pin - 2 stays a valid index.
    const int pin = bar.indexOf(panel->pinAction());
    ASSERT_GE(pin, 2);
    EXPECT_EQ(bar[pin - 2], model->action(ArrayToolPropertyModel::CommitAction));
    EXPECT_EQ(bar[pin - 1], model->action(ArrayToolPropertyModel::DiscardAction));
    // Comparing whole lists fixes the order and also rules out further actions in the tool bar.
    EXPECT_EQ(panel->shapeToolBar()->actions(),
              (QList<QAction *>{model->action(ArrayToolPropertyModel::GridShapeAction),
                                model->action(ArrayToolPropertyModel::CircleShapeAction),
                                model->action(ArrayToolPropertyModel::RadialShapeAction)}));
    EXPECT_EQ(panel->shapeToolBar()->iconSize(), QSize(32, 32));

    struct Page
    {
        QWidget *page;
        int first, last;
        std::vector<QPoint> places; // (column, row) of each id in order
    };
    // Id 0 stands alone in the top row, ids 1 to 8 fill row 1 and ids 9 to 16 fill row 2. Id 12,
    // for example, is entry 12 of the list, which is column 3 of row 2.
    std::vector<QPoint> gridPlaces{{0, 0}};
    for (int column = 0; column < 8; ++column)
        gridPlaces.emplace_back(column, 1);
    for (int column = 0; column < 8; ++column)
        gridPlaces.emplace_back(column, 2);
    // The topology ids run on from page to page, so each page's list is indexed from its own first
    // id: id 18 on the circle page is entry 1, column 1.
    for (const Page &c :
         {Page{panel->gridPage(), 0, 16, gridPlaces}, Page{panel->circlePage(), 17, 19, {{0, 0}, {1, 0}, {2, 0}}},
          Page{panel->radialPage(), 20, 24, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}}}) {
        SCOPED_TRACE(c.first);
        // Only direct children are searched, so a label deeper inside the page cannot be taken for
        // the heading.
        auto *heading = c.page->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(heading);
        EXPECT_EQ(heading->text(), QStringLiteral("Topology"));
        EXPECT_TRUE(heading->font().bold());
        QGridLayout *grid = c.page->findChild<QGridLayout *>();
        ASSERT_TRUE(grid);
        for (int id = c.first; id <= c.last; ++id) {
            SCOPED_TRACE(id);
            const QPoint place = c.places[size_t(id - c.first)];
            // itemAtPosition() takes the row first, while the points hold the column in x, so y is
            // passed before x. An empty cell gives null, which ends the test at the assertion
            // below instead of crashing.
            QLayoutItem *item = grid->itemAtPosition(place.y(), place.x());
            auto *button = item ? qobject_cast<QToolButton *>(item->widget()) : nullptr;
            ASSERT_TRUE(button);
            EXPECT_EQ(button->defaultAction(), model->findAction(ArrayTopology(id)));
            // Without a focus policy, a click on a topology leaves the keyboard focus where it
            // was.
            EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
            EXPECT_TRUE(button->autoRaise());
        }
    }
    EXPECT_EQ(model->findAction(ArrayTopology(9))->text(), QStringLiteral("LTR TTB Snake Topology"));

    // A click on a topology button triggers its action.
    post(StateMachine::startDrawArrayEvent);
    // Drawing has just started, so the grid page is shown and can be clicked. The snake is id 9,
    // the first button of row 2, which is why the click goes to row 2, column 0.
    QAction *snake = model->findAction(ArrayTopology::LtrTtbSnake);
    QSignalSpy triggered(snake, &QAction::triggered);
    auto *grid = panel->gridPage()->findChild<QGridLayout *>();
    QTest::mouseClick(grid->itemAtPosition(2, 0)->widget(), Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
}

TEST_F(FixturePainterWidgetTest, GroupFixturesWritesProperty16)
{
    // The check box shows only together with the shape bar, so an array must be in progress before
    // it can be clicked.
    post(StateMachine::startDrawArrayEvent);
    QCheckBox *box = panel->groupFixturesCheckBox();
    EXPECT_EQ(box->text(), QStringLiteral("Group Fixtures"));
    EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(4, box->height() / 2));
    EXPECT_TRUE(model->value(ArrayToolPropertyModel::GroupFixtures).toBool());
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(4, box->height() / 2));
    EXPECT_FALSE(model->value(ArrayToolPropertyModel::GroupFixtures).toBool());
    // A partial state writes false.
    model->setValue(ArrayToolPropertyModel::GroupFixtures, true);
    box->setTristate(true);
    // The property was set to true just before, so the false read below can only come from the
    // partial state.
    box->setCheckState(Qt::PartiallyChecked);
    EXPECT_FALSE(model->value(ArrayToolPropertyModel::GroupFixtures).toBool());
}

TEST_F(FixturePainterWidgetTest, TheShapeToolBarNeedsRotationByAnyAngle)
{
    post(StateMachine::startDrawArrayEvent);
    struct Case
    {
        quint64 features;
        bool toolBar;
    };
    // Both rotation bits, used as a mask to clear them and also as the case in which both are set.
    const quint64 rotations = PlatformFeature::Rotation90 | PlatformFeature::FreeRotation;
    // Rotation by 90 degrees alone is not enough; the tool bar appears once FreeRotation is added.
    for (const Case &c : {Case{PlatformFeature::Rotation90, false}, Case{rotations, true}, Case{0, false}}) {
        SCOPED_TRACE(c.features);
        auto definition = std::make_shared<DunloPlatformDefinition>();
        // Only the two rotation bits are replaced, so the rest of the definition's features stay
        // the same in every case.
        definition->features = (definition->features & ~rotations) | c.features;
        panel->setPlatformDefinition(definition);
        EXPECT_EQ(panel->shapeToolBar()->isVisible(), c.toolBar);
        // Since the check box remains visible, a hidden tool bar was hidden by itself and not
        // along with the whole bar.
        EXPECT_TRUE(panel->groupFixturesCheckBox()->isVisible()) << "the check box shows with the bar";
    }
    // The last case had no rotation support and left the tool bar hidden, and a null definition
    // keeps it so.
    panel->setPlatformDefinition(nullptr);
    EXPECT_FALSE(panel->shapeToolBar()->isVisible()) << "no definition changes nothing";
    if (panel->shapeToolBar()->isVisible())
        panel->grab().save(QDir::current().filePath(QStringLiteral("FixturePainterWidgetTest-toolbar.png")));
}

// A count typed into a field of an array page and Return or Enter pressed there: the value is the
// model's and then "Commit Array" runs, as Return does on the canvas. With no array held (the
// painter leaves "Commit Array" disabled) or outside the array states the key commits nothing.
TEST_F(FixturePainterWidgetTest, ReturnInAFieldOfAnArrayPageCommitsTheArray)
{
    QAction *commit = model->action(ArrayToolPropertyModel::CommitAction);
    // The width is read at the moment the action fires. A commit that ran before the typed value
    // was written would leave the old width here.
    std::vector<int> widthsAtCommit;
    QObject::connect(commit, &QAction::triggered, panel.get(),
                     [&] { widthsAtCommit.push_back(model->value(ArrayToolPropertyModel::Width).toInt()); });
    struct Case
    {
        int shapeEvent;
        QSpinBox *field;
        int property;
        Qt::Key key;
    };
    // The circle's fixture count is stored in the same Width property as the grid's width. Both
    // Return and Enter are covered.
    const Case cases[] = {
        {StateMachine::gridArrayShapeEvent, panel->gridWidget()->form().widthSpinBox, ArrayToolPropertyModel::Width,
         Qt::Key_Return},
        {StateMachine::gridArrayShapeEvent, panel->gridWidget()->form().heightSpinBox, ArrayToolPropertyModel::Height,
         Qt::Key_Enter},
        {StateMachine::circleArrayShapeEvent, panel->circleWidget()->form().circleFixtureCountSpinBox,
         ArrayToolPropertyModel::Width, Qt::Key_Return},
    };
    // Raised before each use, so the three fields receive 4, 5 and 6, and a value left by an
    // earlier case cannot pass for the new one.
    int typed = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field->objectName().toStdString());
        post(StateMachine::startDrawArrayEvent);
        post(c.shapeEvent);
        // As the painter shows its actions while it holds an array.
        commit->setVisible(true);
        // A disabled action does not emit triggered, so without this the key press would record
        // nothing.
        commit->setEnabled(true);
        widthsAtCommit.clear();
        ASSERT_TRUE(c.field->isVisible());
        QTest::mouseClick(c.field, Qt::LeftButton);
        // Selects the old number so that the typed digit replaces it instead of being added to it.
        QTest::keyClick(c.field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(c.field, QString::number(++typed));
        QTest::keyClick(c.field, c.key);
        EXPECT_EQ(model->value(c.property).toInt(), typed);
        ASSERT_EQ(widthsAtCommit.size(), 1u) << "Commit Array ran once";
        EXPECT_EQ(widthsAtCommit.front(), model->value(ArrayToolPropertyModel::Width).toInt())
            << "the typed value was the model's before the commit";

        // The array state is still active here, so the disabled action alone keeps Return from
        // committing.
        commit->setEnabled(false);
        QTest::keyClick(c.field, Qt::Key_Return);
        EXPECT_EQ(widthsAtCommit.size(), 1u) << "no array held";
        post(StateMachine::finishDrawArrayEvent);
    }
    // Now the other way round: the action is enabled but the drawing has ended, and Return still
    // commits nothing.
    commit->setEnabled(true);
    QTest::keyClick(panel->singleFixtureWidget(), Qt::Key_Return);
    EXPECT_EQ(widthsAtCommit.size(), 1u) << "no array drawn";
}

TEST_F(FixturePainterWidgetTest, AnOpenedProjectRefreshesTheArrayPages)
{
    {
        // A project load changes the model without announcing each value.
        const QSignalBlocker quiet(model.get());
        model->setValue(ArrayToolPropertyModel::Width, 7);
    }
    // Makes sure that the silent change has not reached the spin box, so that the 7 below can only
    // come from the refresh.
    ASSERT_NE(panel->gridWidget()->form().widthSpinBox->value(), 7);
    panel->refreshArrayWidgets();
    EXPECT_EQ(panel->gridWidget()->form().widthSpinBox->value(), 7);
}

} // namespace fixture_painter_widget_test
