#pragma once
// The side-column panel of the unit's external control, over property model 23 of the platform
// configuration (the live-control property model), in four sections: IP control with the raw TCP
// and HTTP servers' addresses; DMX, Art-Net and sACN live control (protocol, universe, control
// profile from the profile library, start address shown from 1, the profile's channel table);
// processor stacking (mode, stack id and name, the members found, the errors); and the front
// buttons (enable, what Freeze does, the frame it shows). The channel table's height is kept under
// "Geometry/LiveControlProfileSplitter".
//
// Every shown value is the model's. Typed universes and start addresses go on Enter or focus loss,
// arrows and the wheel at once. The Art-Net universe is a 15-bit port address (0 to 32767); a
// profile fills channels start to start + count - 1 of the 512, so the start address goes up to
// 513 - count, and a profile of more than 512 channels leaves no start address to choose. Member
// names come from other units and are shown as plain text. Main thread only.

#include "property_widgets/PropertiesWidgetContainer.h"

#include <memory>

class FramePickerButton;
class PlatformConfiguration;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QTreeView;
class QVBoxLayout;
class SegmentedControl;
class VortanSplitter;

namespace Ui {
// The form of the live control panel; each grid is the layout of its own container widget.
struct LiveControlPropertiesWidget
{
    QVBoxLayout *liveControlPropertiesLayout = nullptr;

    QWidget *ipControlContainer = nullptr;
    QGridLayout *ipControlContainerLayout = nullptr;
    QLabel *ipLabel = nullptr;
    QLabel *ipEnableLabel = nullptr;
    QCheckBox *ipEnableEdit = nullptr;
    QWidget *transportsContainer = nullptr;
    QGridLayout *transportsContainerLayout = nullptr;
    QLabel *telnetLabel = nullptr;
    QLabel *telnetAddressDisplay = nullptr;
    QLabel *label = nullptr;
    QLabel *telnetPortDisplay = nullptr;
    QLabel *webLabel = nullptr;
    QLabel *webAddressDisplay = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *webPortDisplay = nullptr;

    QFrame *liveControlSeparator = nullptr;
    QWidget *liveControlContainer = nullptr;
    QGridLayout *liveControlContainerLayout = nullptr;
    QLabel *liveLabel = nullptr;
    QLabel *liveEnableLabel = nullptr;
    QCheckBox *liveEnableEdit = nullptr;
    QLabel *protocolLabel = nullptr;
    QComboBox *protocolEdit = nullptr;
    QWidget *protocolContainer = nullptr;
    QVBoxLayout *protocolContainerLayout = nullptr;
    QWidget *universeContainer = nullptr;
    QGridLayout *universeContainerLayout = nullptr;
    QLabel *universeLabel = nullptr;
    QSpinBox *universeEdit = nullptr;
    QWidget *profileContainer = nullptr;
    QGridLayout *profileContainerLayout = nullptr;
    QLabel *profileLabel = nullptr;
    QHBoxLayout *profileLayout = nullptr;
    QComboBox *profileEdit = nullptr;
    QToolButton *importButton = nullptr;
    QLabel *startAddressLabel = nullptr;
    QSpinBox *startAddressEdit = nullptr;
    VortanSplitter *splitter = nullptr;

    QFrame *stackingSeparator = nullptr;
    QWidget *stackingContainer = nullptr;
    QGridLayout *stackingContainerLayout = nullptr;
    QLabel *stackingLabel = nullptr;
    QLabel *modeLabel = nullptr;
    SegmentedControl *modeEdit = nullptr;
    QLabel *stackIdLabel = nullptr;
    QSpinBox *stackIdEdit = nullptr;
    QLabel *stackingNameLabel = nullptr;
    QLineEdit *stackingNameEdit = nullptr;
    QLabel *stackingMemberLabel = nullptr;
    QScrollArea *stackingMemberScrollArea = nullptr;
    QLabel *stackingMemberWidget = nullptr;
    QLabel *errorWidget = nullptr;

    QFrame *buttonsSeparator = nullptr;
    QWidget *buttonsContainer = nullptr;
    QGridLayout *buttonsContainerLayout = nullptr;
    QLabel *buttonsLabel = nullptr;
    QLabel *enableButtonsLabel = nullptr;
    QCheckBox *enableButtonsEdit = nullptr;
    QLabel *freezeButtonBehaviourLabel = nullptr;
    QComboBox *freezeButtonBehaviourEdit = nullptr;
    QLabel *frameSelectLabel = nullptr;
    FramePickerButton *frameButton = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class LiveControlPropertiesWidget : public PropertiesWidgetContainer, private Ui::LiveControlPropertiesWidget
{
    Q_OBJECT

public:
    // The highest Art-Net universe: Net, Sub-Net and Universe make a 15-bit port address.
    static constexpr int MaximumArtNetUniverse = 32767;
    static constexpr int MaximumSacnUniverse = 63999;
    static constexpr int ChannelsPerUniverse = 512;

    LiveControlPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration, QWidget *parent = nullptr);
    ~LiveControlPropertiesWidget() override;

    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void retranslate() override;
    void refreshProperties() override;

    QTreeView *profileTable() const { return m_profileTable; }

private:
    enum Property {
        AvailableProtocols = 1,
        Protocol = 2,
        Universe = 3,
        Profile = 5,
        ChannelCount = 6,
        StartAddress = 7,
        ProfileTable = 8,
        LiveEnabled = 9,
        IpEnabled = 11,
        TelnetAddress = 14,
        TelnetPort = 15,
        WebAddress = 16,
        WebPort = 17,
        Mode = 20,
        StackId = 21,
        StackName = 22,
        Members = 25,
        Errors = 26,
        ButtonsEnabled = 27,
        FreezeBehaviourId = 28,
        FreezeFrame = 29,
    };

    void connectControls();
    void send(int property, const QVariant &value);
    void showChannelCount(const QVariant &value);
    // The universe box's message: the range the protocol reaches, and a stored universe beyond it.
    void showUniverseRange(uint protocol, uint universe);
    void fitMemberList();

    QTreeView *m_profileTable = nullptr;
};
