/*
 * Describes a second processor family with the same table-driven scheme: named labels, bindings
 * from property ids to labels and rules, flag entries, and the ids to refresh. A model change
 * passes through the base, which finds the entry for the property and writes the text by its rule.
 * Unlike a page with a fixed product name, this one also supplies code: the ProductType rule calls
 * back into productTypeText to turn a number into a name. Many rows depend on the hardware fitted,
 * so visibility flags matter as much as values, and an id usually has to be kept in step across
 * several tables.
 */
#include "processor_status_pages/NerinStatusWidget.h"

namespace {

using namespace ProcessorStatusForm;
using Rule = ProcessorStatusText::Rule;

// Supplies the rows that setupUi turns into widgets. The value label names given here are what the
// bindings and flags below search for, so spelling must agree exactly, as with
// managementMacAdddressDisplay, which is written the same way in both places.
const Layout &nerinLayout()
{
    // Built once at the first call and shared afterwards. Where the gap stands decides what a
    // hidden block leaves behind: here gap() comes before beginBlock, so the space remains when
    // ethTempsWidget is hidden. Rows made with translatedRow get their default back at a language
    // change; Product Type, for example, returns to "-" until property 9 is read again, and MAC
    // addresses 5 to 8 return to zeros until 73 to 76 are. Captions that a flag hides by object
    // name, such as ethMacAddress5Label, need that name as the second argument of their row.
    static const Layout layout{
        "NerinStatusWidget",
        "NerinStatusWidget",
        QSize(551, 962),
        {
            heading(QT_TRANSLATE_NOOP("NerinStatusWidget", "Firmware"), "firmwareHeader"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Firmware Version"), nullptr, "firmwareVersionDisplay", "0.0.0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Main MCU Version"), nullptr, "mainMCUVersionDisplay", "0.0.0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "HDMI MCU Version"), nullptr, "hdmiMCUVersionDisplay", "0.0.0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Main FPGA Version"), nullptr, "mainFpgaVersionDisplay",
                "0.0.0"),
            gap(),
            heading(QT_TRANSLATE_NOOP("NerinStatusWidget", "Hardware"), "hardwareHeader"),
            translatedRow(QT_TRANSLATE_NOOP("NerinStatusWidget", "Product Type"), "productTypeLabel",
                          "productTypeDisplay", "-"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Serial Number"), nullptr, "serialNumberDisplay", "-"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Management MAC Address"), nullptr,
                "managementMacAdddressDisplay", "00:00:00:00:00:00"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "FPGA MAC Address A"), nullptr, "fpgaMacAddressADisplay",
                "00:00:00:00:00:00"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "FPGA MAC Address B"), nullptr, "fpgaMacAddressBDisplay",
                "00:00:00:00:00:00"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "DIP Switches"), nullptr, "dipSwitchesDisplay", "-"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Boot Source"), nullptr, "bootSourceDisplay", "-"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Boot Reason"), nullptr, "bootReasonDisplay", "-"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Uptime"), nullptr, "uptimeDisplay", "-"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "User Storage Capacity (Available/Total)"),
                "userStorageCapacityLabel", "userStorageCapacityDisplay", "-"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "System Storage Capacity (Available/Total)"),
                "systemStorageCapacityLabel", "systemStorageCapacityDisplay", "-"),
            translatedRow(QT_TRANSLATE_NOOP("NerinStatusWidget", "Main Board Revision"), nullptr,
                          "mainBoardRevisionDisplay", "-"),
            translatedRow(QT_TRANSLATE_NOOP("NerinStatusWidget", "CEX Vendor"), nullptr, "cexVendorDisplay", "-"),
            translatedRow(QT_TRANSLATE_NOOP("NerinStatusWidget", "CEX Model"), nullptr, "cexModelDisplay", "-"),
            gap(),
            heading(QT_TRANSLATE_NOOP("NerinStatusWidget", "Network"), "networkHeader"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "IP Address"), nullptr, "ipAddressDisplay", "0.0.0.0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Subnet Mask"), nullptr, "subnetMaskDisplay", "0.0.0.0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Default Gateway"), nullptr, "defaultGatewayDisplay", "0.0.0.0"),
            gap(),
            heading(QT_TRANSLATE_NOOP("NerinStatusWidget", "Temperatures"), "temperatureHeader"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Ambient"), nullptr, "ambientTempDisplay", "0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Main"), nullptr, "mainTempDisplay", "0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "FPGA"), nullptr, "fpgaTempDisplay", "0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "PSU"), nullptr, "psuTempDisplay", "0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "CPU"), nullptr, "cpuTempDisplay", "0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "GPU"), nullptr, "gpuTempDisplay", "0"),
            translatedRow(QT_TRANSLATE_NOOP("NerinStatusWidget", "Overtemp State"), nullptr, "overtempStateDisplay",
                          "-"),
            gap(),
            heading(QT_TRANSLATE_NOOP("NerinStatusWidget", "Fans"), "fansHeader"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Fan 1 Status"), nullptr, "fan1StatusDisplay", "-"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Fan 1 Speed"), nullptr, "fan1SpeedDisplay", "0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Fan 2 Status"), nullptr, "fan2StatusDisplay", "-"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Fan 2 Speed"), nullptr, "fan2SpeedDisplay", "0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Fan 3 Status"), nullptr, "fan3StatusDisplay", "-"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Fan 3 Speed"), nullptr, "fan3SpeedDisplay", "0"),
            stretch(),
        },
        {
            heading(QT_TRANSLATE_NOOP("NerinStatusWidget", "Ethernet IO Card"), "ethHeader"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Present"), nullptr, "ethPresentDisplay", "-"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Board Revision"), nullptr, "ethBoardRevisionDisplay", "-"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "BOM Revision"), nullptr, "ethBomRevisionDisplay", "-"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "PHY Firmware Version"), "ethPhyFirmwareVersionHeader",
                "ethPhyFirmwareVersionDisplay", "0.0.0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "MAC Address 1"), "ethMacAddress1Label", "ethMacAddress1Display",
                "00:00:00:00:00:00"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "MAC Address 2"), "ethMacAddress2Label", "ethMacAddress2Display",
                "00:00:00:00:00:00"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "MAC Address 3"), "ethMacAddress3Label", "ethMacAddress3Display",
                "00:00:00:00:00:00"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "MAC Address 4"), "ethMacAddress4Label", "ethMacAddress4Display",
                "00:00:00:00:00:00"),
            translatedRow(QT_TRANSLATE_NOOP("NerinStatusWidget", "MAC Address 5"), "ethMacAddress5Label",
                          "ethMacAddress5Display", "00:00:00:00:00:00"),
            translatedRow(QT_TRANSLATE_NOOP("NerinStatusWidget", "MAC Address 6"), "ethMacAddress6Label",
                          "ethMacAddress6Display", "00:00:00:00:00:00"),
            translatedRow(QT_TRANSLATE_NOOP("NerinStatusWidget", "MAC Address 7"), "ethMacAddress7Label",
                          "ethMacAddress7Display", "00:00:00:00:00:00"),
            translatedRow(QT_TRANSLATE_NOOP("NerinStatusWidget", "MAC Address 8"), "ethMacAddress8Label",
                          "ethMacAddress8Display", "00:00:00:00:00:00"),
            gap(),
            beginBlock("ethTempsWidget", "gridLayout_5"),
            heading(QT_TRANSLATE_NOOP("NerinStatusWidget", "Ethernet IO Card Temperatures"), "ethTemperaturesHeader"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Copper PHY A"), "ethTempCopperPhyALabel",
                "ethTempCopperPhyADisplay", "0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Copper PHY B"), "ethTempCopperPhyBLabel",
                "ethTempCopperPhyBDisplay", "0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "SFP+ A"), "ethTempSfpALabel", "ethTempSfpADisplay", "0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "SFP+ B"), "ethTempSfpBLabel", "ethTempSfpBDisplay", "0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "SFP+ C"), "ethTempSfpCLabel", "ethTempSfpCDisplay", "0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "SFP+ D"), "ethTempSfpDLabel", "ethTempSfpDDisplay", "0"),
            endBlock(),
            gap(),
            heading(QT_TRANSLATE_NOOP("NerinStatusWidget", "Engine"), "engineHeader"),
            translatedRow(QT_TRANSLATE_NOOP("NerinStatusWidget", "Buffer Flip Delay"), "bufferFlipLabel",
                          "bufferFlipDisplay", "0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Port 1 Max Frame Time"), "maxFrameTime1Header",
                "maxFrameTime1Display", "0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Port 2 Max Frame Time"), "maxFrameTime2Header",
                "maxFrameTime2Display", "0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Port 3 Max Frame Time"), "maxFrameTime3Header",
                "maxFrameTime3Display", "0"),
            row(QT_TRANSLATE_NOOP("NerinStatusWidget", "Port 4 Max Frame Time"), "maxFrameTime4Header",
                "maxFrameTime4Display", "0"),
            stretch(),
        },
    };
    // The static outlives the call, so handing out a reference is sound and avoids copying the
    // rows.
    return layout;
}

const std::vector<AbstractProcessorStatusWidget::Binding> nerinBindings =
    AbstractProcessorStatusWidget::withSharedBindings({
        {5, "mainFpgaVersionDisplay", Rule::ValueText},
        {7, "mainMCUVersionDisplay", Rule::ThreeByteVersion},
        {8, "hdmiMCUVersionDisplay", Rule::ThreeByteVersion},
        {9, "productTypeDisplay", Rule::ProductType},
        {11, "managementMacAdddressDisplay", Rule::ValueText},
        {14, "fpgaMacAddressADisplay", Rule::ValueText},
        {15, "fpgaMacAddressBDisplay", Rule::ValueText},
        {28, "ambientTempDisplay", Rule::Temperature},
        {29, "mainTempDisplay", Rule::Temperature},
        {32, "fpgaTempDisplay", Rule::Temperature},
        {34, "psuTempDisplay", Rule::Temperature},
        {35, "cpuTempDisplay", Rule::Temperature},
        {36, "gpuTempDisplay", Rule::Temperature},
        {37, "ethTempCopperPhyADisplay", Rule::Temperature},
        {38, "ethTempCopperPhyBDisplay", Rule::Temperature},
        {39, "ethTempSfpADisplay", Rule::Temperature},
        {40, "ethTempSfpBDisplay", Rule::Temperature},
        {41, "ethTempSfpCDisplay", Rule::Temperature},
        {42, "ethTempSfpDDisplay", Rule::Temperature},
        {47, "fan3SpeedDisplay", Rule::FanSpeed},
        {50, "fan3StatusDisplay", Rule::FanStatus},
        {51, "mainBoardRevisionDisplay", Rule::Number},
        {52, "cexVendorDisplay", Rule::PlainText},
        {53, "cexModelDisplay", Rule::PlainText},
        {64, "ethPresentDisplay", Rule::YesNo},
        {65, "ethBoardRevisionDisplay", Rule::CardNumber},
        {66, "ethBomRevisionDisplay", Rule::CardNumber},
        {68, "ethPhyFirmwareVersionDisplay", Rule::FourByteVersion},
        {69, "ethMacAddress1Display", Rule::ValueText},
        {70, "ethMacAddress2Display", Rule::ValueText},
        {71, "ethMacAddress3Display", Rule::ValueText},
        {72, "ethMacAddress4Display", Rule::ValueText},
        {73, "ethMacAddress5Display", Rule::ValueText},
        {74, "ethMacAddress6Display", Rule::ValueText},
        {75, "ethMacAddress7Display", Rule::ValueText},
        {76, "ethMacAddress8Display", Rule::ValueText},
        {89, "bufferFlipDisplay", Rule::Nanoseconds},
        {90, "maxFrameTime1Display", Rule::Milliseconds},
        {91, "maxFrameTime2Display", Rule::Milliseconds},
        {92, "maxFrameTime3Display", Rule::Milliseconds},
        {93, "maxFrameTime4Display", Rule::Milliseconds},
    });

using NerinFlagUse = AbstractProcessorStatusWidget::FlagUse;
// Fan 3 needs its own warning entries because the shared ones cover only fans 1 and 2; a warning
// changes the label's colour and leaves its text alone. Visibility works at two levels for the
// card temperatures: 43 has no value binding and switches the whole ethTempsWidget block, while 37
// to 42 act on single value labels inside it. A label in a hidden block stays unseen whatever its
// own flag says, as Qt shows a child only when its parents are visible. Property 90 has no entry,
// so the port 1 frame time is not hidden by a flag, unlike ports 2 to 4.
const std::vector<AbstractProcessorStatusWidget::FlagBinding> nerinFlags =
    AbstractProcessorStatusWidget::withSharedFlags({
        {47, NerinFlagUse::Warning, {"fan3SpeedDisplay"}},
        {50, NerinFlagUse::Warning, {"fan3StatusDisplay"}},
        {37, NerinFlagUse::Visible, {"ethTempCopperPhyADisplay"}},
        {38, NerinFlagUse::Visible, {"ethTempCopperPhyBDisplay"}},
        {39, NerinFlagUse::Visible, {"ethTempSfpADisplay"}},
        {40, NerinFlagUse::Visible, {"ethTempSfpBDisplay"}},
        {41, NerinFlagUse::Visible, {"ethTempSfpCDisplay"}},
        {42, NerinFlagUse::Visible, {"ethTempSfpDDisplay"}},
        {43, NerinFlagUse::Visible, {"ethTempsWidget"}},
        {68, NerinFlagUse::Visible, {"ethPhyFirmwareVersionHeader", "ethPhyFirmwareVersionDisplay"}},
        {73, NerinFlagUse::Visible, {"ethMacAddress5Label", "ethMacAddress5Display"}},
        {74, NerinFlagUse::Visible, {"ethMacAddress6Label", "ethMacAddress6Display"}},
        {75, NerinFlagUse::Visible, {"ethMacAddress7Label", "ethMacAddress7Display"}},
        {76, NerinFlagUse::Visible, {"ethMacAddress8Label", "ethMacAddress8Display"}},
        {91, NerinFlagUse::Visible, {"maxFrameTime2Header", "maxFrameTime2Display"}},
        {92, NerinFlagUse::Visible, {"maxFrameTime3Header", "maxFrameTime3Display"}},
        {93, NerinFlagUse::Visible, {"maxFrameTime4Header", "maxFrameTime4Display"}},
    });

// 51 to 53 are read with the others, so that they show from the binding on.
const std::vector<int> nerinRefreshedValues = {0,  7,  8,  5,  9,  10, 11, 14, 15, 16, 17, 18, 19, 20, 21,
                                               22, 23, 51, 52, 53, 25, 26, 27, 28, 29, 32, 34, 35, 36, 37,
                                               38, 39, 40, 41, 42, 44, 45, 46, 47, 48, 49, 50, 64, 65, 66,
                                               68, 69, 70, 71, 72, 73, 74, 75, 76, 89, 90, 91, 92, 93};
// Each id of nerinFlags must be here, or a row could keep the visibility of the previous model
// until its flag next changes. 43 appears only in this list and not among the refreshed values,
// since it carries no text. 45, 46, 48, 49, 21 and 23 have no entry in the table above and rely on
// the shared flags.
const std::vector<int> nerinRefreshedFlags = {37, 38, 39, 40, 41, 42, 43, 73, 74, 75, 76, 68,
                                              91, 92, 93, 45, 46, 47, 48, 49, 50, 21, 23};

} // namespace

// Defines the form's member, not the page's: the Ui struct of the same name only lays out widgets,
// and the values arrive later through the bindings.
void Ui::NerinStatusWidget::setupUi(QWidget *page)
{
    // The layout is passed by reference and reused for each page; only the widgets are created
    // anew under this page.
    build(page, nerinLayout());
}

// The order matters twice. The form exists once the base constructor has returned, and inside this
// body virtual calls reach NerinStatusWidget's own productTypeText, which they would not do during
// the base constructor.
NerinStatusWidget::NerinStatusWidget(QWidget *parent) : FamilyStatusWidget(parent)
{
    // The arguments follow the field order of Page: context, form, bindings, flags, refreshed
    // values, refreshed flags. The last two have the same type, as do the bindings' and flags'
    // neighbours in purpose, so swapping the two id lists would still compile but would refresh
    // the wrong things.
    bindPage({"NerinStatusWidget", this, &nerinBindings, &nerinFlags, &nerinRefreshedValues, &nerinRefreshedFlags});
}

// Nothing to release here: the tables are static and the class declares no data.
NerinStatusWidget::~NerinStatusWidget() = default;

// Reached through Rule::ProductType, which binds property 9 to productTypeDisplay. The names are
// returned as they are, without a translation lookup, so they read the same in each language. A
// code of 9 gives "Orlen"; a code of 8 matches no case and gives the empty string, which the base
// shows as "Unknown".
QString NerinStatusWidget::productTypeText(uint code) const
{
    switch (code) {
    case 7:
        return QStringLiteral("Varro");
    case 9:
        return QStringLiteral("Orlen");
    // Zero is a type with its own name and not a mark for a missing one, so it must not be folded
    // into the default.
    case 0:
        return QStringLiteral("R&D");
    // The empty string is a signal to the caller, not a text to show. A new product type needs its
    // case above, otherwise it ends up here and reads "Unknown".
    default:
        return QString();
    }
}
