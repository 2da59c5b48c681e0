#pragma once
// The side-column panel of the selected groups, over property model 2 of the platform
// configuration: name (a default name shows as placeholder), colour through the shared picker,
// lock, offset X and Y, rotation, and the rotation centre with nine buttons that snap it to a
// corner, an edge middle or the centre of the groups. Steps go to the model as steps, typed values
// on Enter or focus loss; a name is sent only when it differs from the one last shown. Labels of
// properties that live control reaches show its state. Main thread only.

#include "property_widgets/PropertiesWidgetContainer.h"

#include "vortan_widgets/Edges.h"
#include "vortan_widgets/PopoverHandle.h"

#include <QRgba64>

#include <memory>

class ColourButton;
class ControlledPropertyLabel;
class PlatformConfiguration;
class PositionSpinBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class RotationSpinBox;

namespace Ui {
// The form of the group panel.
struct GroupPropertiesWidget
{
    QGridLayout *gridLayout = nullptr;
    QLabel *nameLabel = nullptr;
    QLineEdit *nameEdit = nullptr;
    QLabel *colourLabel = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    ColourButton *colourButton = nullptr;
    QFrame *line = nullptr;
    QLabel *positionLabel = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QToolButton *lockButton = nullptr;
    ControlledPropertyLabel *offsetXLabel = nullptr;
    QHBoxLayout *horizontalLayout_11 = nullptr;
    PositionSpinBox *offsetXEdit = nullptr;
    ControlledPropertyLabel *offsetYLabel = nullptr;
    PositionSpinBox *offsetYEdit = nullptr;
    ControlledPropertyLabel *rotationLabel = nullptr;
    QWidget *rotationContainer = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    RotationSpinBox *rotationEdit = nullptr;
    QLabel *label = nullptr;
    QWidget *rotationCenterContainer = nullptr;
    QGridLayout *rotationCenterContainerLayout = nullptr;
    QFrame *line_2 = nullptr;
    QLabel *anchorLabel = nullptr;
    QLabel *anchorXLabel = nullptr;
    QHBoxLayout *horizontalLayout_7 = nullptr;
    PositionSpinBox *anchorXEdit = nullptr;
    QLabel *anchorYLabel = nullptr;
    PositionSpinBox *anchorYEdit = nullptr;
    QLabel *snapToLabel = nullptr;
    QWidget *anchorSnapContainer = nullptr;
    QGridLayout *gridLayout_4 = nullptr;
    QToolButton *snapTopLeftButton = nullptr;
    QToolButton *snapTopButton = nullptr;
    QToolButton *snapTopRightButton = nullptr;
    QToolButton *snapLeftButton = nullptr;
    QToolButton *snapCenterButton = nullptr;
    QToolButton *snapRightButton = nullptr;
    QToolButton *snapBottomLeftButton = nullptr;
    QToolButton *snapBottomButton = nullptr;
    QToolButton *snapBottomRightButton = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class GroupPropertiesWidget : public PropertiesWidgetContainer, private Ui::GroupPropertiesWidget
{
    Q_OBJECT

public:
    GroupPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration, QWidget *parent = nullptr);
    ~GroupPropertiesWidget() override;

    void refreshProperties() override;

public slots:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void setName();
    void setGroupColour(QRgba64 colour);
    void offsetOffsetX(int steps);
    void setOffsetX(double value);
    void offsetOffsetY(int steps);
    void setOffsetY(double value);
    void offsetRotation(int steps);
    void setRotation(double value);
    void offsetAnchorX(int steps);
    void setAnchorX(double value);
    void offsetAnchorY(int steps);
    void setAnchorY(double value);
    void setAnchorPoint(Vortan::Edges edges);
    void setLocked(bool locked);

private:
    // The group model's properties.
    enum Property {
        Name = 0,
        Colour = 1,
        OffsetX = 2,
        OffsetY = 3,
        Rotation = 4,
        AnchorX = 5,
        AnchorY = 6,
        AnchorPoint = 7,
        Locked = 8,
    };
    // Flags: the name is a default shown as placeholder; the rotation takes right angles only.
    static constexpr uint defaultName = 0x0100;
    static constexpr uint rightAnglesOnly = 0x1000;

    void openColourPicker();

    QString m_lastShownName;
    PopoverHandle m_popover;
    // Set while a colour from the model goes into the open picker, which would report it back.
    bool m_showingColour = false;
};
