// The discovered-panels browser over a fake network: the page value, what each page lists (one
// table of cases), which page a show opens, hover on a timer the test fires itself, chip and
// crumb clicks, Escape, the topology and association reactions and the crumbs' look.
#include "widgets/devices/DiscoveredPanelsWidget.h"
#include "widgets/tests/FakeDiscoveredPanelsNetwork.h"

#include "testing/Grabs.h"

#include "vortan_widgets/BreadcrumbWidget.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>

// Row state as one readable line in failure messages.
void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace discovered_panels_widget_test {

using Page = DiscoveredPanelPageData;
using FakeNetwork = FakeDiscoveredPanelsNetwork;

// One chip as a short string: title/state/hue in hundredths (- for an invalid colour)/items.
QString describeChip(const DiscoveredPanelsChipWidget &chip)
{
    // Indexed by the state's value, so the letters have to stand in the order Filled, Outlined,
    // Disabled.
    static const char states[] = "FOD";
    QString text = chip.title() + QLatin1Char('/') + QLatin1Char(states[chip.state()]) + QLatin1Char('/');
    // Rounded to whole hundredths: 4/7 of the circle, 0.571, is written as 57.
    text += chip.colour().isValid() ? QString::number(std::lround(chip.colour().hsvHueF() * 100)) : QStringLiteral("-");
    // The line separator inside an item becomes a bar. A filled red chip titled A&B reads
    // "A&B/F/0/12 fixtures|in 3 strings".
    for (unsigned i = 0; i < chip.itemCount(); ++i)
        text += QLatin1Char('/') + QString(chip.itemText(i)).replace(QChar(0x2028), QLatin1Char('|'));
    return text;
}

QStringList describeChips(const DiscoveredPanelsWidget &browser)
{
    QStringList chips;
    for (unsigned i = 0; i < browser.chips().count(); ++i)
        chips << describeChip(*browser.chips().widget(i));
    return chips;
}

QStringList crumbs(const DiscoveredPanelsWidget &browser)
{
    QStringList texts;
    for (int i = 0; i < browser.crumbCount(); ++i)
        texts << browser.crumbText(i);
    return texts;
}

// Reads the page that a click on the item would open, as stored in the item's data. Data that
// holds no page reads as the trunks page, so an item without a target cannot be told from one that
// leads to the trunks.
Page itemPage(const DiscoveredPanelsWidget &browser, unsigned chip, unsigned item = 0)
{
    return Page::fromVariant(browser.chips().widget(chip)->itemData(item));
}

TEST(DiscoveredPanelPage, ReadsBackItsValueAndFallsBackToTrunks)
{
    // 300 does not fit into 8 bits and would come back as 44 if it were cut.
    const Page ports = Page::ports(17, 300);
    EXPECT_EQ(Page::fromVariant(ports.toVariant()), ports);
    EXPECT_EQ(Page::fromVariant(ports.toVariant()).deviceRef().subDeviceCount, 300) << "16 bits are kept";
    // A variant of another type and an empty one both give the default page.
    EXPECT_EQ(Page::fromVariant(QVariant(42)), Page());
    EXPECT_EQ(Page::fromVariant(QVariant()), Page());
    EXPECT_EQ(Page::fromVariant(QVariant()).type, Page::Trunks);
    // A reference of another kind reads as the all-zero one.
    EXPECT_EQ(ports.stringRef().panelId, 0u);
    EXPECT_EQ(ports.trunkRef().trunk, 0u);
    // QVariant compares pages by value.
    EXPECT_EQ(ports.toVariant(), Page::ports(17, 300).toVariant());
    EXPECT_NE(ports.toVariant(), Page::ports(17, 2).toVariant());
}

TEST(DiscoveredPanelPage, NodeAddressTextShowsTheSlotOnlyWhenSet)
{
    // The upper 48 bits are written as six hex bytes and the lower 16 as a decimal slot after a
    // comma. A slot of 0 is left out together with its comma.
    const struct
    {
        quint64 address;
        const char *text;
    } cases[] = {
        {0x0011223344550003ull, "00:11:22:33:44:55,3"},
        {0x0011223344550000ull, "00:11:22:33:44:55"},
        {0xFFFFFFFFFFFFFFFFull, "ff:ff:ff:ff:ff:ff,65535"},
        {0, "00:00:00:00:00:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(discoveredPanelsNodeAddressText(c.address), QLatin1String(c.text));
}

// One row of the page table: the network is filled by setUp, the page is opened on it, and the
// chips are compared in their short form.
struct PageCase
{
    const char *name;
    std::function<void(FakeNetwork &)> setUp;
    Page page;
    // An empty list next to a check is not compared, so in such a row the check has to test the
    // chips itself.
    QStringList chips;
    // Extra checks on the built page.
    std::function<void(const DiscoveredPanelsWidget &, const FakeNetwork &)> check;
};

DiscoveredPanelsNetwork::StringRecord record(quint32 root, unsigned fixtures, std::optional<QString> type)
{
    DiscoveredPanelsNetwork::StringRecord result;
    result.rootId = root;
    result.fixtureCount = fixtures;
    // Without a type name the page shows "Mixed types".
    result.typeName = std::move(type);
    return result;
}

// Four trunks of two outputs each, so trunk C, index 2, owns outputs 4 and 5. B and D have no
// entry in the counts.
void fourTrunks(FakeNetwork &network)
{
    network.trunks = 4;
    network.trunkNames =
        QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    network.perTrunk = 2;
    network.trunkFixtures = {{0, 12}, {2, 1}};
    network.trunkStrings = {{0, 3}, {2, 1}};
}

const std::vector<PageCase> &pageCases()
{
    // A local static is built on first use, which the registration of the parameters needs, since
    // that already runs while globals are being initialised.
    static const std::vector<PageCase> cases = {
        {"TrunkPairsShareAChipAndHueByTrunkIndex",
         [](FakeNetwork &n) {
             fourTrunks(n);
             n.pairs = 1;
             // Flag n joins the entries 2n and 2n + 1, here trunks A and B. The hue still follows
             // the trunk's own index: C is 2/4, written 50, although it is the second chip.
             n.pairFlags = {0};
         },
         Page::trunks(),
         {"A&B/F/0/12 fixtures|in 3 strings", "C/F/50/1 fixtures|in 1 strings", "D/D/75/No fixtures detected"},
         [](const DiscoveredPanelsWidget &b, const FakeNetwork &n) {
             // Chip 1 is trunk C because A and B share chip 0, so it leads to trunk index 2.
             EXPECT_EQ(itemPage(b, 1), Page::outputs(2));
             // Four trunks with two outputs each make eight colours. Outputs 0 to 3 belong to the
             // joined trunks and share A's colour; output 4 is the first of C.
             ASSERT_EQ(n.outputColours.size(), 8u);
             EXPECT_EQ(n.outputColours.at(2), n.outputColours.at(0)) << "trunk B lights in A's colour";
             EXPECT_EQ(n.outputColours.at(3), n.outputColours.at(0));
             EXPECT_EQ(n.outputColours.at(4), b.chips().widget(1)->colour());
         }},
        {"SurplusPairBitsGiveNoTrunkChips",
         [](FakeNetwork &n) {
             fourTrunks(n);
             n.pairs = 32;
             n.pairFlags = {0, 1};
         },
         Page::trunks(),
         {},
         [](const DiscoveredPanelsWidget &b, const FakeNetwork &n) {
             // A row without chips hides itself, and no output is given a colour.
             EXPECT_TRUE(b.chips().isHidden());
             EXPECT_TRUE(n.outputColours.empty());
         }},
        {"PairedOutputsShareAChip",
         [](FakeNetwork &n) {
             n.pairs = 1;
             // Flag 1 joins outputs 2 and 3, titled "3&4". Unlike on the trunks page, the hue
             // follows the chip's place among the chips: the seven chips are 1/7 apart, so this
             // one is 2/7, written 29.
             n.pairFlags = {1};
             n.outputFixtures = {{2, 4}};
             n.outputStrings = {{2, 2}};
         },
         Page::outputs(0),
         {"1/D/0/No fixtures detected", "2/D/14/No fixtures detected", "3&4/F/29/4 fixtures|in 2 strings",
          "5/D/43/No fixtures detected", "6/D/57/No fixtures detected", "7/D/71/No fixtures detected",
          "8/D/86/No fixtures detected"},
         [](const DiscoveredPanelsWidget &b, const FakeNetwork &n) {
             // A joined chip leads to the first output of its pair and passes on that it is a
             // pair. The chip after it is output 4, since output 3 has no chip of its own.
             EXPECT_EQ(itemPage(b, 2), Page::strings(2, true));
             EXPECT_EQ(itemPage(b, 3), Page::strings(4, false));
             EXPECT_EQ(n.outputColours.at(3), n.outputColours.at(2));
         }},
        {"OutputCountBeyondThePlatformsListStopsAtTheList",
         [](FakeNetwork &n) {
             n.outputs = 40;
             // Two listed outputs limit the page to two chips, and the hues are spread over those
             // two and not over 40.
             n.listedOutputs = {0, 1};
         },
         Page::outputs(0),
         {"1/D/0/No fixtures detected", "2/D/50/No fixtures detected"},
         {}},
        {"OutputsWithoutSettingsOrListShowNothing",
         [](FakeNetwork &n) { n.outputSettings = false; },
         Page::outputs(0),
         {},
         {}},
        {"DistributedTrunkWithoutModeShowsNothing", [](FakeNetwork &n) { n.modelId = 3; }, Page::outputs(0), {}, {}},
        {"DistributedTrunkListsItsOutputs",
         [](FakeNetwork &n) {
             n.modelId = 3;
             n.mode = 1;
             n.distributed = 2;
             // Three outputs are listed, but the page ends after two, which become "5" and "6".
             n.listedOutputs = {4, 5, 6};
             // Flag 2 would join outputs 4 and 5, yet on this page they keep separate chips.
             n.pairFlags = {2};
         },
         Page::outputs(0),
         {"5/D/0/No fixtures detected", "6/D/50/No fixtures detected"},
         {}},
        {"StringsShowCodesTypesAndSubFixtures",
         [](FakeNetwork &n) {
             // The three records cover a string with code and colour, one with neither and with no
             // type, and one with a code alone.
             n.strings[1] = {record(10, 5, QStringLiteral("Tile")), record(11, 1, std::nullopt),
                             record(12, 2, QStringLiteral("Tile"))};
             // Codes are padded to three digits, so 7 becomes "007", while 1234 is written in
             // full. String 11 has no code and gets an empty title.
             n.codes = {{10, 7}, {12, 1234}};
             // A string with sub-fixtures gets a second item, in the singular for 1 and the plural
             // for 3.
             n.subFixtures = {{11, 1}, {12, 3}};
             // A string with a colour is drawn Filled, the other two Outlined.
             n.stringColours = {{10, QColor(Qt::green)}};
         },
         Page::strings(1, false),
         {"007/F/33/5 fixtures|Tile", "/O/-/1 fixtures|Mixed types/1 sub-fixture|",
          "1234/O/-/2 fixtures|Tile/3 sub-fixtures|"},
         [](const DiscoveredPanelsWidget &b, const FakeNetwork &n) {
             EXPECT_TRUE(n.calls.contains(QStringLiteral("highlightStrings 1")));
             EXPECT_EQ(itemPage(b, 0), Page::association(10, Page::WholeString, QColor(Qt::green).rgb()));
             EXPECT_EQ(itemPage(b, 1), Page::association(11, Page::WholeString, 0xFFFFFFFFu))
                 << "a string without colour is highlighted white";
             // The second item leads to the root nodes of the same string and takes the highlight
             // colour along.
             EXPECT_EQ(itemPage(b, 1, 1), Page::rootNodes(11, 0xFFFFFFFFu));
         }},
        {"RootNodesNameDevicesAndDisableThoseWithoutSubDevices",
         [](FakeNetwork &n) {
             // Device 22 is in the chain but has no entry below, so its chip reads "Unknown type"
             // and is Disabled.
             n.chains[20].devices = {20, 21, 22};
             n.devices[20] = {true, true, QStringLiteral("Left"), QStringLiteral("Hub"), QStringLiteral("S20"), 300};
             // The empty own name makes the chip fall back to "Hub".
             n.devices[21] = {true, true, QString(), QStringLiteral("Hub"), QStringLiteral("S21"), 4};
             n.presentSubDevices = {{20, 300}, {21, 4}};
             n.deviceColours = {{20, QColor(Qt::red)}};
         },
         Page::rootNodes(20, 0),
         {"/F/0/Left", "/O/-/Hub", "/D/-/Unknown type"},
         [](const DiscoveredPanelsWidget &b, const FakeNetwork &) {
             EXPECT_EQ(itemPage(b, 0), Page::ports(20, 300)) << "300 sub-devices are not cut to 8 bits";
             EXPECT_EQ(itemPage(b, 2), Page::ports(22, 0)) << "an unknown template leads to no ports";
         }},
        {"PortsListEveryPortOfALargeTemplate",
         [](FakeNetwork &n) {
             // A port's string id is the device id times 1000 plus the port index: port 0 of
             // device 30 is 30000 and port 299 is 30299.
             n.chains[30000].fixtureCount = 1;
             n.chains[30000].typeName = QStringLiteral("Tile");
             // No type name is set for this port, which makes it "Mixed types".
             n.chains[30001].fixtureCount = 2;
             n.portColours = {{30001, QColor(Qt::blue)}};
         },
         Page::ports(30, 300),
         {},
         [](const DiscoveredPanelsWidget &b, const FakeNetwork &) {
             // A list of 300 chips is too long for the table, so its count, the first two and the
             // last are tested here.
             ASSERT_EQ(b.chips().count(), 300u);
             EXPECT_EQ(describeChip(*b.chips().widget(0)), QStringLiteral("1/O/-/1 sub-fixture|Tile"));
             // Titles count from 1 while the index in the page counts from 0. Blue has a hue of
             // 240/360, written 67.
             EXPECT_EQ(describeChip(*b.chips().widget(1)), QStringLiteral("2/F/67/2 sub-fixtures|Mixed types"));
             EXPECT_EQ(describeChip(*b.chips().widget(299)), QStringLiteral("300/D/-/No sub-fixtures detected"));
             EXPECT_EQ(itemPage(b, 0), Page::association(30000, 0, 0xFF000000u))
                 << "a port without colour is highlighted black";
             EXPECT_EQ(itemPage(b, 299), Page::association(30299, 299, 0xFF000000u));
         }},
        {"PortsOfADeviceWithoutTemplateShowNothing", [](FakeNetwork &) {}, Page::ports(30, 0), {}, {}},
    };
    return cases;
}

class PageBuilders : public ::testing::TestWithParam<size_t>
{ };

TEST_P(PageBuilders, ListTheLevel)
{
    const PageCase &c = pageCases()[GetParam()];
    FakeNetwork network;
    c.setUp(network);
    DiscoveredPanelsWidget browser(network);
    // Pages other than trunks and outputs are opened on top of a trunks page; those two are opened
    // as the first page themselves.
    if (c.page.type != Page::Trunks && c.page.type != Page::Outputs)
        browser.navigateTo(Page::trunks());
    browser.navigateTo(c.page);
    browser.rebuildPage();
    // An empty list is compared too when the row has no check, which is how the pages that show
    // nothing are tested.
    if (!c.chips.isEmpty() || !c.check) {
        EXPECT_EQ(describeChips(browser), c.chips);
    }
    if (c.check) {
        c.check(browser, network);
    }
}

INSTANTIATE_TEST_SUITE_P(DiscoveredPanels, PageBuilders, ::testing::Range<size_t>(0, pageCases().size()),
                         [](const ::testing::TestParamInfo<size_t> &info) {
                             // The name becomes part of the test's name, so case names have to be
                             // unique and made of letters and digits.
                             return std::string(pageCases()[info.param].name);
                         });

TEST(DiscoveredPanelsBrowser, TrunkChipsPaintTheColoursTheWallShows)
{
    FakeNetwork network;
    fourTrunks(network);
    network.pairs = 1;
    network.pairFlags = {0};
    // Devices on two trunks keep the browser on the trunks page when it is shown; with a single
    // trunk online it would go on to that trunk's outputs.
    network.trunksOnline = {0, 2};
    DiscoveredPanelsWidget browser(network);
    browser.resize(900, 160);
    browser.show();
    // Lets pending layout and show events run, so that the chips have their final size before they
    // are grabbed.
    QCoreApplication::processEvents();
    ASSERT_EQ(browser.chips().count(), 3u);
    const struct
    {
        unsigned chip;
        QColor inside;
    } probes[] = {
        {0, QColor::fromHsvF(0, 1, 1)},
        {1, QColor::fromHsvF(0.5, 1, 1)},
    };
    for (const auto &probe : probes) {
        DiscoveredPanelsChipWidget *chip = browser.chips().widget(probe.chip);
        const QImage image = Grabs::image(chip->grab());
        // The frame is one pixel wide, so (1, 1) already shows the fill and (0, 0) the frame.
        EXPECT_TRUE(Grabs::pixelIs(image, QPoint(1, 1), probe.inside,
                                   QStringLiteral("discovered-trunk-chip-%1").arg(probe.chip)));
        EXPECT_TRUE(Grabs::pixelIs(image, QPoint(0, 0), Qt::black,
                                   QStringLiteral("discovered-trunk-chip-frame-%1").arg(probe.chip)));
    }
    // Trunk D has no fixtures: framed in black and not filled.
    const QImage disabled = Grabs::image(browser.chips().widget(2)->grab());
    EXPECT_NE(disabled.pixelColor(1, 1), QColor::fromHsvF(0.75, 1, 1))
        << Grabs::keep(disabled, QStringLiteral("discovered-trunk-chip-disabled")).toStdString();
}

TEST(DiscoveredPanelsBrowser, ShowOpensTheFirstLevelWithDevices)
{
    // A show skips levels that offer no choice: it stops at the first page with devices in more
    // than one place and goes deeper while there is just one. Titles count from 1, so output index
    // 3 is "Output 4".
    const struct
    {
        const char *name;
        std::function<void(FakeNetwork &)> setUp;
        QStringList crumbs;
    } cases[] = {
        {"single output", [](FakeNetwork &n) { n.platformOutputs = 1; }, {"Output 1"}},
        {"one trunk, several outputs online",
         [](FakeNetwork &n) {
             n.outputsOnline = {0, 3};
         },
         {"Outputs"}},
        {"one trunk, one output online", [](FakeNetwork &n) { n.outputsOnline = {3}; }, {"Outputs", "Output 4"}},
        {"devices on trunk C only",
         [](FakeNetwork &n) {
             fourTrunks(n);
             n.trunksOnline = {2};
             // Both outputs belong to trunk C, so the trunk is chosen by itself but the output is
             // left to the user.
             n.outputsOnline = {4, 5};
         },
         {"Trunks", "Trunk C"}},
        {"one output of trunk C",
         [](FakeNetwork &n) {
             fourTrunks(n);
             n.trunksOnline = {2};
             // With output 5 alone there is nothing left to choose, and the strings of "Output 6"
             // open.
             n.outputsOnline = {5};
         },
         {"Trunks", "Trunk C", "Output 6"}},
        {"two trunks online",
         [](FakeNetwork &n) {
             fourTrunks(n);
             n.trunksOnline = {0, 2};
         },
         {"Trunks"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeNetwork network;
        c.setUp(network);
        DiscoveredPanelsWidget browser(network);
        browser.show();
        EXPECT_EQ(crumbs(browser), c.crumbs);
        // Hiding drops the crumbs and the chips, so the next show has to work out its first page
        // again.
        browser.hide();
        EXPECT_EQ(browser.crumbCount(), 0);
        EXPECT_EQ(browser.chips().count(), 0u);
        browser.show();
        EXPECT_EQ(crumbs(browser), c.crumbs) << "every show starts at the top";
    }
}

class DiscoveredPanelsInteraction : public ::testing::Test
{
protected:
    // Prepares two outputs with strings, two devices under string 10 and the runs of an
    // association. The network is filled before the browser is shown, because the first page is
    // chosen at that moment.
    void SetUp() override
    {
        network.strings[0] = {record(10, 5, QStringLiteral("Tile")), record(11, 2, QStringLiteral("Tile"))};
        // String 10 gets a second item through this, the way to its root nodes; string 11 keeps
        // one item.
        network.subFixtures = {{10, 2}};
        // Two outputs online keep the browser on the outputs page, where the tests start.
        network.outputsOnline = {0, 1};
        network.outputFixtures = {{0, 7}, {1, 3}};
        network.strings[1] = {record(40, 3, QStringLiteral("Tile"))};
        network.chains[10].devices = {10, 12};
        network.devices[10] = {true, true, QStringLiteral("Left"), QStringLiteral("Hub"), QStringLiteral("S10"), 2};
        network.devices[12] = {true, true, QString(), QStringLiteral("Hub"), QStringLiteral("S12"), 2};
        network.presentSubDevices = {{10, 2}, {12, 2}};
        // The first port of device 10, by the rule 10 * 1000 + 0.
        network.chains[10000].fixtureCount = 1;
        network.runs = {{3, QStringLiteral("Tile")}, {8, std::nullopt}};
        browser = std::make_unique<DiscoveredPanelsWidget>(network);
        browser->resize(800, 200);
        browser->show();
        // A failed ASSERT in SetUp keeps the test body from running on a wrong first page.
        ASSERT_EQ(crumbs(*browser), QStringList{"Outputs"});
    }
    // Both helpers look the child up by its object name and return null when no child has that
    // name.
    QTimer *hoverTimer() const { return browser->findChild<QTimer *>(QStringLiteral("hoverTimer")); }
    QLabel *progressLabel() const { return browser->findChild<QLabel *>(QStringLiteral("progressLabel")); }
    DiscoveredPanelsChipWidget *chip(unsigned index) const { return browser->chips().widget(index); }
    // A click on the first item of the chip, as a user makes it; the browser reacts queued.
    void clickChip(unsigned index, unsigned item = 0)
    {
        DiscoveredPanelsChipWidget *target = chip(index);
        // Ends just this helper when the chip is missing; the calling test goes on.
        ASSERT_NE(target, nullptr);
        target->resize(target->sizeHint());
        const int itemWidth = int(std::lround(dpiScaled(90) + 2 * dpiScaled(4) + 1));
        // What the slots leave over at the left is the title and the closing pixel. At 96 DPI a
        // chip with two items and no title is 199 wide: 199 - 2 * 99 = 1.
        const int titleWidth = target->width() - itemWidth * int(target->itemCount());
        // The middle of the slot; for item 1 of that chip this is 1 + 99 + 49 = 149.
        const QPoint point(titleWidth + itemWidth * int(item) + itemWidth / 2, target->height() / 2);
        QMouseEvent move(QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // The move makes the item hovered before the press arrives.
        QApplication::sendEvent(target, &move);
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, point);
        // Runs the queued reaction. It may delete the chip, so target is not used after this.
        QCoreApplication::processEvents();
    }
    // Expects the outputs page to be open and leads to the two strings of output 0.
    void openStrings()
    {
        clickChip(0);
        ASSERT_EQ(crumbs(*browser), (QStringList{"Outputs", "Output 1"}));
    }

    FakeNetwork network;
    // Declared after the network it refers to, so the browser is destroyed first.
    std::unique_ptr<DiscoveredPanelsWidget> browser;
};

TEST_F(DiscoveredPanelsInteraction, ChipClickOpensTheNextLevelAfterTheClickedChipIsGone)
{
    openStrings();
    // The outputs page's chips were reused or replaced; the strings page is shown.
    EXPECT_EQ(describeChips(*browser), (QStringList{"/O/-/5 fixtures|Tile/2 sub-fixtures|", "/O/-/2 fixtures|Tile"}));
    // The second item, with the sub-fixtures, opens the root nodes; the first would start an
    // association.
    clickChip(0, 1);
    EXPECT_EQ(crumbs(*browser), (QStringList{"Outputs", "Output 1", "Root Nodes"}));
    EXPECT_EQ(describeChips(*browser), (QStringList{"/O/-/Left", "/O/-/Hub"}));
    clickChip(0);
    // The crumb of a device carries the same name as its chip.
    EXPECT_EQ(crumbs(*browser), (QStringList{"Outputs", "Output 1", "Root Nodes", "Left"}));
    EXPECT_TRUE(network.calls.contains(QStringLiteral("highlightDevicePorts 10")));
    EXPECT_EQ(browser->chips().count(), 2u);
}

TEST_F(DiscoveredPanelsInteraction, ClickOnAChipThatTheRebuildDeletes)
{
    // The pointer turns null by itself once the chip is deleted.
    QPointer<DiscoveredPanelsChipWidget> second = chip(1);
    clickChip(1);
    EXPECT_EQ(crumbs(*browser), (QStringList{"Outputs", "Output 2"}));
    EXPECT_TRUE(second.isNull()) << "the strings page of output 2 has one chip";
    EXPECT_EQ(describeChips(*browser), QStringList{"/O/-/3 fixtures|Tile"});
}

TEST_F(DiscoveredPanelsInteraction, HoverIdentifiesOnlyAfterTheTimerFires)
{
    openStrings();
    // Opening the page has already made calls, so they are dropped to leave those caused by
    // hovering.
    network.calls.clear();
    const QVariant string = chip(0)->itemData(0);
    // The signal is raised directly, so the test does not depend on where the chip lies on screen.
    QMetaObject::invokeMethod(chip(0), "mouseIn", Q_ARG(QVariant, string));
    ASSERT_TRUE(hoverTimer()->isActive());
    EXPECT_EQ(hoverTimer()->interval(), 250);
    QMetaObject::invokeMethod(chip(0), "mouseOut", Q_ARG(QVariant, string));
    EXPECT_FALSE(hoverTimer()->isActive()) << "leaving early stops the timer";
    EXPECT_TRUE(network.calls.isEmpty()) << network.calls.join(QLatin1Char(',')).toStdString();

    QMetaObject::invokeMethod(chip(0), "mouseIn", Q_ARG(QVariant, string));
    ASSERT_TRUE(hoverTimer()->isActive());
    // The timer runs out: it stops and times out, as a single shot does.
    hoverTimer()->stop();
    // Fires the timer's signal by hand, so the test does not have to wait 250 ms.
    QMetaObject::invokeMethod(hoverTimer(), "timeout");
    EXPECT_EQ(network.calls, QStringList{"hoverString 10"});
    // Leaving another item than the hovered one changes nothing.
    QMetaObject::invokeMethod(chip(1), "mouseOut", Q_ARG(QVariant, chip(1)->itemData(0)));
    EXPECT_EQ(network.calls, QStringList{"hoverString 10"});
    QMetaObject::invokeMethod(chip(0), "mouseOut", Q_ARG(QVariant, string));
    // -1 tells the network that no string is hovered any more.
    EXPECT_EQ(network.calls, (QStringList{"hoverString 10", "hoverString -1"}));
}

TEST_F(DiscoveredPanelsInteraction, EscapeClearsATypedCodeThenGoesBackThenFinishes)
{
    openStrings();
    browser->activateWindow();
    browser->setFocus();
    // Key handling may depend on the active window, so the test waits until the window system has
    // made it active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get(), 30000));
    network.codeTyped = true;
    QTest::keyClick(browser.get(), Qt::Key_Escape);
    EXPECT_EQ(browser->crumbCount(), 2) << "the first Escape only clears the code";
    EXPECT_FALSE(network.codeTyped);
    // With no typed code left, Escape closes the strings page, and the string colours are cleared
    // with it.
    QTest::keyClick(browser.get(), Qt::Key_Escape);
    EXPECT_EQ(crumbs(*browser), QStringList{"Outputs"});
    EXPECT_TRUE(network.calls.contains(QStringLiteral("clearStringColours")));
    EXPECT_EQ(network.finishes, 0);
    // The first page has nothing to go back to, so here Escape ends the browsing.
    QTest::keyClick(browser.get(), Qt::Key_Escape);
    EXPECT_EQ(network.finishes, 1);
}

TEST_F(DiscoveredPanelsInteraction, CrumbClickPopsAndTheLastCrumbDoesNothing)
{
    openStrings();
    clickChip(0, 1);
    ASSERT_EQ(browser->crumbCount(), 3);
    network.calls.clear();
    BreadcrumbWidget *crumbRow = browser->breadcrumb();
    // Index 2 is the last of three crumbs, the page already shown, so no call reaches the network.
    crumbRow->emitClick(2);
    EXPECT_EQ(browser->crumbCount(), 3);
    EXPECT_TRUE(network.calls.isEmpty());
    // A click on the first crumb, found by its place on the row.
    QPoint first(0, crumbRow->height() / 2);
    // Scans from the left until crumb 0 is hit, so the test does not rely on the row's margins.
    // The width ends the search when there is no such crumb.
    while (first.x() < crumbRow->width() && crumbRow->crumbAt(first) != 0)
        first.rx()++;
    ASSERT_EQ(crumbRow->crumbAt(first), 0);
    // Two pixels further in, so the click does not sit on the crumb's very edge.
    QTest::mouseClick(crumbRow, Qt::LeftButton, Qt::NoModifier, first + QPoint(2, 0));
    EXPECT_EQ(crumbs(*browser), QStringList{"Outputs"});
    // The colours are cleared inside one lock, although two pages are closed at once. Calls made
    // afterwards by the rebuilt page are not compared.
    EXPECT_EQ(network.calls.mid(0, 4), (QStringList{"lock", "clearDeviceColours", "clearStringColours", "unlock"}));
}

TEST_F(DiscoveredPanelsInteraction, AssociationShowsProgressAndGoesBackWhenItEnds)
{
    openStrings();
    network.nodeAddress = 0x0011223344550003ull;
    network.serial = QStringLiteral("SN42");
    // Progress is reported while the association is still being started, so the browser has to be
    // ready for it before it makes that call.
    network.onBegin = [this] { emit network.progress(2, 8, 1, 2); };
    network.stringColours[11] = QColor(Qt::red);
    emit network.stringSelected(11);
    EXPECT_EQ(crumbs(*browser), (QStringList{"Outputs", "Output 1", "String"}));
    // After that report the second run's chip is Filled and the first is Outlined, both in the red
    // of string 11. A run without a type name reads "Unknown".
    EXPECT_EQ(describeChips(*browser), (QStringList{"/O/0/3 fixtures|Tile", "/F/0/8 fixtures|Unknown"}));
    EXPECT_TRUE(network.calls.contains(QStringLiteral("highlightString 11 #ffff0000")));
    EXPECT_TRUE(network.calls.contains(QStringLiteral("setActiveString 11")));
    EXPECT_TRUE(progressLabel()->isVisible());
    // The position 2 counts from 0 and is shown as 3. The node's address and its serial number
    // follow.
    EXPECT_EQ(progressLabel()->text(), QStringLiteral("Associating 3 of 8 - 00:11:22:33:44:55,3 SN42"));
    EXPECT_FALSE(browser->chips().widget(0)->itemData(0).isValid()) << "run chips lead nowhere";

    // A topology change leaves the association page as it is.
    network.calls.clear();
    emit network.topologyChanged();
    QCoreApplication::processEvents();
    EXPECT_TRUE(network.calls.isEmpty());

    emit network.associationEnded();
    // The page closes within the signal itself; unlike a topology change it does not wait for the
    // event loop.
    EXPECT_EQ(browser->crumbCount(), 2);
    EXPECT_TRUE(network.calls.contains(QStringLiteral("cancelAssociation")));
    EXPECT_TRUE(network.calls.contains(QStringLiteral("setActiveString -1")));
    EXPECT_FALSE(progressLabel()->isVisible());
}

TEST_F(DiscoveredPanelsInteraction, AssociationThatCannotStartGoesBackWithoutProgress)
{
    openStrings();
    network.associationStarts = false;
    // String 11 has a single item, which leads to an association; as it cannot start, the strings
    // page is back with both its chips.
    clickChip(1);
    EXPECT_EQ(crumbs(*browser), (QStringList{"Outputs", "Output 1"}));
    EXPECT_FALSE(progressLabel()->isVisible());
    EXPECT_EQ(browser->chips().count(), 2u);
}

TEST_F(DiscoveredPanelsInteraction, TopologyChangeOnThePortsOfAVanishedDeviceGoesBack)
{
    openStrings();
    clickChip(0, 1);
    // Opens the ports of device 12, the second device of the chain.
    clickChip(1);
    ASSERT_EQ(browser->crumbCount(), 4);
    emit network.topologyChanged();
    EXPECT_EQ(browser->crumbCount(), 4) << "the change arrives queued";
    QCoreApplication::processEvents();
    EXPECT_EQ(browser->crumbCount(), 4) << "the device still exists";
    // With its device gone the ports page has nothing to show, so the browser goes back one level
    // and not to the top.
    network.devices.erase(12);
    emit network.topologyChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(crumbs(*browser), (QStringList{"Outputs", "Output 1", "Root Nodes"}));
}

TEST_F(DiscoveredPanelsInteraction, TopologyChangesOfOnePassRebuildOnce)
{
    openStrings();
    network.calls.clear();
    for (int device = 0; device < 50; ++device)
        emit network.topologyChanged();
    EXPECT_TRUE(network.calls.isEmpty()) << "the rebuild waits for the event loop";
    QCoreApplication::processEvents();
    // Fifty changes lead to one rebuild of output 0's strings.
    EXPECT_EQ(network.calls, QStringList{"highlightStrings 0"});
    // A change after that pass rebuilds again.
    emit network.topologyChanged();
    QCoreApplication::processEvents();
    // The list was not cleared in between, so 2 means one rebuild for each pass. A pending mark
    // left standing would have kept this at 1.
    EXPECT_EQ(network.calls.count(QStringLiteral("highlightStrings 0")), 2);
}

TEST_F(DiscoveredPanelsInteraction, HighlightStringsFollowsPageAndBlindMode)
{
    QAction *action = browser->highlightStringsAction();
    EXPECT_EQ(action->text(), QStringLiteral("Highlight Strings"));
    EXPECT_EQ(action->statusTip(), QStringLiteral("Assign a colour to each string"));
    EXPECT_FALSE(action->icon().isNull());
    EXPECT_FALSE(action->isEnabled()) << "outputs page";
    openStrings();
    EXPECT_TRUE(action->isEnabled());
    // Flag and signal are changed together, so the result is the same whether the browser reads
    // the flag or the signal's argument.
    network.blind = true;
    emit network.blindModeToggled(true);
    EXPECT_FALSE(action->isEnabled());
    network.blind = false;
    emit network.blindModeToggled(false);
    EXPECT_TRUE(action->isEnabled());

    network.calls.clear();
    action->trigger();
    // The old colours go before new ones are given, and both happen inside one lock.
    EXPECT_EQ(network.calls, (QStringList{"lock", "clearStringColours", "highlightStrings 0", "unlock"}));

    // Hidden, the browser has no page: the action and a typed string code do nothing, and no
    // page is read.
    browser->hide();
    emit network.stringSelected(10);
    EXPECT_EQ(browser->crumbCount(), 0);
    EXPECT_FALSE(browser->currentPage().has_value());
    network.calls.clear();
    // Triggering a disabled action does nothing in Qt, so it is enabled by force to reach the
    // browser's own test for a missing page.
    action->setEnabled(true);
    action->trigger();
    EXPECT_TRUE(network.calls.isEmpty());
    browser->rebuildPage();
    EXPECT_TRUE(network.calls.isEmpty());
}

TEST(DiscoveredPanelsCrumbs, LightUnderTheMouseExceptTheLastOfSeveral)
{
    DiscoveredPanelsBreadcrumbDelegate delegate;
    QWidget widget;
    // The same state gives white on the first and middle crumbs but leaves the last one grey,
    // since that is the page already shown.
    const struct
    {
        BreadcrumbWidgetDelegate::Position position;
        int state;
        QColor pen;
    } cases[] = {
        {BreadcrumbWidgetDelegate::First, 0x2000, Qt::white},
        {BreadcrumbWidgetDelegate::First, 0x10000, Qt::white},
        {BreadcrumbWidgetDelegate::Middle, 0x2000, Qt::white},
        {BreadcrumbWidgetDelegate::Last, 0x2000, QColor(224, 224, 224)},
        {BreadcrumbWidgetDelegate::First, 0, QColor(224, 224, 224)},
    };
    for (const auto &c : cases) {
        QImage image(40, 20, QImage::Format_ARGB32);
        // On black the brightest pixel comes from the text. Both expected pens are grey tones, so
        // the red channel alone tells 255 from 224.
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setFont(widget.font());
        // Full block characters make solid areas, so some pixels have the pen's exact colour and
        // are not blended at an edge.
        delegate.paintCrumb(&painter, image.rect(), QStringLiteral("\u2588\u2588"), QIcon(), c.position,
                            QStyle::State(c.state), &widget);
        // Painting has to be finished before the pixels are read.
        painter.end();
        int brightest = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                brightest = std::max(brightest, qRed(image.pixel(x, y)));
        }
        EXPECT_EQ(brightest, c.pen.red()) << Grabs::keep(image, QStringLiteral("crumb")).toStdString();
    }
    const QSize separator = delegate.separatorSize(&widget);
    // The scaled width is cut to whole pixels, not rounded.
    EXPECT_EQ(separator.width(), int(dpiScaled(15)));
}

} // namespace discovered_panels_widget_test
