#pragma once
// The radial panel of the array tool: the centre of spokes of fixtures, the number of spokes and
// of fixtures per spoke, the distance of the first fixtures from the centre, the spacing along a
// spoke (shown as the distance from one fixture to the next) and the rotations of the array and of
// each fixture. The From Centre slider's snap mark is the model's natural radius. The rotation rows
// follow the model's flags of 6 and 7 as the grid panel's do. Main thread only.

#include "widgets/array_tools/AbstractArrayToolWidget.h"
#include "widgets/base/TranslatableWidget.h"

class QGridLayout;
class QHBoxLayout;

namespace Ui {
struct ArrayToolRadialWidget
{
    QGridLayout *gridLayout = nullptr;
    QLabel *positionLabel = nullptr;
    QLabel *xPositionLabel = nullptr;
    VortanSlider *radialXPositionSlider = nullptr;
    PositionSpinBox *radialXPositionDoubleSpinBox = nullptr;
    QLabel *yPositionLabel = nullptr;
    VortanSlider *radialYPositionSlider = nullptr;
    PositionSpinBox *radialYPositionDoubleSpinBox = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *fixtureCountLabel = nullptr;
    QLabel *arraySizeWarningLabel = nullptr;
    QLabel *spokeCountLabel = nullptr;
    VortanSlider *spokeCountSlider = nullptr;
    QSpinBox *spokeCountSpinBox = nullptr;
    QLabel *fixturesPerSpokeLabel = nullptr;
    VortanSlider *fixturesPerSpokeSlider = nullptr;
    QSpinBox *fixturesPerSpokeSpinBox = nullptr;
    QLabel *spacingLabel = nullptr;
    QLabel *fromCentreLabel = nullptr;
    VortanSlider *fromCentreSlider = nullptr;
    PositionSpinBox *fromCentreDoubleSpinBox = nullptr;
    QLabel *betweenFixturesLabel = nullptr;
    VortanSlider *betweenFixturesSlider = nullptr;
    PositionSpinBox *betweenFixturesDoubleSpinBox = nullptr;
    QLabel *rotationLabel = nullptr;
    QLabel *gridRotationLabel = nullptr;
    VortanSlider *radialGridRotationSlider = nullptr;
    RotationSpinBox *radialGridRotationDoubleSpinBox = nullptr;
    QLabel *fixtureRotationLabel = nullptr;
    VortanSlider *radialFixtureRotationSlider = nullptr;
    RotationSpinBox *radialFixtureRotationDoubleSpinBox = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class ArrayToolRadialWidget : public TranslatableWidget<AbstractArrayToolWidget, Ui::ArrayToolRadialWidget>
{
    Q_OBJECT

public:
    explicit ArrayToolRadialWidget(ArrayToolPropertyModel *model, QWidget *parent = nullptr);

    const Ui::ArrayToolRadialWidget &form() const { return *this; }

    void updatePropertyValue(int propertyId, const QVariant &value) override;

private:
    void updateRanges();

    SliderSpinBoxHelper *m_spokeCount = nullptr;
    SliderSpinBoxHelper *m_fixturesPerSpoke = nullptr;
    SliderPositionSpinBoxHelper *m_fromCentre = nullptr;
    SliderPositionSpinBoxHelper *m_betweenFixtures = nullptr;
};
