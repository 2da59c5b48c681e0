// The processor properties page over the real ProcessorProperties of a temporary unit and the
// real LocalProcessorComms over a scripted management interface: the static address checks,
// Commit, Discard and Reset To Defaults with what is saved, the port override, the interface state
// and the DHCP display, and changes of the stored settings from elsewhere while an edit is held.

#include "SettingsPagesFixture.h"

#include "CommsTestSupport.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "hardware_simulation/CommandRunner.h"
#include "processor_comms/LocalProcessorComms.h"
#include "testing/Grabs.h"
#include "vortan_widgets/input/IPAddressEdit.h"
#include "vortan_widgets/input/IpConfigurationWidget.h"
#include "widgets/settings/PortEdit.h"
#include "widgets/settings/ProcessorPropertiesWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>

namespace {

using Data = ProcessorProperties::Data;
using settings_test::UnitSettings;

// The scripted network reports this index, the comms are created with it and the link events name
// it, so all three speak of one interface.
constexpr int InterfaceIndex = 3;

quint32 ip(const char *text)
{
    return QHostAddress(QString::fromLatin1(text)).toIPv4Address();
}

// The management interface as the test scripts it.
class ScriptedNetwork : public ManagementNetwork
{
public:
    int index() const override { return InterfaceIndex; }
    uint32_t address() const override { return addressValue.load(); }
    uint32_t netmask() const override { return netmaskValue.load(); }
    uint32_t gateway() const override { return gatewayValue.load(); }
    bool isUp() const override { return up.load(); }
    // Accepts the configuration but applies nothing and leaves the callback uncalled. The
    // interface therefore stays in "Configuring" until a case reports a link event itself.
    bool restart(const InterfaceConfig &, InterfaceEventCallback) override { return true; }

    // Atomic, so that a case may rewrite a value while another thread reads it. Each value is
    // atomic alone, the three are not changed as one set; set them before the event that makes
    // them count.
    std::atomic<uint32_t> addressValue{comms_test::Loopback};
    // 255.0.0.0.
    std::atomic<uint32_t> netmaskValue{0xFF000000};
    // 127.0.0.254.
    std::atomic<uint32_t> gatewayValue{0x7F0000FE};
    std::atomic<bool> up{true};
};

// Answers the questions as scripted (No when the script is empty) and records them.
class ScriptedBoxes : public MessageBoxes
{
public:
    QMessageBox::StandardButton show(Kind kind, QWidget *, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        // Recorded before the kind is looked at, so messages that are no questions count in asked
        // too.
        asked.push_back(title + ": " + text);
        // Other kinds of box return here without taking an answer, which keeps the script in step
        // with the questions alone.
        if (kind != Kind::Question || answers.empty())
            return QMessageBox::No;
        const QMessageBox::StandardButton answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<QMessageBox::StandardButton> answers;
    QStringList asked;
};

// Holds all that a page needs: temporary settings, scripted network, commands and boxes. A case
// prepares the stored settings first, calls createComms() if it needs an interface, then open(),
// and works through the page or changes the settings behind it. Comms are optional; most cases run
// without them.
class ProcessorPropertiesWidgetTest : public ::testing::Test
{
protected:
    ProcessorPropertiesWidgetTest() : runner(faults)
    {
        // Scripted before any comms exist, since the comms get this runner for their commands.
        runner.answer(QStringLiteral("killall"), 1);
        runner.answer(QStringLiteral("syslogd"), 0);
        network = std::make_shared<ScriptedNetwork>();
        MessageBoxes::install(&boxes);
    }
    ~ProcessorPropertiesWidgetTest() override
    {
        // The order matters. The page goes while the boxes and the comms it may use still exist;
        // the comms go while the delegate, runner and network they were given are still alive.
        // Left to the member destructors, the page would go only after the comms.
        page.reset();
        MessageBoxes::install(nullptr);
        ProcessorComms::destroyInstance();
    }

    // The comms of the unit over the scripted interface, not serving.
    LocalProcessorComms &createComms()
    {
        LocalProcessorCommsSettings settings;
        settings.transport = comms_test::silentClientSettings();
        settings.network = network;
        settings.platformModelId = [] { return 3; };
        settings.serialNumber = [] { return QStringLiteral("S1234567"); };
        settings.bootSource = [] { return 0; };
        // Borrowed: the runner has to outlive the comms, which the destructor sees to by
        // destroying them in its body.
        settings.commands = &runner;
        settings.firstPort = freePort();
        settings.slpPort = 0;
        // The stored settings are read at this call, so a case that wants other start values has
        // to store them before createComms().
        comms = LocalProcessorComms::create(InterfaceIndex, &delegate, unit.properties().data(), settings);
        // The delegate has to exist before the comms do, so its pointer back can only be filled in
        // afterwards.
        delegate.comms = comms;
        return *comms;
    }

    // Stored settings meant as the starting point have to be in place before this call. The page
    // is really shown because a hidden one does not follow changes of the settings.
    void open()
    {
        page = std::make_unique<ProcessorPropertiesWidget>();
        page->resize(900, 800);
        page->show();
    }

    // Found by object name at any depth; a renamed widget gives null, which most cases dereference
    // unchecked.
    QPushButton *button(const char *name) const { return page->findChild<QPushButton *>(QLatin1String(name)); }
    QLabel *label(const char *name) const { return page->findChild<QLabel *>(QLatin1String(name)); }
    DirectConnect::PortEdit *portEdit() const { return page->findChild<DirectConnect::PortEdit *>("portEdit"); }
    QLineEdit *userNameEdit() const { return page->findChild<QLineEdit *>("userNameEdit"); }
    IpConfigurationWidget *ipWidget() const
    {
        return page->findChild<IpConfigurationWidget *>("ipConfigurationWidget");
    }

    // Replaces the old name through real key events, so the page sees an edit as from a user. An
    // empty name sends no keys and would leave the old text.
    void typeName(const QString &name)
    {
        userNameEdit()->selectAll();
        QTest::keyClicks(userNameEdit(), name);
    }

    void setStatic(const char *address, const char *mask, const char *gateway)
    {
        page->setIpAddress(QHostAddress(QString::fromLatin1(address)));
        page->setSubnetMask(QHostAddress(QString::fromLatin1(mask)));
        page->setDefaultGateway(gateway ? QHostAddress(QString::fromLatin1(gateway)) : QHostAddress(quint32(0)));
    }

    // A port the kernel hands out as free now: the first of the unit's management ports. The cases
    // run on the machine's network: the comms pass over a port of their run that another program
    // took, and no case looks at which they hold. The port overrides are committed, never served.
    static uint16_t freePort()
    {
        Socket probe;
        probe.create(true, 0);
        // Port 0 lets the kernel choose; the choice can be read back only after the bind.
        probe.bind(SocketAddress::fromAddressAndPort(0, 0));
        const uint16_t port = probe.localAddress().port();
        // Released before it is returned, otherwise the probe itself would hold the port against
        // the comms.
        probe.close();
        return port;
    }

    UnitSettings unit;
    // Declared before the runner, whose constructor takes it.
    Simulation::Faults faults;
    Simulation::CommandRunner runner;
    std::shared_ptr<ScriptedNetwork> network;
    comms_test::RecordingDelegate delegate;
    // Not owned here: destroyInstance() ends it. Null in cases that do not call createComms().
    LocalProcessorComms *comms = nullptr;
    ScriptedBoxes boxes;
    std::unique_ptr<ProcessorPropertiesWidget> page;
};

TEST_F(ProcessorPropertiesWidgetTest, StaticAddressesAreCheckedAsTheyAreEdited)
{
    struct Case
    {
        const char *address;
        const char *mask;
        const char *gateway; // null: none
        // Empty when the settings are accepted.
        const char *error;
    };
    const Case cases[] = {
        {"127.0.0.1", "255.0.0.0", nullptr, "Loopback address"},
        {"0.0.0.0", "255.255.255.0", nullptr, "Invalid address"},
        {"224.0.0.1", "255.255.255.0", nullptr, "Unknown class"},
        {"10.0.0.0", "255.0.0.0", nullptr, "Local address"},
        {"10.255.255.255", "255.0.0.0", nullptr, "Broadcast address"},
        {"192.168.1.0", "255.255.255.0", nullptr, "Local address"},
        {"172.16.1.0", "255.255.255.0", nullptr, ""},
        {"192.168.0.50", "255.255.255.0", "192.168.0.255", "Invalid gateway"},
        {"192.168.0.50", "255.255.255.0", "192.168.0.0", "Invalid gateway"},
        {"192.168.0.50", "255.255.255.0", "192.168.0.1", ""},
        {"192.168.0.50", "255.255.255.0", "10.0.0.1", ""},
        {"192.168.0.50", "255.255.255.0", nullptr, ""},
        // The mask lacks bits of the class mask: the gateway rule takes 255.255.255.0.
        {"192.168.0.50", "255.0.0.0", "192.168.0.255", "Invalid gateway"},
        {"192.168.0.50", "255.0.0.0", "192.168.1.255", ""},
    };
    open();
    for (const Case &c : cases) {
        // Returns to the stored settings, so no row inherits the edit of the one before.
        page->cancel();
        setStatic(c.address, c.mask, c.gateway);
        const QString where = QString("%1/%2 via %3").arg(c.address, c.mask, c.gateway ? c.gateway : "none");
        EXPECT_EQ(label("ipConfigurationErrorLabel")->text(), QString::fromLatin1(c.error)) << qPrintable(where);
        // True for an empty error text, whose first character is the terminator.
        EXPECT_EQ(button("commitButton")->isEnabled(), *c.error == 0) << qPrintable(where);
        EXPECT_TRUE(button("discardButton")->isEnabled()) << qPrintable(where);
        EXPECT_TRUE(page->hasUncommittedChanges());
    }
    // The last one is accepted: Commit saves it, the mask and gateway as entered.
    QTest::mouseClick(button("commitButton"), Qt::LeftButton);
    EXPECT_EQ(unit.properties().data().ipAddress, ip("192.168.0.50"));
    // The class mask used for the gateway rule serves the check only and must not reach the store.
    EXPECT_EQ(unit.properties().data().subnetMask, ip("255.0.0.0"));
    EXPECT_EQ(unit.properties().data().defaultGateway, ip("192.168.1.255"));
    EXPECT_FALSE(page->hasUncommittedChanges());
    EXPECT_FALSE(button("commitButton")->isEnabled());
    EXPECT_FALSE(button("discardButton")->isEnabled());
}

TEST_F(ProcessorPropertiesWidgetTest, TypingAnAddressRunsTheCheck)
{
    open();
    auto *edit = ipWidget()->findChild<IPAddressEdit *>("ipAddressEdit");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "127");
    EXPECT_EQ(page->editedData().ipAddress, ip("127.168.0.50"));
    EXPECT_EQ(label("ipConfigurationErrorLabel")->text(), "Loopback address");
    EXPECT_FALSE(button("commitButton")->isEnabled());
    // Only asks that the page can be rendered with the error showing; the picture is not compared.
    const QImage grab = Grabs::image(page->grab());
    EXPECT_FALSE(grab.isNull());
}

TEST_F(ProcessorPropertiesWidgetTest, CommitSavesTheCopyAndDiscardRestoresTheStoredSettings)
{
    open();
    typeName("Stage left");
    // The watchdog is on by default, so one click turns it off.
    page->findChild<QCheckBox *>("watchdogEdit")->click();
    auto *layout = page->findChild<QComboBox *>("keyboardLayoutRaw");
    EXPECT_EQ(layout->currentText(), "English - UK");
    // Edits live in the page's own copy; the store still has the empty name until Commit.
    EXPECT_EQ(unit.properties().data().userName, "");
    QTest::mouseClick(button("commitButton"), Qt::LeftButton);
    EXPECT_EQ(unit.properties().data().userName, "Stage left");
    EXPECT_FALSE(unit.properties().data().watchdogEnabled);

    typeName("Stage right");
    EXPECT_TRUE(button("discardButton")->isEnabled());
    // Goes back to the last committed name, not to the default one.
    QTest::mouseClick(button("discardButton"), Qt::LeftButton);
    EXPECT_EQ(userNameEdit()->text(), "Stage left");
    EXPECT_FALSE(page->hasUncommittedChanges());
    EXPECT_FALSE(button("commitButton")->isEnabled());
    EXPECT_FALSE(button("discardButton")->isEnabled());
    EXPECT_EQ(unit.properties().data().userName, "Stage left");
}

TEST_F(ProcessorPropertiesWidgetTest, StoredValuesWithoutAnItemAreCommittedUnchanged)
{
    Data stored = unit.properties().data();
    // Beyond the spin box, which stops at 60. The next three values have no entry in their combo
    // boxes.
    stored.autoLoadTimeoutSecs = 90;
    stored.keyboardLayout = 9;
    stored.resolutionType = 7;
    stored.logLevel = 99;
    unit.properties().setData(stored);
    open();
    EXPECT_EQ(page->findChild<QSpinBox *>("autoLoadTimeoutEdit")->value(), 60);
    EXPECT_EQ(page->findChild<QComboBox *>("keyboardLayoutRaw")->currentIndex(), -1);
    EXPECT_EQ(page->findChild<QComboBox *>("resolutionRaw")->currentIndex(), -1);
    EXPECT_EQ(page->findChild<QComboBox *>("logLevelRaw")->currentIndex(), -1);
    // Editing an unrelated field gives Commit something to save. The commit must write the held
    // copy; reading the widgets back would turn 90 into 60 and lose the three selections.
    typeName("X");
    page->commit();
    const Data saved = unit.properties().data();
    EXPECT_EQ(saved.autoLoadTimeoutSecs, 90u);
    EXPECT_EQ(saved.keyboardLayout, 9);
    EXPECT_EQ(saved.resolutionType, 7u);
    EXPECT_EQ(saved.logLevel, 99);
}

TEST_F(ProcessorPropertiesWidgetTest, APortOverrideIsCommitted)
{
    open();
    // The empty value comes last, so that it has a stored 40000 to remove.
    for (const std::optional<quint16> port : {std::optional<quint16>(1024), std::optional<quint16>(65535),
                                              std::optional<quint16>(40000), std::optional<quint16>()}) {
        portEdit()->setPort(port);
        EXPECT_EQ(page->hasUncommittedChanges(), port != unit.properties().data().commsPort);
        page->commit();
        EXPECT_EQ(unit.properties().data().commsPort, port);
        EXPECT_EQ(portEdit()->port(), port);
    }
    // Off shows the default and stores no override.
    EXPECT_EQ(portEdit()->spinBox()->value(), 37564);
    EXPECT_EQ(unit.properties().data().commsPort, std::nullopt);
}

TEST_F(ProcessorPropertiesWidgetTest, ACommitThatFailsTheCheckShowsWhyAndKeepsTheEdit)
{
    // Static settings stored elsewhere that fail the check; a name edit enables Commit.
    Data stored = unit.properties().data();
    // Class A with host part 0, so it fails as "Local address".
    stored.ipAddress = ip("10.0.0.0");
    unit.properties().setData(stored);
    open();
    EXPECT_EQ(label("ipConfigurationErrorLabel")->text(), "Local address");
    page->cancel();
    typeName("Stage left");
    // Neither Return in the name field nor a direct commit() may get past the check.
    QTest::keyClick(userNameEdit(), Qt::Key_Return);
    page->commit();
    EXPECT_EQ(unit.properties().data().userName, "");
    EXPECT_EQ(label("ipConfigurationErrorLabel")->text(), "Local address");
    EXPECT_EQ(userNameEdit()->text(), "Stage left");
    EXPECT_TRUE(page->hasUncommittedChanges());
    EXPECT_FALSE(button("commitButton")->isEnabled());
    EXPECT_TRUE(button("discardButton")->isEnabled());

    // DHCP needs no check.
    page->setDhcpEnabled(true);
    page->commit();
    EXPECT_EQ(unit.properties().data().userName, "Stage left");
    EXPECT_TRUE(unit.properties().data().dhcpEnabled);
}

TEST_F(ProcessorPropertiesWidgetTest, ResetToDefaultsAsksFirst)
{
    // Set before the copy is taken, so that the copy carries the password flag and can be compared
    // with the store later.
    unit.properties().setAuthDigest(QCryptographicHash::hash("pw", QCryptographicHash::Md5));
    Data stored = unit.properties().data();
    stored.userName = "Stage left";
    stored.commsPort = 40000;
    stored.watchdogEnabled = false;
    unit.properties().setData(stored);
    open();

    boxes.answers = {QMessageBox::No};
    QTest::mouseClick(button("resetToDefaultsButton"), Qt::LeftButton);
    // Stops the case here if no question came, since the next line reads the first entry.
    ASSERT_EQ(boxes.asked.size(), 1);
    EXPECT_TRUE(boxes.asked[0].contains("password")) << qPrintable(boxes.asked[0]);
    EXPECT_EQ(unit.properties().data(), stored);
    EXPECT_TRUE(unit.properties().checkAuthDigest(QCryptographicHash::hash("pw", QCryptographicHash::Md5)));

    boxes.answers = {QMessageBox::Yes};
    QTest::mouseClick(button("resetToDefaultsButton"), Qt::LeftButton);
    EXPECT_EQ(boxes.asked.size(), 2);
    // Yes stores the defaults at once, password included, with no Commit in between.
    EXPECT_EQ(unit.properties().data(), Data());
    EXPECT_FALSE(unit.properties().data().hasPassword);
    EXPECT_EQ(userNameEdit()->text(), "");
    EXPECT_FALSE(ipWidget()->isDhcpEnabled());
    EXPECT_EQ(ipWidget()->ipAddress(), QHostAddress("192.168.0.50"));
    EXPECT_EQ(page->findChild<QComboBox *>("logLevelRaw")->currentText(), "Normal");
    EXPECT_EQ(page->findChild<QComboBox *>("resolutionRaw")->currentText(), "Native Resolution");
    EXPECT_EQ(page->findChild<QSpinBox *>("autoLoadTimeoutEdit")->value(), 10);
    EXPECT_TRUE(page->findChild<QCheckBox *>("watchdogEdit")->isChecked());
    EXPECT_EQ(portEdit()->port(), std::nullopt);
    EXPECT_FALSE(page->hasUncommittedChanges());
}

TEST_F(ProcessorPropertiesWidgetTest, AChangeFromElsewhereKeepsTheEditsOfOtherFields)
{
    open();
    typeName("Stage left");
    // A remote client sets the log level it already has: nothing changed.
    unit.properties().setLogLevel(unit.properties().data().logLevel);
    EXPECT_EQ(userNameEdit()->text(), "Stage left");
    EXPECT_TRUE(page->hasUncommittedChanges());
    // Another field changes: it is shown, the name edit stays.
    unit.properties().setLogLevel(134);
    EXPECT_EQ(page->findChild<QComboBox *>("logLevelRaw")->currentText(), "Verbose");
    EXPECT_EQ(userNameEdit()->text(), "Stage left");
    EXPECT_TRUE(page->hasUncommittedChanges());
    // Saves the merged copy: the name edited here and the level 134 set elsewhere. A copy still
    // holding the old level would undo the outside change.
    page->commit();
    EXPECT_EQ(unit.properties().data().userName, "Stage left");
    EXPECT_EQ(unit.properties().data().logLevel, 134);

    // Without an edit the page follows every change at once.
    unit.properties().setLogLevel(131);
    EXPECT_EQ(page->findChild<QComboBox *>("logLevelRaw")->currentText(), "Terse");
    EXPECT_FALSE(page->hasUncommittedChanges());
}

TEST_F(ProcessorPropertiesWidgetTest, ACommittedCopyNeverTurnsThePasswordOff)
{
    open();
    typeName("Stage left");
    // The password page sets a password while this page holds its edit, then a copy that claims
    // no password is committed.
    const QByteArray digest = QCryptographicHash::hash("pw", QCryptographicHash::Md5);
    {
        // Keeps the page from hearing of the new password, so its copy goes stale on purpose. The
        // inner scope turns the signals on again before the commit.
        const QSignalBlocker blocker(&unit.properties());
        unit.properties().setAuthDigest(digest);
    }
    // Confirms the copy is stale; without that the case would prove nothing.
    ASSERT_FALSE(page->editedData().hasPassword);
    page->commit();
    EXPECT_EQ(unit.properties().data().userName, "Stage left");
    EXPECT_TRUE(unit.properties().data().hasPassword);
    EXPECT_TRUE(unit.properties().checkAuthDigest(digest));
    EXPECT_FALSE(unit.properties().checkAuthDigest(QByteArray()));
}

TEST_F(ProcessorPropertiesWidgetTest, AHiddenPageReloadsWhenShown)
{
    open();
    page->hide();
    // Changed while hidden: the page keeps its old display, and showing it has to fetch the new
    // level.
    unit.properties().setLogLevel(135);
    EXPECT_NE(page->findChild<QComboBox *>("logLevelRaw")->currentText(), "Debug");
    page->show();
    EXPECT_EQ(page->findChild<QComboBox *>("logLevelRaw")->currentText(), "Debug");
}

TEST_F(ProcessorPropertiesWidgetTest, TheInterfaceStateAndTheDhcpAddressesComeFromTheComms)
{
    // Created before the page, so that the page finds the comms and their state when it opens.
    LocalProcessorComms &unitComms = createComms();
    open();
    // The comms configure the interface from the settings as they are created.
    QLabel *state = label("networkStateDisplay");
    EXPECT_EQ(state->text(), "Configuring");
    EXPECT_EQ(state->property("label_style").toInt(), 2);

    // DHCP while the interface is not configured: empty fields, no error.
    page->setIpAddress(QHostAddress("127.0.0.1"));
    EXPECT_EQ(label("ipConfigurationErrorLabel")->text(), "Loopback address");
    ipWidget()->findChild<QWidget *>("dhcpEdit")->setFocus();
    QTest::keyClick(ipWidget()->findChild<QWidget *>("dhcpEdit"), Qt::Key_Space);
    EXPECT_TRUE(page->editedData().dhcpEnabled);
    // The scripted network already has an address here, but it is not shown before the interface
    // is configured.
    EXPECT_TRUE(ipWidget()->ipAddress().isNull());
    EXPECT_TRUE(ipWidget()->subnet().isNull());
    EXPECT_EQ(label("ipConfigurationErrorLabel")->text(), "");

    // The interface comes up and serves: the state and its addresses show.
    network->addressValue = ip("127.0.0.1");
    network->netmaskValue = ip("255.255.0.0");
    network->gatewayValue = ip("127.0.0.254");
    unitComms.handleNetEvent(InterfaceIndex, InterfaceEvent::ETH_LINK_UP);
    // Checked without running the event loop, so the state must reach the page within
    // handleNetEvent().
    EXPECT_EQ(state->text(), "Configured");
    EXPECT_EQ(ipWidget()->ipAddress(), QHostAddress("127.0.0.1"));
    EXPECT_EQ(ipWidget()->subnet(), QHostAddress("255.255.0.0"));
    EXPECT_EQ(ipWidget()->defaultGateway(), QHostAddress("127.0.0.254"));
    EXPECT_EQ(label("ipConfigurationErrorLabel")->text(), "");

    unitComms.handleNetEvent(InterfaceIndex, InterfaceEvent::ETH_LINK_DOWN);
    EXPECT_EQ(state->text(), "Unconfigured");
    // The network still reports its addresses; the lost link alone empties the fields.
    EXPECT_TRUE(ipWidget()->ipAddress().isNull());
    page->refreshNetworkState(1);
    EXPECT_EQ(state->text(), "Configuring");
    // A state the page has no text for blanks the label instead of leaving the last one.
    page->refreshNetworkState(7);
    EXPECT_EQ(state->text(), "");
}

} // namespace
