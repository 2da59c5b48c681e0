#pragma once
// The "Network" panel (editor id 30) over the output property model: the network bit depth
// (property 7: 8, 10 or 12), the additional video delay in frames (8, 0 to the platform's
// maximum), the model's low-latency action with its warning (14, 15), the genlock and frame rate
// multiplication sections, loop cable redundancy with Apply and Cancel in its header, the network
// load gauge (hidden under the configuration variant, 4) and the capacity warning (flag 13 of
// 50). The genlock section needs feature bit 20 or 26, cable redundancy bit 21. Where the camera
// panel exists (editor id 31 registered) the phase offset row and the frame rate multiplication
// section stay there and never show here. While the unit follows the leader of stack group 8 an
// overlay covers the genlock and frame rate multiplication sections and the genlock section is
// disabled; the rest stays editable. Main thread.

#include "property_widgets/StackingPropertiesWidgetContainer.h"

#include <memory>

class ActionCheckBox;
class FrmPropertiesWidget;
class GenlockPropertiesWidget;
class NetworkLoadWidget;
class NetworkRedundancyWidget;
class PlatformConfiguration;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QSpinBox;
class QVBoxLayout;
class VortanToolButton;

namespace Ui {
// The panel's form, built on the content widget.
class NetworkPropertiesWidget
{
public:
    QVBoxLayout *topLayout = nullptr;
    QWidget *videoWidgetsContainer = nullptr;
    QGridLayout *videoLayout = nullptr;
    QLabel *videoLabel = nullptr;
    QLabel *bitDepthLabel = nullptr;
    QComboBox *bitDepthEdit = nullptr;
    QLabel *frameDelayLabel = nullptr;
    QSpinBox *frameDelayEdit = nullptr;
    QLabel *frameDelayUnitLabel = nullptr;
    QLabel *lowLatencyLabel = nullptr;
    ActionCheckBox *lowLatencyEdit = nullptr;
    QLabel *lowLatencyWarningLabel = nullptr;
    QWidget *genlockContainer = nullptr;
    QLabel *genlockLabel = nullptr;
    GenlockPropertiesWidget *genlockWidget = nullptr;
    QWidget *frameRateMultiplicationContainer = nullptr;
    QLabel *frameRateMultiplicationLabel = nullptr;
    FrmPropertiesWidget *frameRateMultiplicationWidget = nullptr;
    QWidget *cableRedundancyContainer = nullptr;
    QHBoxLayout *cableRedundancyHeaderLayout = nullptr;
    QLabel *cableRedundancyLabel = nullptr;
    VortanToolButton *applyCableRedundancyEditButton = nullptr;
    VortanToolButton *cancelCableRedundancyEditButton = nullptr;
    NetworkRedundancyWidget *networkRedundancyWidget = nullptr;
    QWidget *networkContainer = nullptr;
    QLabel *networkLabel = nullptr;
    NetworkLoadWidget *networkLoadWidget = nullptr;
    QLabel *capacityWarningLabel = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class NetworkPropertiesWidget : public StackingPropertiesWidgetContainer, private Ui::NetworkPropertiesWidget
{
    Q_OBJECT

public:
    NetworkPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration, QWidget *parent = nullptr);
    ~NetworkPropertiesWidget() override;

    const Ui::NetworkPropertiesWidget &form() const { return *this; }
    bool hasCameraPanel() const { return m_hasCameraPanel; }

    QString title() const override;
    void refreshProperties() override;
    void retranslate() override;

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void setContentEnabled(bool enabled) override;
    QList<StackingOverlayWidget *> createOverlays() override;

private:
    void alignLabelColumns();

    bool m_hasCameraPanel = false;
};
