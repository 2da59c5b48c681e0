#pragma once
// The base of the four array tool panels (grid, single fixture, circle, radial): the binding to
// the application's one ArrayToolPropertyModel. User edits leave a panel only through the sixteen
// slots below, which call the model's setValue and stepValue (their results are not looked at; a
// refused edit leaves the row as typed until the model next announces the property). A value the
// model announces is shown with the row's coupling signals blocked, so that it never returns as an
// edit. The panels keep no array state of their own beyond the fixture size cached for the
// spacing rows. The model is not owned and must outlive the panel. Main thread only.

#include "property_model_core/AbstractPropertyModel.h"

#include <QPair>
#include <QSize>
#include <QSizeF>
#include <QVariant>
#include <QWidget>

#include <initializer_list>

class ArrayToolPropertyModel;
class PositionSpinBox;
class QLabel;
class QSpinBox;
class RotationSpinBox;
class SliderPositionSpinBoxHelper;
class SliderRotationSpinBoxHelper;
class SliderSpinBoxHelper;
class VortanSlider;

class AbstractArrayToolWidget : public QWidget
{
    Q_OBJECT

public:
    AbstractArrayToolWidget(ArrayToolPropertyModel *model, QWidget *parent = nullptr);

    ArrayToolPropertyModel *model() const { return m_model; }

    // Pulls the shown properties (2, 3, 4, 5, 6, 7, 10, 11, 12, 13 and 2 once more, so that what
    // depends on the fixture size of 13 is current) into the panel. Canvas size, pitch and the
    // capacity warning (0, 1, 17) come only with the model's announcements.
    void refreshProperties();

    // Shows one announced property; ids the panel does not show are ignored.
    virtual void updatePropertyValue(int propertyId, const QVariant &value) = 0;

    // The length of one canvas pixel in canvas units (property 1) as the panels use it: 1.0 in
    // place of a pitch of 0 or one that is not finite (logged once per panel), as for a canvas
    // without pixel pitch, so that no anchor, range or step becomes infinite or NaN.
    double pixelPitch();

public slots:
    void setWidth(int count);
    void setHeight(int count);
    void offsetRadius(int steps);
    void setRadius(double radius);
    void offsetHSpace(int steps);
    // The distance from one fixture to the next; the model keeps the gap (minus the fixture width).
    void setHSpace(double spacing);
    void offsetVSpace(int steps);
    void setVSpace(double spacing);
    void offsetFixtureRotation(int degrees);
    void setFixtureRotation(int degrees);
    void offsetGridRotation(int degrees);
    void setGridRotation(int degrees);
    // Position offsets and sets move the array's anchor (8, 9) by the same distance.
    void offsetXPosition(int steps);
    void setXPosition(double x);
    void offsetYPosition(int steps);
    void setYPosition(double y);

public:
    // Rows hidden or shown and snapping as the flags of the rotation properties (6, 7) say: bit 1
    // shows the row (the fixture row with the rotation heading), bit 12 snaps it to right angles.
    // Other ids are ignored.
    void updatePropertyFlags(int propertyId, AbstractPropertyModel::Flags flags);

protected:
    using LengthSlot = void (AbstractArrayToolWidget::*)(double);
    using StepSlot = void (AbstractArrayToolWidget::*)(int);

    // The rotation rows of a panel; a panel without a fixture row leaves its three null.
    struct RotationRows
    {
        VortanSlider *fixtureSlider = nullptr;
        RotationSpinBox *fixtureSpinBox = nullptr;
        QLabel *fixtureLabel = nullptr;
        VortanSlider *gridSlider = nullptr;
        RotationSpinBox *gridSpinBox = nullptr;
        QLabel *gridLabel = nullptr;
        QLabel *heading = nullptr;
    };

    double fixtureWidth() const { return m_fixtureWidth; }
    double fixtureHeight() const { return m_fixtureHeight; }
    // Reads the fixture size (property 14) into the cache and returns the size cached before. A
    // size the model does not have yet (negative) counts as 0.
    QSizeF updateFixtureSize();
    // The canvas width in canvas units, with the pitch of pixelPitch.
    double canvasExtent();

    // The rows' couplings, children of the panel, configured and connected to the slots.
    SliderPositionSpinBoxHelper *makeLengthRow(VortanSlider *slider, PositionSpinBox *spinBox,
                                               QPair<int, int> sliderRange, QPair<double, double> valueRange,
                                               LengthSlot set, StepSlot offset);
    SliderSpinBoxHelper *makeCountRow(VortanSlider *slider, QSpinBox *spinBox, StepSlot set);
    // X (10) and Y (11) with the constructor's ranges and the unit mappers.
    void makePositionRows(VortanSlider *xSlider, PositionSpinBox *xSpinBox, VortanSlider *ySlider,
                          PositionSpinBox *ySpinBox);
    // Fixture (6) and grid (7) rotation, then the model's present flags of both.
    void makeRotationRows(const RotationRows &rows);
    // Section headings bold; the warning of property 17 in the warning style and hidden.
    void styleLabels(std::initializer_list<QLabel *> headings, QLabel *sizeWarning);
    // The model's announcements to updatePropertyValue and updatePropertyFlags.
    void connectModel();

    // Shows what all panels show alike: rotations (6, 7), position (10, 11) and the size warning
    // (17) where the panel has them. False for any other id.
    bool showSharedValue(int propertyId, const QVariant &value);
    // X and Y from -w p to 2w p (and h), single step and snapping grid p.
    void updatePositionRanges();
    // A length row from 0 to maximum, single step and snapping grid the pitch.
    void setLengthRange(SliderPositionSpinBoxHelper *helper, double maximum);

    // The value shown with the coupling's signals blocked.
    static void showLength(SliderPositionSpinBoxHelper *helper, double value);
    static void showCount(SliderSpinBoxHelper *helper, const QVariant &value);
    // The slider's snap mark at the value, repainted.
    static void markSnap(VortanSlider *slider, double value);

private:
    SliderRotationSpinBoxHelper *makeAngleRow(VortanSlider *slider, RotationSpinBox *spinBox, StepSlot set,
                                              StepSlot offset);

    ArrayToolPropertyModel *m_model;
    SliderPositionSpinBoxHelper *m_xPosition = nullptr;
    SliderPositionSpinBoxHelper *m_yPosition = nullptr;
    SliderRotationSpinBoxHelper *m_fixtureRotation = nullptr;
    SliderRotationSpinBoxHelper *m_gridRotation = nullptr;
    QLabel *m_fixtureRotationLabel = nullptr;
    QLabel *m_gridRotationLabel = nullptr;
    QLabel *m_rotationHeading = nullptr;
    QLabel *m_sizeWarning = nullptr;
    double m_fixtureWidth = 0.0;
    double m_fixtureHeight = 0.0;
    bool m_badPitchLogged = false;
};
