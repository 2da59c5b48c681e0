/*
 * Describes the Casko status page as data: a form layout, a table from value numbers to display
 * fields, a table from flag numbers to visible parts, and the lists of numbers to refresh. The
 * tables meet the layout only through object names, so both sides must spell a name alike. setupUi
 * hands the layout to build, while the constructor hands the tables to bindPage. Adding a field
 * therefore means a row in the layout, a binding with its rule and an entry in the refresh list.
 */
#include "widgets/processor_status/CaskoStatusWidget.h"

namespace {

using namespace ProcessorStatusForm;
using Rule = ProcessorStatusText::Rule;

// Holds the form as two lists of entries, each closed by stretch(). A row passes its caption, a
// label name or nullptr, the name of its display and a text such as "0.0.0". Display names are
// unique across both lists, although captions repeat: "Present" stands under several cards, and
// only dviPresentDisplay or sdiPresentDisplay tells them apart. The entries between beginBlock and
// endBlock belong to ethExpCardWidget, including the gap before the heading, so hiding that widget
// leaves no hole. The "Dropped Packets" heading comes after endBlock and is not affected.
const Layout &caskoLayout()
{
    // Built on the first call and kept for the rest of the program, so later pages share the same
    // object and the returned reference stays valid.
    static const Layout layout{
        "CaskoStatusWidget",
        "CaskoStatusWidget",
        QSize(660, 868),
        {
            heading("Firmware", "firmwareHeader"),
            row("Firmware Version", nullptr, "firmwareVersionDisplay", "0.0.0"),
            row("Bootloader Version", nullptr, "bootloaderVersionDisplay", "0.0.0"),
            row("PIC Version", nullptr, "picVersionDisplay", "0.0.0"),
            row("Front Panel Version", nullptr, "frontPanelVersionDisplay", "0.0.0"),
            row("Main FPGA Version", nullptr, "mainFpgaVersionDisplay", "0.0"),
            row("DSP FPGA Version", nullptr, "dspFpgaVersionDisplay", "0.0"),
            gap(),
            heading("Hardware", "hardwareHeader"),
            translatedRow("Product Type", "productTypeLabel", "productTypeDisplay", "Casko"),
            row("Serial Number", nullptr, "serialNumberDisplay", "-"),
            row("Management MAC Address", nullptr, "managementMacAdddressDisplay", "00:00:00:00:00:00"),
            row("DSP MAC Address 2", nullptr, "dspMacAddress2Display", "00:00:00:00:00:00"),
            row("Main FPGA MAC Address", nullptr, "mainFpgaMacAddressDisplay", "00:00:00:00:00:00"),
            row("DIP Switches", nullptr, "dipSwitchesDisplay", "-"),
            row("Boot Source", nullptr, "bootSourceDisplay", "-"),
            row("Boot Reason", nullptr, "bootReasonDisplay", "-"),
            row("Uptime", nullptr, "uptimeDisplay", "-"),
            row("User Storage Capacity (Available/Total)", nullptr, "userStorageCapacityDisplay", "-"),
            row("System Storage Capacity (Available/Total)", "systemStorageCapacityLabel",
                "systemStorageCapacityDisplay", "-"),
            gap(),
            heading("Network", "networkHeader"),
            row("IP Address", nullptr, "ipAddressDisplay", "0.0.0.0"),
            row("Subnet Mask", nullptr, "subnetMaskDisplay", "0.0.0.0"),
            row("Default Gateway", nullptr, "defaultGatewayDisplay", "0.0.0.0"),
            gap(),
            heading("Temperatures", "temperatureHeader"),
            row("Front", nullptr, "frontTempDisplay", "0"),
            row("Rear", nullptr, "rearTempDisplay", "0"),
            row("FPGA", nullptr, "fpgaTempDisplay", "0"),
            row("DSP", nullptr, "dspTempDisplay", "0"),
            translatedRow("Overtemp State", nullptr, "overtempStateDisplay", "-"),
            gap(),
            heading("Fans", "fansHeader"),
            row("Fan 1 Status", nullptr, "fan1StatusDisplay", "-"),
            row("Fan 1 Speed", nullptr, "fan1SpeedDisplay", "0"),
            row("Fan 2 Status", nullptr, "fan2StatusDisplay", "-"),
            row("Fan 2 Speed", nullptr, "fan2SpeedDisplay", "0"),
            stretch(),
        },
        {
            heading("DVI IO Card", "dviHeader"),
            row("Present", nullptr, "dviPresentDisplay", "-"),
            row("Revision", nullptr, "dviRevisionDisplay", "-"),
            row("Serial", nullptr, "dviSerialDisplay", "-"),
            row("FPGA Version", nullptr, "dviFpgaVersionDisplay", "0.0"),
            gap(),
            heading("SDI IO Card", "sdiHeader"),
            row("Present", nullptr, "sdiPresentDisplay", "-"),
            row("Revision", nullptr, "sdiRevisionDisplay", "-"),
            row("Serial", nullptr, "sdiSerialDisplay", "-"),
            gap(),
            heading("DMX IO Card", "dmxHeader"),
            row("Present", nullptr, "dmxPresentDisplay", "-"),
            row("Revision", nullptr, "dmxRevisionDisplay", "-"),
            row("Serial", nullptr, "dmxSerialDisplay", "-"),
            gap(),
            heading("Ethernet IO Card", "ethHeader"),
            row("Present", nullptr, "ethPresentDisplay", "-"),
            row("Revision", nullptr, "ethRevisionDisplay", "-"),
            row("Serial", nullptr, "ethSerialDisplay", "-"),
            row("MAC Address 1", "ethMacAddress1Label", "ethMacAddress1Display", "00:00:00:00:00:00"),
            row("MAC Address 2", "ethMacAddress2Label", "ethMacAddress2Display", "00:00:00:00:00:00"),
            row("MAC Address 3", "ethMacAddress3Label", "ethMacAddress3Display", "00:00:00:00:00:00"),
            row("MAC Address 4", "ethMacAddress4Label", "ethMacAddress4Display", "00:00:00:00:00:00"),
            beginBlock("ethExpCardWidget", "gridLayout_3"),
            gap(),
            heading("Ethernet Expansion IO Card", "ethExpHeader"),
            row("Present", nullptr, "ethExpPresentDisplay", "-"),
            row("Revision", nullptr, "ethExpRevisionDisplay", "-"),
            row("Serial", nullptr, "ethExpSerialDisplay", "-"),
            row("FPGA Version", nullptr, "ethExpFpgaVersionDisplay", "0.0"),
            row("MAC Address 1", "ethExpMacAddress1Label", "ethExpMacAddress1Display", "00:00:00:00:00:00"),
            row("MAC Address 2", "ethExpMacAddress2Label", "ethExpMacAddress2Display", "00:00:00:00:00:00"),
            endBlock(),
            heading("Dropped Packets", "packetHeader"),
            gap(),
            row("Port 1", "droppedPackets1Label", "droppedPackets1Display", "0/0/0/0/0"),
            row("Port 2", "droppedPackets2Label", "droppedPackets2Display", "0/0/0/0/0"),
            row("Port 3", "droppedPackets3Label", "droppedPackets3Display", "0/0/0/0/0"),
            row("Port 4", "droppedPackets4Label", "droppedPackets4Display", "0/0/0/0/0"),
            row("Port 5", "droppedPackets5Label", "droppedPackets5Display", "0/0/0/0/0"),
            row("Port 6", "droppedPackets6Label", "droppedPackets6Display", "0/0/0/0/0"),
            stretch(),
        },
    };
    return layout;
}

// Each entry joins a value number, the display that shows it and the rule that turns it into text.
// For example, value 54 goes to dviPresentDisplay as YesNo and value 55 to dviRevisionDisplay as
// CardNumber. Similar captions do not imply the same rule: mainFpgaVersionDisplay uses ValueText,
// but dviFpgaVersionDisplay uses PlainText. The numbers have gaps, such as 66 and 68 within the
// Ethernet card, so they cannot be derived from the row order. Some displays of the layout, such
// as uptimeDisplay, have no entry in this list, which passes through withSharedBindings.
const std::vector<AbstractProcessorStatusWidget::Binding> caskoBindings =
    AbstractProcessorStatusWidget::withSharedBindings({
        {2, "bootloaderVersionDisplay", Rule::VersionPair},
        {3, "picVersionDisplay", Rule::VersionPair},
        {4, "frontPanelVersionDisplay", Rule::VersionPair},
        {5, "mainFpgaVersionDisplay", Rule::ValueText},
        {6, "dspFpgaVersionDisplay", Rule::ValueText},
        {11, "managementMacAdddressDisplay", Rule::ValueText},
        {12, "dspMacAddress2Display", Rule::ValueText},
        {13, "mainFpgaMacAddressDisplay", Rule::ValueText},
        {30, "frontTempDisplay", Rule::Temperature},
        {31, "rearTempDisplay", Rule::Temperature},
        {32, "fpgaTempDisplay", Rule::Temperature},
        {33, "dspTempDisplay", Rule::Temperature},
        {54, "dviPresentDisplay", Rule::YesNo},
        {55, "dviRevisionDisplay", Rule::CardNumber},
        {56, "dviSerialDisplay", Rule::PlainText},
        {57, "dviFpgaVersionDisplay", Rule::PlainText},
        {58, "sdiPresentDisplay", Rule::YesNo},
        {59, "sdiRevisionDisplay", Rule::CardNumber},
        {60, "sdiSerialDisplay", Rule::PlainText},
        {61, "dmxPresentDisplay", Rule::YesNo},
        {62, "dmxRevisionDisplay", Rule::CardNumber},
        {63, "dmxSerialDisplay", Rule::PlainText},
        {64, "ethPresentDisplay", Rule::YesNo},
        {65, "ethRevisionDisplay", Rule::CardNumber},
        {67, "ethSerialDisplay", Rule::PlainText},
        {69, "ethMacAddress1Display", Rule::ValueText},
        {70, "ethMacAddress2Display", Rule::ValueText},
        {71, "ethMacAddress3Display", Rule::ValueText},
        {72, "ethMacAddress4Display", Rule::ValueText},
        {77, "ethExpPresentDisplay", Rule::YesNo},
        {78, "ethExpRevisionDisplay", Rule::CardNumber},
        {79, "ethExpSerialDisplay", Rule::PlainText},
        {80, "ethExpFpgaVersionDisplay", Rule::PlainText},
        {81, "ethExpMacAddress1Display", Rule::ValueText},
        {82, "ethExpMacAddress2Display", Rule::ValueText},
        {83, "droppedPackets1Display", Rule::DroppedPackets},
        {84, "droppedPackets2Display", Rule::DroppedPackets},
        {85, "droppedPackets3Display", Rule::DroppedPackets},
        {86, "droppedPackets4Display", Rule::DroppedPackets},
        {87, "droppedPackets5Display", Rule::DroppedPackets},
        {88, "droppedPackets6Display", Rule::DroppedPackets},
    });

using CaskoFlagUse = AbstractProcessorStatusWidget::FlagUse;
// These flags control whether parts of the page are visible. Flag 77 covers the whole
// ethExpCardWidget block with one name. Ports 5 and 6 are plain rows outside a block, so each
// needs two names, the display and its caption; without the "caption:" entry the caption would be
// left standing alone. The numbers are shared with the value table: 87 as a value fills
// droppedPackets5Display, and as a flag it governs that row.
const std::vector<AbstractProcessorStatusWidget::FlagBinding> caskoFlags =
    AbstractProcessorStatusWidget::withSharedFlags({
        {77, CaskoFlagUse::Visible, {"ethExpCardWidget"}},
        {87, CaskoFlagUse::Visible, {"caption:droppedPackets5Display", "droppedPackets5Display"}},
        {88, CaskoFlagUse::Visible, {"caption:droppedPackets6Display", "droppedPackets6Display"}},
    });

// Contains the number of every binding listed above, plus others such as 0, 1 and 10 that have no
// entry in that list. A new binding needs its number here as well to keep this match. Numbers that
// this page does not use, such as 66 or 73, are left out.
const std::vector<int> caskoRefreshedValues = {0,  1,  2,  3,  4,  5,  6,  10, 11, 12, 13, 16, 17, 18, 19,
                                               20, 21, 22, 23, 25, 26, 27, 30, 31, 32, 33, 44, 45, 46, 48,
                                               49, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 67, 69,
                                               70, 71, 72, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88};
// Flags are listed apart from values, though each number here also occurs in caskoRefreshedValues.
// 77, 87 and 88 belong to the flag table above; the others have no entry in its list.
const std::vector<int> caskoRefreshedFlags = {45, 46, 48, 49, 77, 87, 88, 21, 23};

} // namespace

void Ui::CaskoStatusWidget::setupUi(QWidget *page)
{
    build(page, caskoLayout());
}

CaskoStatusWidget::CaskoStatusWidget(QWidget *parent) : FamilyStatusWidget(parent)
{
    // The tables are passed by address, which works because they are constants of this file that
    // outlive every page. The name is the same string that opens the layout.
    bindPage({"CaskoStatusWidget", this, &caskoBindings, &caskoFlags, &caskoRefreshedValues, &caskoRefreshedFlags});
}

CaskoStatusWidget::~CaskoStatusWidget() = default;
