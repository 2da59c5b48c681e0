#pragma once
// The side-column panel of the selected fixtures, over property model 1 of the platform
// configuration: manufacturer, type, resolution, maximum frame rate and group read only; lock,
// X, Y and rotation edited (steps go to the model as steps, typed values on Enter or focus loss);
// Change Type and Reorient as the model's actions 0 and 1. No single value shows as "-", an empty
// group text or an empty box. Every value is re-read from the model. Main thread only.

#include "property_widgets/PropertiesWidgetContainer.h"

#include <memory>

class ElidedLabel;
class PlatformConfiguration;
class PositionSpinBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QToolButton;
class RotationSpinBox;
class VortanToolButton;

namespace Ui {
// The form of the fixture panel.
struct FixturePropertiesWidget
{
    QGridLayout *gridLayout = nullptr;
    QLabel *manufacturerLabel = nullptr;
    QLabel *manufacturerDisplay = nullptr;
    QLabel *typeLabel = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *typeDisplay = nullptr;
    VortanToolButton *changeTypeButton = nullptr;
    QLabel *resolutionLabel = nullptr;
    QLabel *resolutionDisplay = nullptr;
    QLabel *maxFrameRateLabel = nullptr;
    QLabel *maxFrameRateDisplay = nullptr;
    QLabel *groupLabel = nullptr;
    ElidedLabel *groupDisplay = nullptr;
    QFrame *line = nullptr;
    QLabel *positionLabel = nullptr;
    QHBoxLayout *horizontalLayout_6 = nullptr;
    QToolButton *lockButton = nullptr;
    QLabel *xPositionLabel = nullptr;
    QHBoxLayout *horizontalLayout_14 = nullptr;
    PositionSpinBox *xPositionEdit = nullptr;
    QLabel *yPositionLabel = nullptr;
    PositionSpinBox *yPositionEdit = nullptr;
    QLabel *rotationLabel = nullptr;
    QWidget *rotationContainer = nullptr;
    QHBoxLayout *rotationContainerLayout = nullptr;
    RotationSpinBox *rotationEdit = nullptr;
    QLabel *label = nullptr;
    VortanToolButton *reorientButton = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class FixturePropertiesWidget : public PropertiesWidgetContainer, private Ui::FixturePropertiesWidget
{
    Q_OBJECT

public:
    FixturePropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration, QWidget *parent = nullptr);
    ~FixturePropertiesWidget() override;

    void refreshProperties() override;

public slots:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;

private:
    // The fixture model's properties.
    enum Property {
        Manufacturer = 0,
        Type = 1,
        Resolution = 2,
        MaxFrameRate = 3,
        Group = 4,
        XPosition = 5,
        YPosition = 6,
        Rotation = 7,
        Locked = 8,
    };
    // The model's actions.
    static constexpr int changeTypeAction = 0;
    static constexpr int reorientAction = 1;
    // Group values that name no group.
    static constexpr uint differentGroups = 4294967294u;
    static constexpr uint ungrouped = 4294967295u;
    // The rotation's flag: right angles only.
    static constexpr uint rightAnglesOnly = 0x1000;
};
