// The hardware status pages: the display functions as one table, each family's page over its real
// model (the texts of the rules, warnings in red and back to white read from grabs, the rows that
// the fitted hardware hides), the uptime refresh that runs only while a page is shown, and the
// values that stay shown across a language change.

#include "processor_status_pages/CaskoStatusWidget.h"
#include "processor_status_pages/NerinStatusWidget.h"
#include "processor_status_pages/SelvinStatusWidget.h"

#include "StatusPagesTesting.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace status_pages_test {

using namespace status_pages_testing;

TEST(StatusDisplayFunctions, WriteTheTextsOfTheirValues)
{
    struct Case
    {
        // The display functions share this signature, so a plain function pointer lets one loop
        // run them all.
        void (*show)(QLabel *, const QVariant &);
        QVariant value;
        QString expected;
    };
    // An invalid variant shows "-", but a valid one holding an empty string stays empty. Times
    // arrive in nanoseconds: 16683333 / 1000000 gives 16.68ms. Temperatures keep up to six
    // significant digits without trailing zeros, so 45.0 shows 45 and 123.456789 shows 123.457.
    // Counters of the wrong type, or none, show four zeros.
    const std::vector<Case> cases = {
        {showValueText, QVariant(), QStringLiteral("-")},
        {showValueText, QVariant(QString()), QString()},
        {showValueText, QVariant(QStringLiteral("1.2")), QStringLiteral("1.2")},
        {showMilliseconds, QVariant(0u), QStringLiteral("0.00ms")},
        {showMilliseconds, QVariant(1500000u), QStringLiteral("1.50ms")},
        {showMilliseconds, QVariant(16683333u), QStringLiteral("16.68ms")},
        {showTemperature, QVariant(45.0f), QStringLiteral("45\u00B0C")},
        {showTemperature, QVariant(45.5f), QStringLiteral("45.5\u00B0C")},
        {showTemperature, QVariant(123.456789), QStringLiteral("123.457\u00B0C")},
        {showDroppedPackets, QVariant::fromValue(DroppedPackets{{1, 0, 4294967295u, 7}}),
         QStringLiteral("1/0/4294967295/7")},
        {showDroppedPackets, QVariant(QStringLiteral("not counters")), QStringLiteral("0/0/0/0")},
        {showDroppedPackets, QVariant(), QStringLiteral("0/0/0/0")},
    };
    QLabel shown;
    for (const Case &entry : cases) {
        // The label starts with a text that no case expects, so a function that writes nothing
        // fails, even in the case that expects an empty text.
        shown.setText(QStringLiteral("before"));
        entry.show(&shown, entry.value);
        EXPECT_EQ(shown.text(), entry.expected) << entry.value.toString().toStdString();
    }
}

TEST(StatusDisplayFunctions, ConvertOrFallBackToZero)
{
    EXPECT_EQ(ProcessorStatusText::softwareVersionOf(QVariant::fromValue(SoftwareVersion(1, 2, 3))).toString(true),
              QStringLiteral("1.2.3"));
    // A variant that cannot be converted gives a default version instead of an error, so a label
    // shows 0.0.0.
    EXPECT_EQ(ProcessorStatusText::softwareVersionOf(QVariant(QStringLiteral("x"))).toString(true),
              QStringLiteral("0.0.0"));
    // The state is accepted both as a plain number and as the enum itself; a text, even "hot", is
    // not parsed and gives Safe.
    EXPECT_EQ(ProcessorStatusText::overtempStateOf(QVariant(2)), Hardware::OvertempState::VeryHot);
    EXPECT_EQ(ProcessorStatusText::overtempStateOf(QVariant::fromValue(Hardware::OvertempState::Hot)),
              Hardware::OvertempState::Hot);
    EXPECT_EQ(ProcessorStatusText::overtempStateOf(QVariant(QStringLiteral("hot"))), Hardware::OvertempState::Safe);
}

// Each family's form at its size with its headings and captions (the grabs are kept for review),
// "label_style" 2 on the value labels only.
TEST(StatusPageForms, HaveTheirSizesTextsAndStyles)
{
    struct Case
    {
        // A factory instead of a widget, so each page is built in its own turn of the loop and
        // freed at the end of it by the unique_ptr.
        std::function<QWidget *()> make;
        QSize size;
        std::vector<std::pair<const char *, const char *>> texts;
        const char *grab;
    };
    // No model is bound here, so these texts come from the forms themselves. That is why the
    // placeholders have five counters for Casko and three for Selvin, while the display function
    // writes four.
    const std::vector<Case> cases = {
        {[] { return new CaskoStatusWidget; },
         QSize(660, 868),
         {{"firmwareHeader", "Firmware"},
          {"ethExpHeader", "Ethernet Expansion IO Card"},
          {"systemStorageCapacityLabel", "System Storage Capacity (Available/Total)"},
          {"droppedPackets6Label", "Port 6"},
          {"productTypeDisplay", "Casko"},
          {"droppedPackets1Display", "0/0/0/0/0"}},
         "casko-status-page"},
        {[] { return new NerinStatusWidget; },
         QSize(551, 962),
         {{"engineHeader", "Engine"},
          {"ethTemperaturesHeader", "Ethernet IO Card Temperatures"},
          {"ethPhyFirmwareVersionHeader", "PHY Firmware Version"},
          {"bufferFlipLabel", "Buffer Flip Delay"},
          {"maxFrameTime4Header", "Port 4 Max Frame Time"},
          {"mainFpgaVersionDisplay", "0.0.0"}},
         "nerin-status-page"},
        {[] { return new SelvinStatusWidget; },
         QSize(613, 482),
         {{"fanHeader", "Fan"},
          {"label_57", "IP Address"},
          {"fan2SpeedLabel", "Fan Speed"},
          {"ethMacAddress4Label", "Ethernet IO MAC Address 4"},
          {"label", "Overtemp State"},
          {"droppedPackets4Display", "0/0/0"}},
         "selvin-status-page"},
    };
    for (const Case &entry : cases) {
        std::unique_ptr<QWidget> page(entry.make());
        // The size is read before show(), after which the window system could change it.
        EXPECT_EQ(page->size(), entry.size) << entry.grab;
        EXPECT_EQ(page->windowTitle(), QStringLiteral("Form"));
        for (const auto &[name, shown] : entry.texts)
            EXPECT_EQ(text(*page, name), QString::fromUtf8(shown)) << name;
        for (QLabel *each : page->findChildren<QLabel *>()) {
            const bool value = each->objectName().endsWith(QLatin1String("Display"));
            // Compared in both directions: a label whose name ends in "Display" must have style 2,
            // and any other label must not. A property that was never set is an invalid variant
            // and so differs from 2.
            EXPECT_EQ(each->property("label_style") == QVariant(2), value) << each->objectName().toStdString();
        }
        page->show();
        Grabs::keep(Grabs::image(page->grab()), QString::fromLatin1(entry.grab));
    }
}

// A page bound to its family's model over a record of the test.
template<typename Page, typename Model> class BoundPage : public ::testing::Test
{
protected:
    BoundPage(ProcessorStatus::Family family) : unit(family) { }
    // The record changed: the model reports what differs, as on a new status.
    void announce() { unit.model.announceAll(); }
    // Binding is a step of its own so that a test can fill the record first, and see what binding
    // alone reads, or look at the page without a model.
    void bind() { page.setModel(&unit.model); }

    // Declared before the page and so destroyed after it: the page never outlives the model it is
    // bound to.
    RecordAndModel<Model> unit;
    Page page;
};

class NerinPage : public BoundPage<NerinStatusWidget, NerinProcessorStatusPropertyModel>
{
protected:
    NerinPage() : BoundPage(ProcessorStatus::Nerin) { }
};

class CaskoPage : public BoundPage<CaskoStatusWidget, CaskoProcessorStatusPropertyModel>
{
protected:
    CaskoPage() : BoundPage(ProcessorStatus::Casko) { }
};

class SelvinPage : public BoundPage<SelvinStatusWidget, SelvinProcessorStatusPropertyModel>
{
protected:
    SelvinPage() : BoundPage(ProcessorStatus::Selvin) { }
};

TEST_F(NerinPage, BindingShowsEveryRowIncludingBoardAndCpu)
{
    ProcessorStatus &r = unit.record;
    r.firmwareVersion = SoftwareVersion(2, 3, 0);
    std::memcpy(r.buildRevision, "abc123", 6);
    r.setSerialNumber(QStringLiteral("VR-0042"));
    r.productType = 7;
    r.nerin.mainMcuVersion[0] = 1;
    r.nerin.mainMcuVersion[1] = 2;
    r.nerin.mainMcuVersion[2] = 3;
    r.nerin.phyFirmwareVersion[0] = 1;
    r.nerin.phyFirmwareVersion[1] = 2;
    r.nerin.phyFirmwareVersion[2] = 3;
    r.nerin.phyFirmwareVersion[3] = 4;
    r.nerin.mainBoardRevision = 5;
    // The two times are shown in different units: the flip delay stays in nanoseconds, 1500ns,
    // while the frame time 16666667 is divided down to 16.67ms.
    r.nerin.bufferFlipDelay = 1500;
    r.nerin.maxFrameTime[0] = 16666667;
    // The highest byte comes first: C0, A8, 01 and 02 read as 192.168.1.2.
    r.managementIp = 0xC0A80102;
    r.dipSwitches = 5;
    // The record is complete before the binding and nothing is announced afterwards, so a row that
    // the page does not read for itself would keep its form text.
    bind();

    // A patch number of zero is left out, so 2.3.0 shows as 2.3, whereas 1.4.2 in a later test
    // keeps its three parts.
    EXPECT_EQ(text(page, "firmwareVersionDisplay"), QStringLiteral("2.3 (Revision abc123)"));
    EXPECT_EQ(text(page, "serialNumberDisplay"), QStringLiteral("VR-0042"));
    EXPECT_EQ(text(page, "productTypeDisplay"), QStringLiteral("Varro"));
    EXPECT_EQ(text(page, "mainMCUVersionDisplay"), QStringLiteral("1.2.3"));
    EXPECT_EQ(text(page, "ethPhyFirmwareVersionDisplay"), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(text(page, "bufferFlipDisplay"), QStringLiteral("1500ns"));
    EXPECT_EQ(text(page, "maxFrameTime1Display"), QStringLiteral("16.67ms"));
    EXPECT_EQ(text(page, "ipAddressDisplay"), QStringLiteral("192.168.1.2"));
    EXPECT_EQ(text(page, "dipSwitchesDisplay"), Hardware::switchStatesText(5));
    EXPECT_EQ(text(page, "managementMacAdddressDisplay"), QStringLiteral("-")) << "all-zero MAC";
    EXPECT_EQ(text(page, "ethPresentDisplay"), QStringLiteral("No"));
    // Without a card the two kinds of row differ: the board revision is empty, but the MAC address
    // shows a dash.
    EXPECT_EQ(text(page, "ethBoardRevisionDisplay"), QString()) << "no card";
    EXPECT_EQ(text(page, "ethMacAddress1Display"), QStringLiteral("-"));
    // Read on binding like every other row, not only after a language change.
    EXPECT_EQ(text(page, "mainBoardRevisionDisplay"), QStringLiteral("5"));
    // Compared with what the model itself returns for rows 52 and 53, so the test checks that the
    // page shows them and does not fix their texts.
    EXPECT_EQ(text(page, "cexVendorDisplay"), unit.model.value(52).toString());
    EXPECT_EQ(text(page, "cexModelDisplay"), unit.model.value(53).toString());
    for (QLabel *value : {label(page, "uptimeDisplay"), label(page, "bootSourceDisplay")})
        EXPECT_EQ(value->property("label_style"), QVariant(2)) << value->objectName().toStdString();
    EXPECT_FALSE(label(page, "firmwareHeader")->property("label_style") == QVariant(2));
}

TEST_F(NerinPage, ProductTypesByCode)
{
    bind();
    // The codes are read per family: 3 is unknown here but Dunlo on the Selvin page, and 7 is
    // Varro here but unknown there.
    const std::vector<std::pair<uint8_t, QString>> cases = {{7, "Varro"}, {9, "Orlen"}, {0, "R&D"}, {3, "Unknown"}};
    for (const auto &[code, name] : cases) {
        unit.record.productType = code;
        announce();
        // The code is cast because a uint8_t would be printed as a character.
        EXPECT_EQ(text(page, "productTypeDisplay"), name) << int(code);
    }
}

TEST_F(NerinPage, ARevisionReportedAloneWaitsForTheVersion)
{
    unit.record.firmwareVersion = SoftwareVersion(1, 4, 2);
    bind();
    EXPECT_EQ(text(page, "firmwareVersionDisplay"), QStringLiteral("1.4.2 (Revision )"));
    std::memcpy(unit.record.buildRevision, "r9", 2);
    // Sends the revision's row by hand and nothing else. The label keeps its empty revision
    // although the record now holds r9, so the combined text is written when the version is
    // reported.
    emit unit.model.valueChanged(1, unit.model.value(1));
    EXPECT_EQ(text(page, "firmwareVersionDisplay"), QStringLiteral("1.4.2 (Revision )"));
}

TEST_F(NerinPage, CardTypeHidesWhatTheCardLacks)
{
    ProcessorStatus &r = unit.record;
    // Type 0 lacks MAC addresses 5 to 8 but has the PHY firmware version and the further frame
    // times; type 1, tested next, is the reverse.
    r.nerin.ioCardPresent = 1;
    r.nerin.ioCardType = 0;
    bind();
    for (const char *name : {"ethMacAddress5Label", "ethMacAddress5Display", "ethMacAddress8Display"})
        EXPECT_TRUE(hidden(page, name)) << name;
    for (const char *name : {"ethPhyFirmwareVersionDisplay", "maxFrameTime2Display", "ethTempCopperPhyADisplay"})
        EXPECT_FALSE(hidden(page, name)) << name;

    r.nerin.ioCardType = 1;
    announce();
    for (const char *name :
         {"ethPhyFirmwareVersionHeader", "ethPhyFirmwareVersionDisplay", "maxFrameTime2Header", "maxFrameTime2Display",
          "maxFrameTime4Display", "ethTempCopperPhyADisplay", "ethTempSfpDDisplay"})
        EXPECT_TRUE(hidden(page, name)) << name;
    // A hidden temperature value leaves its caption in place, while the frame times of ports 2 to
    // 4 lose their headers too. Port 1 keeps its frame time with either type.
    for (const char *name : {"ethMacAddress5Display", "maxFrameTime1Display", "ethTempCopperPhyALabel"})
        EXPECT_FALSE(hidden(page, name)) << name;

    // No card: the temperatures' values hide, their captions stay.
    r.nerin.ioCardPresent = 0;
    r.nerin.ioCardType = ProcessorStatus::NoIoCard;
    announce();
    EXPECT_TRUE(hidden(page, "ethTempSfpADisplay"));
    EXPECT_FALSE(hidden(page, "ethTempSfpALabel"));
    // Without a card both the PHY version and MAC address 5 are visible, so these rows are hidden
    // by a particular card type and not by the card's absence.
    EXPECT_FALSE(hidden(page, "ethPhyFirmwareVersionDisplay"));
    EXPECT_FALSE(hidden(page, "ethMacAddress5Display"));

    // The whole temperature section follows flags of its own, which the model does not vary yet.
    EXPECT_FALSE(hidden(page, "ethTempsWidget"));
    // Row 43 is reported with Enabled as its only flag, and that hides the section. The engine
    // header is checked as well, to show that the rest of the page is unaffected.
    emit unit.model.flagsChanged(43, AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled));
    EXPECT_TRUE(hidden(page, "ethTempsWidget"));
    EXPECT_FALSE(hidden(page, "engineHeader"));
}

TEST_F(NerinPage, WarningsTurnRedAndBackToWhite)
{
    ProcessorStatus &r = unit.record;
    // The values sit one step inside the limits: 99999 is just under a tenth of 1000000, and
    // 999rpm is just under 1000. Fan 2 turns at a good speed but reports an error, so only its
    // status may turn red.
    r.userStorageCapacity = 1000000;
    r.userStorageAvailable = 99999;
    r.nerin.fanOk[0] = 1;
    r.nerin.fanSpeed[0] = 999;
    r.nerin.fanOk[1] = 0;
    r.nerin.fanSpeed[1] = 2000;
    bind();
    page.show();
    EXPECT_EQ(text(page, "userStorageCapacityDisplay"), QStringLiteral("97 MB/976 MB"));
    EXPECT_EQ(text(page, "fan1SpeedDisplay"), QStringLiteral("999rpm"));
    EXPECT_EQ(text(page, "fan2StatusDisplay"), QStringLiteral("Error"));
    for (const char *name : {"userStorageCapacityDisplay", "fan1SpeedDisplay", "fan2StatusDisplay"})
        EXPECT_EQ(textColour(label(page, name), QStringLiteral("nerin-warning-%1").arg(name)), TextColour::Red) << name;
    EXPECT_EQ(textColour(label(page, "fan2SpeedDisplay"), QStringLiteral("nerin-normal")), TextColour::White);

    // Exactly a tenth is no longer a warning. The sizes are in kilobytes and are cut, not rounded:
    // 99999 / 1024 and 100000 / 1024 both show 97 MB, so the colour is the only thing that tells
    // the two states apart.
    r.userStorageAvailable = 100000;
    r.nerin.fanSpeed[0] = 1000;
    r.nerin.fanOk[1] = 1;
    announce();
    EXPECT_EQ(text(page, "userStorageCapacityDisplay"), QStringLiteral("97 MB/976 MB"));
    EXPECT_EQ(text(page, "fan1SpeedDisplay"), QStringLiteral("1000rpm"));
    EXPECT_EQ(text(page, "fan2StatusDisplay"), QStringLiteral("Ok"));
    for (const char *name : {"userStorageCapacityDisplay", "fan1SpeedDisplay", "fan2StatusDisplay"})
        EXPECT_EQ(textColour(label(page, name), QStringLiteral("nerin-cleared-%1").arg(name)), TextColour::White)
            << name;
}

TEST_F(NerinPage, ALanguageChangeKeepsTheModelsValues)
{
    // The values are chosen to differ from what an unbound form shows, so a row left at its
    // retranslated default would be noticed.
    unit.record.overtempState = 1;
    unit.record.nerin.mainBoardRevision = 4;
    unit.record.productType = 9;
    bind();
    page.show();
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers at once, so the page has handled the change before the checks that
    // follow.
    QCoreApplication::sendEvent(&page, &change);
    // The model reports only changes: the page reads the rows that the retranslation reset again.
    EXPECT_EQ(text(page, "overtempStateDisplay"), QStringLiteral("Hot"));
    EXPECT_EQ(text(page, "mainBoardRevisionDisplay"), QStringLiteral("4"));
    EXPECT_EQ(text(page, "productTypeDisplay"), QStringLiteral("Orlen"));
}

TEST_F(NerinPage, TheUptimeIsReadOnlyWhileShown)
{
    auto *timer = page.findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_FALSE(timer->isActive());

    // Without a model the refresh writes an empty uptime.
    page.show();
    EXPECT_TRUE(timer->isActive());
    // Read straight after show(), long before the first tick could come, so the show itself must
    // have refreshed the label.
    EXPECT_EQ(text(page, "uptimeDisplay"), QString());
    page.hide();
    EXPECT_FALSE(timer->isActive());

    bind();
    // A planted text makes a refresh visible even though the uptime's real value is not known to
    // the test.
    label(page, "uptimeDisplay")->setText(QStringLiteral("stale"));
    page.show();
    EXPECT_TRUE(timer->isActive());
    const QString shown = text(page, "uptimeDisplay");
    EXPECT_NE(shown, QStringLiteral("stale")) << "read again at the show";
    EXPECT_FALSE(shown.isEmpty());

    label(page, "uptimeDisplay")->setText(QStringLiteral("stale"));
    // Fires the timer's signal directly, so the slot runs before the call returns and the test
    // need not wait a second for a tick.
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    EXPECT_NE(text(page, "uptimeDisplay"), QStringLiteral("stale")) << "each tick reads it";
    page.hide();
    EXPECT_FALSE(timer->isActive());
}

TEST_F(CaskoPage, VersionsSwitchesAndFirmware)
{
    ProcessorStatus &r = unit.record;
    r.firmwareVersion = SoftwareVersion(2, 3, 0);
    std::memcpy(r.buildRevision, "b7", 2);
    r.bootLoaderMajor = 1;
    r.bootLoaderMinor = 2;
    // The bytes of the PIC version are written in decimal, so 0x0A and 0x00 give 10.0.
    r.casko.trevokPicVersion[0] = 0x0A;
    r.casko.trevokPicVersion[1] = 0x00;
    // 16 sets bit 4 alone, and the expected text is that of 0: this bit lies outside the switches
    // shown and must not affect them.
    r.dipSwitches = 16;
    bind();
    EXPECT_EQ(text(page, "firmwareVersionDisplay"), QStringLiteral("2.3 (Revision b7)"));
    EXPECT_EQ(text(page, "bootloaderVersionDisplay"), QStringLiteral("1.2"));
    EXPECT_EQ(text(page, "picVersionDisplay"), QStringLiteral("10.0"));
    EXPECT_EQ(text(page, "dipSwitchesDisplay"), Hardware::switchStatesText(0));
    EXPECT_EQ(text(page, "productTypeDisplay"), QStringLiteral("Casko"));
    EXPECT_EQ(text(page, "ipAddressDisplay"), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(text(page, "dviPresentDisplay"), QStringLiteral("No"));
    EXPECT_EQ(text(page, "dviSerialDisplay"), QString()) << "a missing card's serial is empty, not \"-\"";
    EXPECT_EQ(text(page, "ethMacAddress1Display"), QStringLiteral("-"));
    EXPECT_EQ(text(page, "mainFpgaVersionDisplay"), QStringLiteral("-")) << "unknown FPGA version";
}

TEST_F(CaskoPage, PortsAndTheExpansionCardFollowTheHardware)
{
    struct Case
    {
        uint8_t ports;
        bool port5Hidden;
        bool port6Hidden;
    };
    bind();
    EXPECT_TRUE(hidden(page, "ethExpCardWidget")) << "no expansion card";
    // Ports 5 and 6 appear one at a time as the count grows, which catches a limit that is off by
    // one. Port 4 stays visible throughout.
    for (const Case &entry : std::vector<Case>{{4, true, true}, {5, false, true}, {6, false, false}}) {
        unit.record.portCount = entry.ports;
        announce();
        EXPECT_EQ(hidden(page, "droppedPackets5Label"), entry.port5Hidden) << int(entry.ports);
        EXPECT_EQ(hidden(page, "droppedPackets5Display"), entry.port5Hidden) << int(entry.ports);
        EXPECT_EQ(hidden(page, "droppedPackets6Display"), entry.port6Hidden) << int(entry.ports);
        EXPECT_FALSE(hidden(page, "droppedPackets4Display"));
    }
    unit.record.casko.ethExpCard.present = 1;
    unit.record.casko.droppedPackets.a[0] = 3;
    // The largest 32-bit number shows that the counters are treated as unsigned. Index 0 belongs
    // to port 1, and the values a to d are joined in that order.
    unit.record.casko.droppedPackets.d[0] = 4294967295u;
    announce();
    EXPECT_FALSE(hidden(page, "ethExpCardWidget"));
    EXPECT_EQ(text(page, "ethExpPresentDisplay"), QStringLiteral("Yes"));
    EXPECT_EQ(text(page, "droppedPackets1Display"), QStringLiteral("3/0/0/4294967295"));
}

TEST_F(CaskoPage, StorageWarningReadsBothHalvesOfThePair)
{
    // Sizes are in kilobytes and each half picks its own unit: 1000000 / 1024 gives 976 MB, while
    // 10000000 / 1024 / 1024 gives 9.5 GB. One million is exactly a tenth of the capacity, so
    // there is no warning yet.
    unit.record.userStorageCapacity = 10000000;
    unit.record.userStorageAvailable = 1000000;
    bind();
    page.show();
    EXPECT_EQ(text(page, "userStorageCapacityDisplay"), QStringLiteral("976 MB/9.5 GB"));
    EXPECT_EQ(textColour(label(page, "userStorageCapacityDisplay"), QStringLiteral("casko-storage")),
              TextColour::White);
    // One kilobyte less falls below a tenth. Only the available half changes, so the page has to
    // weigh it against the capacity it already had.
    unit.record.userStorageAvailable = 999999;
    announce();
    EXPECT_EQ(textColour(label(page, "userStorageCapacityDisplay"), QStringLiteral("casko-storage-low")),
              TextColour::Red);
}

TEST_F(SelvinPage, ProductTypesAndVersions)
{
    bind();
    const std::vector<std::pair<uint8_t, QString>> types = {{0, "R&D"}, {3, "Dunlo"}, {4, "Ferro"}, {7, "Unknown"}};
    for (const auto &[code, name] : types) {
        unit.record.productType = code;
        announce();
        EXPECT_EQ(text(page, "productTypeDisplay"), name) << int(code);
    }
    // 255 in both bytes checks that they are shown as unsigned numbers; read as signed they would
    // come out as -1.
    const std::vector<std::pair<std::pair<uint8_t, uint8_t>, QString>> versions = {{{1, 2}, "1.2"},
                                                                                   {{255, 255}, "255.255"}};
    for (const auto &[bytes, shown] : versions) {
        unit.record.bootLoaderMajor = bytes.first;
        unit.record.bootLoaderMinor = bytes.second;
        announce();
        EXPECT_EQ(text(page, "bootloaderVersionDisplay"), shown);
    }
    // On an untouched record the FPGA version and the MAC address show a dash, but the serial
    // number is empty.
    EXPECT_EQ(text(page, "fpgaVersionDisplay"), QStringLiteral("-"));
    EXPECT_EQ(text(page, "managementMacAddressDisplay"), QStringLiteral("-"));
    EXPECT_EQ(text(page, "serialNumberDisplay"), QString());
}

TEST_F(SelvinPage, PortsAndTheBootReasonRow)
{
    unit.record.portCount = 2;
    unit.record.bootReason = 12;
    bind();
    page.show();
    EXPECT_FALSE(hidden(page, "droppedPackets2Display"));
    for (const char *name : {"droppedPackets3Label", "droppedPackets3Display", "droppedPackets4Display"})
        EXPECT_TRUE(hidden(page, name)) << name;
    // The boot reason row stays hidden although the record holds a reason. Its text is still
    // updated, and raising the port count below does not bring it back.
    EXPECT_TRUE(hidden(page, "bootReasonLabel"));
    EXPECT_TRUE(hidden(page, "bootReasonDisplay"));
    EXPECT_EQ(text(page, "bootReasonDisplay"), Hardware::bootReasonText(12)) << "kept current while hidden";
    unit.record.portCount = 4;
    announce();
    EXPECT_FALSE(hidden(page, "droppedPackets4Display"));
    EXPECT_TRUE(hidden(page, "bootReasonDisplay"));
}

TEST_F(SelvinPage, StorageAndFansWarn)
{
    // 10485760 kilobytes are exactly 10 GB and 524288 are 512 MB, a twentieth of it and so under
    // the warning limit. The fan fails both of its tests, status and speed.
    unit.record.userStorageCapacity = 10485760;
    unit.record.userStorageAvailable = 524288;
    unit.record.selvin.fanOk[0] = 0;
    unit.record.selvin.fanSpeed[0] = 999;
    bind();
    page.show();
    EXPECT_EQ(text(page, "userStorageCapacityDisplay"), QStringLiteral("512 MB/10.0 GB"));
    for (const char *name : {"userStorageCapacityDisplay", "fan1SpeedDisplay", "fan1StatusDisplay"})
        EXPECT_EQ(textColour(label(page, name), QStringLiteral("selvin-warning-%1").arg(name)), TextColour::Red)
            << name;
    // 2097152 kilobytes are 2 GB, a fifth of the capacity, so the warning clears and the available
    // half changes its unit from MB to GB.
    unit.record.userStorageAvailable = 2097152;
    announce();
    EXPECT_EQ(text(page, "userStorageCapacityDisplay"), QStringLiteral("2.0 GB/10.0 GB"));
    EXPECT_EQ(textColour(label(page, "userStorageCapacityDisplay"), QStringLiteral("selvin-storage")),
              TextColour::White);
}

} // namespace status_pages_test
