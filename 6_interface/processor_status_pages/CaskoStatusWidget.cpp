/*
 * Drives a read-only hardware page from static tables instead of per-label code. The layout
 * creates named labels, the bindings tie a model property id to one of those names and to a
 * display rule, the flag table hides or colours widgets, and two id lists say what a full refresh
 * reads again. The base classes build the form first, then the constructor hands the tables to
 * bindPage, and from there the base does the updating. Widget names are the link between layout
 * and tables, so a renamed label must be renamed in both.
 */
#include "processor_status_pages/CaskoStatusWidget.h"

namespace {

using namespace ProcessorStatusForm;
using Rule = ProcessorStatusText::Rule;

// Gives the form description that setupUi builds from. Captions are wrapped in QT_TRANSLATE_NOOP,
// which only marks them for extraction and leaves the source text in place, so the table can be
// built once and still serve each language. The context string must stay "CaskoStatusWidget"
// throughout, or the lookup misses the extracted entry. Repeated captions such as "Present" share
// one entry in that context.
const Layout &caskoLayout()
{
    // A function-local static is built at the first call and then shared by later pages, so it
    // must stay free of per-page state. The two inner lists are the left and right columns, in
    // display order. Rows between beginBlock and endBlock belong to the named widget and disappear
    // with it, which is why the expansion card's gap stands inside ethExpCardWidget. Product Type
    // has no binding on this page, and 9 is not in the refresh list, so its label keeps the
    // default "Casko". Defaults set by translatedRow come back at each language change, until the
    // model is read again.
    static const Layout layout{
        "CaskoStatusWidget",
        "CaskoStatusWidget",
        QSize(660, 868),
        {
            heading(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Firmware"), "firmwareHeader"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Firmware Version"), nullptr, "firmwareVersionDisplay", "0.0.0"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Bootloader Version"), nullptr, "bootloaderVersionDisplay",
                "0.0.0"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "PIC Version"), nullptr, "picVersionDisplay", "0.0.0"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Front Panel Version"), nullptr, "frontPanelVersionDisplay",
                "0.0.0"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Main FPGA Version"), nullptr, "mainFpgaVersionDisplay", "0.0"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "DSP FPGA Version"), nullptr, "dspFpgaVersionDisplay", "0.0"),
            gap(),
            heading(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Hardware"), "hardwareHeader"),
            translatedRow(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Product Type"), "productTypeLabel",
                          "productTypeDisplay", "Casko"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Serial Number"), nullptr, "serialNumberDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Management MAC Address"), nullptr,
                "managementMacAdddressDisplay", "00:00:00:00:00:00"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "DSP MAC Address 2"), nullptr, "dspMacAddress2Display",
                "00:00:00:00:00:00"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Main FPGA MAC Address"), nullptr, "mainFpgaMacAddressDisplay",
                "00:00:00:00:00:00"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "DIP Switches"), nullptr, "dipSwitchesDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Boot Source"), nullptr, "bootSourceDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Boot Reason"), nullptr, "bootReasonDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Uptime"), nullptr, "uptimeDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "User Storage Capacity (Available/Total)"), nullptr,
                "userStorageCapacityDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "System Storage Capacity (Available/Total)"),
                "systemStorageCapacityLabel", "systemStorageCapacityDisplay", "-"),
            gap(),
            heading(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Network"), "networkHeader"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "IP Address"), nullptr, "ipAddressDisplay", "0.0.0.0"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Subnet Mask"), nullptr, "subnetMaskDisplay", "0.0.0.0"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Default Gateway"), nullptr, "defaultGatewayDisplay", "0.0.0.0"),
            gap(),
            heading(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Temperatures"), "temperatureHeader"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Front"), nullptr, "frontTempDisplay", "0"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Rear"), nullptr, "rearTempDisplay", "0"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "FPGA"), nullptr, "fpgaTempDisplay", "0"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "DSP"), nullptr, "dspTempDisplay", "0"),
            translatedRow(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Overtemp State"), nullptr, "overtempStateDisplay",
                          "-"),
            gap(),
            heading(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Fans"), "fansHeader"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Fan 1 Status"), nullptr, "fan1StatusDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Fan 1 Speed"), nullptr, "fan1SpeedDisplay", "0"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Fan 2 Status"), nullptr, "fan2StatusDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Fan 2 Speed"), nullptr, "fan2SpeedDisplay", "0"),
            stretch(),
        },
        {
            heading(QT_TRANSLATE_NOOP("CaskoStatusWidget", "DVI IO Card"), "dviHeader"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Present"), nullptr, "dviPresentDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Revision"), nullptr, "dviRevisionDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Serial"), nullptr, "dviSerialDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "FPGA Version"), nullptr, "dviFpgaVersionDisplay", "0.0"),
            gap(),
            heading(QT_TRANSLATE_NOOP("CaskoStatusWidget", "SDI IO Card"), "sdiHeader"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Present"), nullptr, "sdiPresentDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Revision"), nullptr, "sdiRevisionDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Serial"), nullptr, "sdiSerialDisplay", "-"),
            gap(),
            heading(QT_TRANSLATE_NOOP("CaskoStatusWidget", "DMX IO Card"), "dmxHeader"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Present"), nullptr, "dmxPresentDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Revision"), nullptr, "dmxRevisionDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Serial"), nullptr, "dmxSerialDisplay", "-"),
            gap(),
            heading(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Ethernet IO Card"), "ethHeader"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Present"), nullptr, "ethPresentDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Revision"), nullptr, "ethRevisionDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Serial"), nullptr, "ethSerialDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "MAC Address 1"), "ethMacAddress1Label", "ethMacAddress1Display",
                "00:00:00:00:00:00"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "MAC Address 2"), "ethMacAddress2Label", "ethMacAddress2Display",
                "00:00:00:00:00:00"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "MAC Address 3"), "ethMacAddress3Label", "ethMacAddress3Display",
                "00:00:00:00:00:00"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "MAC Address 4"), "ethMacAddress4Label", "ethMacAddress4Display",
                "00:00:00:00:00:00"),
            beginBlock("ethExpCardWidget", "gridLayout_3"),
            gap(),
            heading(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Ethernet Expansion IO Card"), "ethExpHeader"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Present"), nullptr, "ethExpPresentDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Revision"), nullptr, "ethExpRevisionDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Serial"), nullptr, "ethExpSerialDisplay", "-"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "FPGA Version"), nullptr, "ethExpFpgaVersionDisplay", "0.0"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "MAC Address 1"), "ethExpMacAddress1Label",
                "ethExpMacAddress1Display", "00:00:00:00:00:00"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "MAC Address 2"), "ethExpMacAddress2Label",
                "ethExpMacAddress2Display", "00:00:00:00:00:00"),
            endBlock(),
            heading(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Dropped Packets"), "packetHeader"),
            gap(),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Port 1"), "droppedPackets1Label", "droppedPackets1Display",
                "0/0/0/0/0"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Port 2"), "droppedPackets2Label", "droppedPackets2Display",
                "0/0/0/0/0"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Port 3"), "droppedPackets3Label", "droppedPackets3Display",
                "0/0/0/0/0"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Port 4"), "droppedPackets4Label", "droppedPackets4Display",
                "0/0/0/0/0"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Port 5"), "droppedPackets5Label", "droppedPackets5Display",
                "0/0/0/0/0"),
            row(QT_TRANSLATE_NOOP("CaskoStatusWidget", "Port 6"), "droppedPackets6Label", "droppedPackets6Display",
                "0/0/0/0/0"),
            stretch(),
        },
    };
    // The reference stays valid after the call because the layout has static storage, so callers
    // need no copy.
    return layout;
}

// Adds this page's rows to the shared ones, so fans 1 and 2, network or uptime need no entry here.
// The rule decides the text and what an invalid value looks like. VersionPair turns 515 (0x0203)
// into "2.3", bits 15-8 first. PlainText and CardNumber leave a label empty when there is no
// value, while showValueText gives "-". DroppedPackets shows counters 1, 0, 3 and 0 as "1/0/3/0".
// The vector is filled during static initialisation, so withSharedBindings must not depend on
// another source file's dynamically initialised objects.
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
// Here flags only control visibility; warnings come with the shared entries. Property 77 has two
// roles: its value gives the "Yes" or "No" of ethExpPresentDisplay, and its visible flag shows or
// hides the whole ethExpCardWidget, including that label. For ports 5 and 6 the caption and the
// value label are separate widgets, so both must be listed, or one half of the row would stay
// behind. The "caption:" prefix finds a caption through the name of its value label.
const std::vector<AbstractProcessorStatusWidget::FlagBinding> caskoFlags =
    AbstractProcessorStatusWidget::withSharedFlags({
        {77, CaskoFlagUse::Visible, {"ethExpCardWidget"}},
        {87, CaskoFlagUse::Visible, {"caption:droppedPackets5Display", "droppedPackets5Display"}},
        {88, CaskoFlagUse::Visible, {"caption:droppedPackets6Display", "droppedPackets6Display"}},
    });

// These ids are read when the model is replaced and after a language change. The models report
// only changes, so a bound property left out here would show its default until its next change.
// Each id bound above is therefore listed, together with those of the shared rows, such as 19 for
// the uptime. A new binding needs its id in this list as well.
const std::vector<int> caskoRefreshedValues = {0,  1,  2,  3,  4,  5,  6,  10, 11, 12, 13, 16, 17, 18, 19,
                                               20, 21, 22, 23, 25, 26, 27, 30, 31, 32, 33, 44, 45, 46, 48,
                                               49, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 67, 69,
                                               70, 71, 72, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88};
// Flags are read after the values, from their own list, because a refresh of a value says nothing
// about its flags. 77, 87 and 88 match the entries above; the other ids have none there, so their
// effect can only come from withSharedFlags.
const std::vector<int> caskoRefreshedFlags = {45, 46, 48, 49, 77, 87, 88, 21, 23};

} // namespace

// The form struct in Ui and the page class share the name CaskoStatusWidget; this defines the
// member of the form, which creates the widgets and knows nothing of the model.
void Ui::CaskoStatusWidget::setupUi(QWidget *page)
{
    build(page, caskoLayout());
}

// The base constructor runs first and leaves a built form, so the body can already find labels by
// name. Binding before that point would find no widgets.
CaskoStatusWidget::CaskoStatusWidget(QWidget *parent) : FamilyStatusWidget(parent)
{
    // The page inherits its form, so "this" converts to the Form pointer that Page expects. Page
    // holds plain pointers to the tables, which must outlive the widget; at namespace scope they
    // do. The context string has to equal the one in the layout's captions, since the translated
    // rule texts are looked up under it.
    bindPage({"CaskoStatusWidget", this, &caskoBindings, &caskoFlags, &caskoRefreshedValues, &caskoRefreshedFlags});
}

// The class adds no members of its own, and the shared tables stay in place for the next page.
CaskoStatusWidget::~CaskoStatusWidget() = default;
