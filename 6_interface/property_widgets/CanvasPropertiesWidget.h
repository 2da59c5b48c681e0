#pragma once
// The panel of the project's canvas, over property model 24 of the platform configuration (the
// canvas model): the canvas size from the platform's list of capacities, with a custom entry that
// opens the capacity editor and is sent only on Apply; pixel pitch and interpolation, display
// units, the background image (show, browse, video snapshot, clear, scale and position), the grid
// colour and spacing, HDR and whether canvas edits are enabled. The size list reads the platform
// definition, which the panel keeps alive as long as the list. Hiding the panel (closing its
// popover) drops a custom size not yet applied. Every value shown is the model's. Main thread.

#include "property_widgets/PropertiesWidgetContainer.h"

#include "vortan_widgets/PopoverHandle.h"
#include "zentavo_objects/CanvasCapacity.h"

#include <QSizePolicy>

#include <memory>

class ActionCheckBox;
class CanvasCapacityWidget;
class ColourButton;
class PlatformConfiguration;
class PlatformDefinition;
class PositionSpinBox;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QSpinBox;
class QToolButton;
class VortanToolButton;

namespace ItemModels {
class CanvasCapacityModel;
}

namespace Ui {
// The form of the canvas panel.
struct CanvasPropertiesWidget
{
    QGridLayout *topLayout = nullptr;
    QWidget *canvasSizeContainer = nullptr;
    QGridLayout *canvasSizeContainerLayout = nullptr;
    QLabel *canvasSizeLabel = nullptr;
    QHBoxLayout *canvasSizeLayout = nullptr;
    QComboBox *canvasSizeEdit = nullptr;
    VortanToolButton *applyCustomCanvasSizeButton = nullptr;
    VortanToolButton *cancelCustomCanvasSizeButton = nullptr;
    CanvasCapacityWidget *canvasCapacityWidget = nullptr;
    QLabel *canvasSizeWarningLabel = nullptr;
    QLabel *pixelPitchLabel = nullptr;
    QWidget *pixelPitchContainer = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QCheckBox *interpolatedEdit = nullptr;
    QComboBox *pixelPitchEdit = nullptr;
    QLabel *unitsLabel = nullptr;
    QWidget *unitsContainer = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QComboBox *unitsEdit = nullptr;
    QFrame *line = nullptr;
    QHBoxLayout *horizontalLayout_8 = nullptr;
    QLabel *backgroundLabel = nullptr;
    ActionCheckBox *showBackground = nullptr;
    QLabel *fileLabel = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QToolButton *backgroundBrowseButton = nullptr;
    VortanToolButton *backgroundVideoFrameButton = nullptr;
    QToolButton *backgroundClearButton = nullptr;
    QLabel *scaleLabel = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    PositionSpinBox *backgroundScaleEdit = nullptr;
    QLabel *label = nullptr;
    QToolButton *editBackgroundScaleButton = nullptr;
    QLabel *backgroundXLabel = nullptr;
    QHBoxLayout *horizontalLayout_11 = nullptr;
    PositionSpinBox *backgroundXEdit = nullptr;
    QLabel *backgroundYLabel = nullptr;
    QHBoxLayout *horizontalLayout_12 = nullptr;
    PositionSpinBox *backgroundYEdit = nullptr;
    QFrame *line_2 = nullptr;
    QLabel *gridLabel = nullptr;
    QLabel *gridColourLabel = nullptr;
    QHBoxLayout *horizontalLayout_6 = nullptr;
    ColourButton *gridColourButton = nullptr;
    QLabel *gridSpacingLabel = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QSpinBox *gridPixelsEdit = nullptr;
    QFrame *line_3 = nullptr;
    QCheckBox *enableHdrEdit = nullptr;
    ActionCheckBox *editsEnabledEdit = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class CanvasPropertiesWidget : public PropertiesWidgetContainer, private Ui::CanvasPropertiesWidget
{
    Q_OBJECT

public:
    explicit CanvasPropertiesWidget(QWidget *parent = nullptr);
    ~CanvasPropertiesWidget() override;

    // Binds model 24 and fills the size list from the definition; an empty configuration keeps
    // the last list and binding.
    void setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration);

    void retranslate() override;
    void refreshProperties() override;

    ItemModels::CanvasCapacityModel *capacityModel() const { return m_capacityModel.get(); }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void hideEvent(QHideEvent *event) override;

private:
    void onCanvasSizeActivated(int index);
    void startCustomCapacity();
    void showCapacity(const CanvasCapacity &capacity);
    void showCustomButtons();
    void hideCustomButtons();
    void applyCustomCapacity();
    void cancelCustomCapacity();
    void openGridColourPicker();
    void retranslateUnits();

    std::shared_ptr<PlatformConfiguration> m_configuration;
    // The definition the size list reads: released only together with the list.
    std::shared_ptr<const PlatformDefinition> m_listedDefinition;
    std::unique_ptr<ItemModels::CanvasCapacityModel> m_capacityModel;
    PopoverHandle m_gridColourPicker;
    // True while the model's grid colour is put into the open picker.
    bool m_showingModelColour = false;
    QSizePolicy m_capacityShownPolicy;
    QSizePolicy m_capacityHiddenPolicy;
};
