/*
 * Shows the settings for adding fixtures one by one or as an array, and follows the application's
 * state machine to decide which. Entering a shape state brings up that shape's page, and leaving
 * it returns to the single fixture page; the array drawing state switches the title and the shape
 * bar. The buttons are bound to actions of the array tool model, so availability and effect are
 * decided there. The state handlers use widgets that are created after the handlers are connected,
 * so no state may be entered before the constructor has finished.
 */
#include "property_widgets/FixturePainterWidget.h"

#include "widgets/array_tools/ArrayToolCircleWidget.h"
#include "widgets/array_tools/ArrayToolGridWidget.h"
#include "widgets/array_tools/ArrayToolRadialWidget.h"
#include "widgets/array_tools/ArrayToolSingleFixtureWidget.h"
#include "widgets/base/StyledFrame.h"

#include "appengine/state/StateMachine.h"
#include "appengine/tools/ArrayToolPropertyModel.h"
#include "platform_definitions/PlatformDefinition.h"
#include "vortan_widgets/ShrinkWrappedStackedWidget.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QState>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Rotation by any angle.
constexpr quint32 PainterAnyAngleRotation = 2;

// A child state of a parallel leaf, entered and exited with it.
QState *painterObserver(QState *state)
{
    // The state owns the observer. Children of a parallel state are entered together, so the extra
    // child needs no transition and does not disturb the others.
    return state ? new QState(state) : nullptr;
}

} // namespace

FixturePainterWidget::FixturePainterWidget(ArrayToolPropertyModel *model, StateMachine *machine, QWidget *parent)
    : PropertiesWidgetContainer(parent), m_model(model)
{
    setObjectName(QStringLiteral("FixturePainterWidget"));
    setCloseVisible(false);
    createStateConnections(machine);
    addModelActions();
    createWidgets();
    refreshTitle();
}

// Called here because the child widgets are deleted later, by the QWidget base, when this class's
// own members have already gone.
FixturePainterWidget::~FixturePainterWidget()
{
    disconnectChildren();
}

// The observers belong to the machine's states and can outlive this widget; passing this as the
// context makes Qt drop the connections with the widget. A missing machine or state is skipped.
void FixturePainterWidget::createStateConnections(StateMachine *machine)
{
    if (!machine)
        return;
    const auto showSingleFixture = [this] { m_stack->setCurrentWidget(m_singleFixtureWidget); };
    for (QState *state : {machine->addOfflineFixtureState(), machine->addOnlineFixtureState()}) {
        if (QState *observer = painterObserver(state))
            connect(observer, &QState::entered, this, showSingleFixture);
    }
    if (QState *observer = painterObserver(machine->drawArrayState())) {
        connect(observer, &QState::entered, this, [this] { setDrawingArray(true); });
        connect(observer, &QState::exited, this, [this] { setDrawingArray(false); });
    }
    // The pages do not exist yet, so the table holds pointers to members, which are read when a
    // state is entered. Copying the page pointers here would store them before createWidgets has
    // set them.
    const std::pair<QState *, QWidget * FixturePainterWidget::*> shapes[] = {
        {machine->gridArrayState(), &FixturePainterWidget::m_gridPage},
        {machine->circleArrayState(), &FixturePainterWidget::m_circlePage},
        {machine->radialArrayState(), &FixturePainterWidget::m_radialPage},
    };
    for (const auto &[state, page] : shapes) {
        if (QState *observer = painterObserver(state)) {
            connect(observer, &QState::entered, this, [this, page = page] { m_stack->setCurrentWidget(this->*page); });
            // A state machine leaves the old state before it enters the new one, so a change from
            // grid to circle selects the single fixture page first and then the circle page, which
            // stays.
            connect(observer, &QState::exited, this, showSingleFixture);
        }
    }
}

void FixturePainterWidget::setDrawingArray(bool drawing)
{
    // The flag is set first because title() chooses its text by it.
    m_drawingArray = drawing;
    refreshTitle();
    m_shapeBar->setVisible(drawing);
}

// Return and the keypad's Enter commit the array while one is being drawn. When there is nothing
// to commit, the key goes on to the base class like any other.
void FixturePainterWidget::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QAction *commit = m_model ? m_model->action(ArrayToolPropertyModel::CommitAction) : nullptr;
    // The painter enables "Commit Array" exactly while it holds an array.
    if (enter && m_drawingArray && commit && commit->isEnabled()) {
        commit->trigger();
        event->accept();
        return;
    }
    PropertiesWidgetContainer::keyPressEvent(event);
}

// The actions stay the model's; adding them to the widget does not transfer ownership.
void FixturePainterWidget::addModelActions()
{
    if (!m_model)
        return;
    for (int id : {ArrayToolPropertyModel::CommitAction, ArrayToolPropertyModel::DiscardAction}) {
        if (QAction *action = m_model->action(id))
            addAction(action);
    }
}

void FixturePainterWidget::createWidgets()
{
    m_shapeToolBar = new QToolBar();
    m_shapeToolBar->setIconSize(QSize(32, 32));
    if (m_model) {
        for (int id : {ArrayToolPropertyModel::GridShapeAction, ArrayToolPropertyModel::CircleShapeAction,
                       ArrayToolPropertyModel::RadialShapeAction}) {
            if (QAction *action = m_model->action(id))
                m_shapeToolBar->addAction(action);
        }
    }

    // The box is set before the connection is made, so its first state is not written to the
    // model. It takes no focus, so that clicking it leaves the keyboard where it was.
    m_groupFixturesCheckBox = new QCheckBox(tr("Group Fixtures"));
    m_groupFixturesCheckBox->setChecked(false);
    m_groupFixturesCheckBox->setFocusPolicy(Qt::NoFocus);
    connect(m_groupFixturesCheckBox, &QCheckBox::stateChanged, this, [this](int state) {
        if (m_model)
            m_model->setValue(ArrayToolPropertyModel::GroupFixtures, QVariant(state == Qt::Checked));
    });

    m_stack = new ShrinkWrappedStackedWidget();
    m_singleFixtureWidget = new ArrayToolSingleFixtureWidget(m_model);
    m_stack->addWidget(m_singleFixtureWidget);

    m_gridWidget = new ArrayToolGridWidget(m_model);
    // Topology 0 stands alone in row 0, 1 to 8 fill row 1 and 9 to 16 fill row 2, each from column
    // 0; number 12, for example, lands in row 2, column 3. The numbers are cast to ArrayTopology,
    // so they must agree with that enumeration.
    std::vector<ButtonPlace> gridButtons{{0, 0, 0}};
    for (int id = 1; id <= 8; ++id)
        gridButtons.push_back({id, 1, id - 1});
    for (int id = 9; id <= 16; ++id)
        gridButtons.push_back({id, 2, id - 9});
    m_gridPage = createShapePage(m_gridWidget, gridButtons, 8);
    m_circleWidget = new ArrayToolCircleWidget(m_model);
    m_circlePage = createShapePage(m_circleWidget, {{17, 0, 0}, {18, 0, 1}, {19, 0, 2}}, 3);
    m_radialWidget = new ArrayToolRadialWidget(m_model);
    m_radialPage = createShapePage(m_radialWidget, {{20, 0, 0}, {21, 0, 1}, {22, 0, 2}, {23, 0, 3}, {24, 0, 4}}, 5);
    for (QWidget *page : {m_gridPage, m_circlePage, m_radialPage})
        m_stack->addWidget(page);

    // The bar and the tool bar inside it are hidden separately: the bar follows the drawing state,
    // and setPlatformDefinition hides the shape buttons alone, which leaves the group check box in
    // reach.
    m_shapeBar = new QWidget();
    m_shapeBar->setObjectName(QStringLiteral("shapeBar"));
    m_shapeBar->hide();
    auto *barLayout = new QHBoxLayout(m_shapeBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(m_shapeToolBar, 1);
    barLayout->addWidget(m_groupFixturesCheckBox, 0);

    auto *content = new QWidget();
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(m_shapeBar);
    layout->addWidget(m_stack);
    setContentWidget(content);
}

// The stretch column must be the first one after the last button, such as 8 for buttons in columns
// 0 to 7; it takes the spare width and keeps the buttons together at the left.
QWidget *FixturePainterWidget::createShapePage(QWidget *shapeWidget, const std::vector<ButtonPlace> &buttons,
                                               int stretchColumn)
{
    auto *page = new QWidget();
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new StyledFrame(QFrame::HLine));
    shapeWidget->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(shapeWidget);
    layout->addWidget(new StyledFrame(QFrame::HLine));
    auto *heading = new QLabel(tr("Topology"));
    QFont bold = font();
    bold.setWeight(75);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto *grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (const ButtonPlace &place : buttons)
        grid->addWidget(createTopologyButton(ArrayTopology(place.topology)), place.row, place.column);
    grid->setColumnStretch(stretchColumn, 1);
    layout->addLayout(grid);
    // The buttons must not take the focus from the shape widget, which gets it by a click.
    for (int index = 0; index < grid->count(); ++index) {
        if (QWidget *widget = grid->itemAt(index)->widget())
            widget->setFocusPolicy(Qt::NoFocus);
    }
    return page;
}

// The default action gives the button its icon, state and effect. If the model has no action for
// the topology, the button is still created and keeps its place in the grid.
QToolButton *FixturePainterWidget::createTopologyButton(ArrayTopology topology)
{
    auto *button = new QToolButton();
    const int side = int(dpiScaled(32));
    button->setIconSize(QSize(side, side));
    if (m_model) {
        if (QAction *action = m_model->findAction(topology))
            button->setDefaultAction(action);
    }
    button->setAutoRaise(true);
    return button;
}

// A null definition leaves the shape buttons as they are.
void FixturePainterWidget::setPlatformDefinition(const std::shared_ptr<const PlatformDefinition> &definition)
{
    if (definition)
        m_shapeToolBar->setVisible(definition->rotationSupport() == PainterAnyAngleRotation);
}

// The three shape widgets are refreshed whether shown or not, so a page is up to date when its
// state brings it up.
void FixturePainterWidget::refreshArrayWidgets()
{
    m_gridWidget->refreshProperties();
    m_circleWidget->refreshProperties();
    m_radialWidget->refreshProperties();
}

QString FixturePainterWidget::title() const
{
    return m_drawingArray ? tr("Draw Array") : tr("Add Fixtures");
}

void FixturePainterWidget::retranslate()
{
    PropertiesWidgetContainer::retranslate();
    m_groupFixturesCheckBox->setText(tr("Group Fixtures"));
    for (QWidget *page : {m_gridPage, m_circlePage, m_radialPage}) {
        // The search is limited to direct children so that it finds the heading made in
        // createShapePage and not a label inside the shape widget.
        if (auto *heading = page->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            heading->setText(tr("Topology"));
    }
}
