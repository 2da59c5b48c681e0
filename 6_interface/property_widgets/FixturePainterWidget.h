#pragma once
// The "Add Fixtures" / "Draw Array" panel under the add-fixture panel: what the fixture painter is
// about to place, a single fixture while fixtures are added or an array while one is drawn. One
// page for single fixtures and one per array shape (grid, circle, radial), each shape page with
// its wiring-order buttons, swapped as the interface state machine enters and leaves its
// add-fixture and array shape states; while an array is drawn a bar shows the shape actions
// (only where the platform rotates by any angle) and "Group Fixtures", and the title bar holds
// the model's "Commit Array" and "Discard Array". Every control works on the array tool model,
// which the painter reads; the panel holds no placement state. Main thread only.

#include "property_widgets/PropertiesWidgetContainer.h"

#include "commands/ArrayTopology.h"

#include <memory>
#include <vector>

class ArrayToolCircleWidget;
class ArrayToolGridWidget;
class ArrayToolPropertyModel;
class ArrayToolRadialWidget;
class ArrayToolSingleFixtureWidget;
class PlatformDefinition;
class QCheckBox;
class QToolBar;
class QToolButton;
class ShrinkWrappedStackedWidget;
class StateMachine;

class FixturePainterWidget : public PropertiesWidgetContainer
{
    Q_OBJECT

public:
    // Neither is owned; both outlive the panel. A null machine leaves the pages unswitched.
    FixturePainterWidget(ArrayToolPropertyModel *model, StateMachine *machine, QWidget *parent = nullptr);
    ~FixturePainterWidget() override;

    // The shape tool bar shows only where the platform rotates by any angle; none changes nothing.
    void setPlatformDefinition(const std::shared_ptr<const PlatformDefinition> &definition);
    // After a project opened: the grid, circle and radial pages read the model again.
    void refreshArrayWidgets();

    // "Draw Array" while an array is drawn, else "Add Fixtures".
    QString title() const override;
    void retranslate() override;

    QWidget *gridPage() const { return m_gridPage; }
    QWidget *circlePage() const { return m_circlePage; }
    QWidget *radialPage() const { return m_radialPage; }
    ArrayToolSingleFixtureWidget *singleFixtureWidget() const { return m_singleFixtureWidget; }
    ArrayToolGridWidget *gridWidget() const { return m_gridWidget; }
    ArrayToolCircleWidget *circleWidget() const { return m_circleWidget; }
    ArrayToolRadialWidget *radialWidget() const { return m_radialWidget; }
    QWidget *shapeBar() const { return m_shapeBar; }
    QCheckBox *groupFixturesCheckBox() const { return m_groupFixturesCheckBox; }
    QToolBar *shapeToolBar() const { return m_shapeToolBar; }
    ShrinkWrappedStackedWidget *stack() const { return m_stack; }
    bool isDrawingArray() const { return m_drawingArray; }

protected:
    // Return or Enter that a field of the array pages leaves (a spin box takes the typed value
    // and passes the key on) commits the array, as the key does on the canvas.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createStateConnections(StateMachine *machine);
    void addModelActions();
    void createWidgets();
    // A topology button at a row and column of a shape page's button grid.
    struct ButtonPlace
    {
        int topology;
        int row;
        int column;
    };
    QWidget *createShapePage(QWidget *shapeWidget, const std::vector<ButtonPlace> &buttons, int stretchColumn);
    QToolButton *createTopologyButton(ArrayTopology topology);
    void setDrawingArray(bool drawing);

    ArrayToolPropertyModel *m_model;
    QWidget *m_gridPage = nullptr;
    QWidget *m_circlePage = nullptr;
    QWidget *m_radialPage = nullptr;
    ArrayToolSingleFixtureWidget *m_singleFixtureWidget = nullptr;
    ArrayToolGridWidget *m_gridWidget = nullptr;
    ArrayToolCircleWidget *m_circleWidget = nullptr;
    ArrayToolRadialWidget *m_radialWidget = nullptr;
    QWidget *m_shapeBar = nullptr;
    QCheckBox *m_groupFixturesCheckBox = nullptr;
    QToolBar *m_shapeToolBar = nullptr;
    ShrinkWrappedStackedWidget *m_stack = nullptr;
    bool m_drawingArray = false;
};
