#pragma once
// The side-column panel of the scaler stage, over property model 12 of the platform configuration
// (the live-control proxy of the scaler model): the current input's resolution, the viewport (a
// rectangle of the input) with its reset button and the zoom mode, the active area (a rectangle of
// the canvas) with its aspect-ratio lock and three snap buttons, the interpolation filter and the
// message shown while low latency bypasses the scaler. The model's enable toggle heads the title
// bar. A viewport edit sends only the components whose edges moved; an active-area edit sends the
// whole rectangle. "1:1" and "Fill" exist only where the platform offers a viewport (feature
// 0x2). Every value shown is re-read from the model; nothing shown goes back to it. Main thread.

#include "property_widgets/PropertiesWidgetContainer.h"

#include "vortan_widgets/Edges.h"

#include <QRect>

#include <memory>

class ControlledPropertyLabel;
class PlatformConfiguration;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;
class RectEditWidget;
class SegmentedControl;
class VortanToolButton;

namespace Ui {
// The form of the scaler panel.
struct ScalerPropertiesWidget
{
    QGridLayout *topLayout = nullptr;
    QWidget *inputContainer = nullptr;
    QGridLayout *inputContainerLayout = nullptr;
    QLabel *resolutionLabel = nullptr;
    QLabel *resolutionDisplay = nullptr;
    QFrame *line_3 = nullptr;
    QLabel *viewportLabel = nullptr;
    QLabel *viewportDimensionsLabel = nullptr;
    QWidget *viewportEditContainer = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    RectEditWidget *viewportEdit = nullptr;
    VortanToolButton *resetViewportButton = nullptr;
    QLabel *zoomModeLabel = nullptr;
    QHBoxLayout *horizontalLayout_10 = nullptr;
    QComboBox *zoomModeEdit = nullptr;
    QFrame *line_2 = nullptr;
    QLabel *activeAreaLabel = nullptr;
    QLabel *aspectRatiolabel = nullptr;
    QHBoxLayout *horizontalLayout_11 = nullptr;
    SegmentedControl *aspectRatioWidget = nullptr;
    ControlledPropertyLabel *activeAreaDimensionsLabel = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    RectEditWidget *activeAreaEdit = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    VortanToolButton *resetActiveAreaToInputButton = nullptr;
    QToolButton *snapActiveAreaToSelectionButton = nullptr;
    QToolButton *resetActiveAreaToCanvasButton = nullptr;
    QFrame *samplingSectionLine = nullptr;
    QLabel *samplingSectionLabel = nullptr;
    QLabel *scalingModeLabel = nullptr;
    QHBoxLayout *scalingModeHorizontalLayout = nullptr;
    SegmentedControl *scalingModeWidget = nullptr;
    QLabel *scalerBypassedLabel = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class ScalerPropertiesWidget : public PropertiesWidgetContainer, private Ui::ScalerPropertiesWidget
{
    Q_OBJECT

public:
    ScalerPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration, QWidget *parent = nullptr);
    ~ScalerPropertiesWidget() override;

    void retranslate() override;
    void refreshProperties() override;
    int toolBarActionProperty() const override { return 0; }

    // Sends the viewport components whose edges the editor reports: x, y, width, height.
    void setViewportEdges(QRect rect, Vortan::Edges edges);
    // Sends the zoom mode of a combo entry; nothing for no entry.
    void setZoomModeIndex(int index);
    void setActiveArea(QRect rect);
    // Sends the interpolation of the current segment; nothing for no segment.
    void onScalingModeChanged(int index);
    // ScalingInterpolationMode: 0 Lanczos, 1 Nearest Neighbour.
    void setInterpolationMode(quint32 mode);
    // Show properties 5 to 8 (11 to 14) in their editor, whose signals are blocked meanwhile.
    void refreshViewport();
    void refreshActiveArea();

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;

private:
    // The rectangle from four properties (x, y, width, height); an invalid value reads as 0.
    QRect rectFrom(int firstProperty) const;
    static void showRect(RectEditWidget *editor, const QRect &rect);
};
