#include "processor_status_pages/SelvinStatusWidget.h"

#include <QLabel>

namespace {

using namespace ProcessorStatusForm;
using Rule = ProcessorStatusText::Rule;

const Layout &selvinLayout()
{
    static const Layout layout{
        "SelvinStatusWidget",
        "SelvinStatusWidget",
        QSize(613, 482),
        {
            heading(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Firmware"), "firmwareHeader"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Firmware Version"), "label_3", "firmwareVersionDisplay",
                "0.0.0"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Bootloader Version"), "label_4", "bootloaderVersionDisplay",
                "0.0.0"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "FPGA Version"), "label_18", "fpgaVersionDisplay", "0.0"),
            gap(),
            heading(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Hardware"), "hardwareHeader"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Product Type"), "productTypeLabel", "productTypeDisplay", "-"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Serial Number"), "label_10", "serialNumberDisplay", "-"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Management MAC Address"), "managementMacAddressLabel",
                "managementMacAddressDisplay", "00:00:00:00:00:00"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Ethernet IO MAC Address 1"), "ethMacAddress1Label",
                "ethMacAddress1Display", "00:00:00:00:00:00"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Ethernet IO MAC Address 2"), "ethMacAddress2Label",
                "ethMacAddress2Display", "00:00:00:00:00:00"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Ethernet IO MAC Address 3"), "ethMacAddress3Label",
                "ethMacAddress3Display", "00:00:00:00:00:00"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Ethernet IO MAC Address 4"), "ethMacAddress4Label",
                "ethMacAddress4Display", "00:00:00:00:00:00"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "DIP Switches"), "label_14", "dipSwitchesDisplay", "-"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Boot Source"), "label_20", "bootSourceDisplay", "-"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Boot Reason"), "bootReasonLabel", "bootReasonDisplay", "-"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Uptime"), "label_15", "uptimeDisplay", "-"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "User Storage Capacity (Available/Total)"), "label_16",
                "userStorageCapacityDisplay", "-"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "System Storage Capacity (Available/Total)"),
                "systemStorageCapacityLabel", "systemStorageCapacityDisplay", "-"),
            stretch(),
        },
        {
            heading(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Network"), "networkHeader"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "IP Address"), "label_57", "ipAddressDisplay", "0.0.0.0"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Subnet Mask"), "label_60", "subnetMaskDisplay", "0.0.0.0"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Default Gateway"), "label_61", "defaultGatewayDisplay",
                "0.0.0.0"),
            gap(),
            heading(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Dropped Packets"), "packetHeader"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Port 1"), "droppedPackets1Label", "droppedPackets1Display",
                "0/0/0"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Port 2"), "droppedPackets2Label", "droppedPackets2Display",
                "0/0/0"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Port 3"), "droppedPackets3Label", "droppedPackets3Display",
                "0/0/0"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Port 4"), "droppedPackets4Label", "droppedPackets4Display",
                "0/0/0"),
            gap(),
            heading(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Temperature"), "temperatureHeader"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "DSP"), "label_113", "dspTempDisplay", "0"),
            translatedRow(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Overtemp State"), "label", "overtempStateDisplay",
                          "-"),
            gap(),
            heading(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Fan"), "fanHeader"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Fan Status"), "fan1StatusLabel", "fan1StatusDisplay", "-"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Fan Speed"), "fan1SpeedLabel", "fan1SpeedDisplay", "0"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Fan Status"), "fan2StatusLabel", "fan2StatusDisplay", "-"),
            row(QT_TRANSLATE_NOOP("SelvinStatusWidget", "Fan Speed"), "fan2SpeedLabel", "fan2SpeedDisplay", "0"),
            stretch(),
        },
    };
    return layout;
}

const std::vector<AbstractProcessorStatusWidget::Binding> selvinBindings =
    AbstractProcessorStatusWidget::withSharedBindings({
        {2, "bootloaderVersionDisplay", Rule::VersionPair},
        {5, "fpgaVersionDisplay", Rule::ValueText},
        {9, "productTypeDisplay", Rule::ProductType},
        {11, "managementMacAddressDisplay", Rule::ValueText},
        {33, "dspTempDisplay", Rule::Temperature},
        {69, "ethMacAddress1Display", Rule::ValueText},
        {70, "ethMacAddress2Display", Rule::ValueText},
        {71, "ethMacAddress3Display", Rule::ValueText},
        {72, "ethMacAddress4Display", Rule::ValueText},
        {83, "droppedPackets1Display", Rule::DroppedPackets},
        {84, "droppedPackets2Display", Rule::DroppedPackets},
        {85, "droppedPackets3Display", Rule::DroppedPackets},
        {86, "droppedPackets4Display", Rule::DroppedPackets},
    });

using SelvinFlagUse = AbstractProcessorStatusWidget::FlagUse;
const std::vector<AbstractProcessorStatusWidget::FlagBinding> selvinFlags =
    AbstractProcessorStatusWidget::withSharedFlags({
        {84, SelvinFlagUse::Visible, {"droppedPackets2Label", "droppedPackets2Display"}},
        {85, SelvinFlagUse::Visible, {"droppedPackets3Label", "droppedPackets3Display"}},
        {86, SelvinFlagUse::Visible, {"droppedPackets4Label", "droppedPackets4Display"}},
    });

const std::vector<int> selvinRefreshedValues = {0,  1,  2,  5,  10, 9,  11, 16, 17, 18, 19, 20, 21, 22, 23, 25,
                                                26, 27, 33, 44, 45, 46, 48, 49, 69, 70, 71, 72, 83, 84, 85, 86};
const std::vector<int> selvinRefreshedFlags = {45, 46, 48, 49, 84, 85, 86, 21, 23};

} // namespace

void Ui::SelvinStatusWidget::setupUi(QWidget *page)
{
    build(page, selvinLayout());
    caption(QStringLiteral("overtempStateDisplay"))->setLayoutDirection(Qt::LeftToRight);
}

SelvinStatusWidget::SelvinStatusWidget(QWidget *parent) : FamilyStatusWidget(parent)
{
    bindPage(
        {"SelvinStatusWidget", this, &selvinBindings, &selvinFlags, &selvinRefreshedValues, &selvinRefreshedFlags});
    // The boot reason is not shown on this family; its label still follows the model.
    caption(QStringLiteral("bootReasonDisplay"))->hide();
    display(QStringLiteral("bootReasonDisplay"))->hide();
}

SelvinStatusWidget::~SelvinStatusWidget() = default;

QString SelvinStatusWidget::productTypeText(uint code) const
{
    switch (code) {
    case 0:
        return translated("R&D");
    case 3:
        return translated("Dunlo");
    case 4:
        return translated("Ferro");
    default:
        return QString();
    }
}
