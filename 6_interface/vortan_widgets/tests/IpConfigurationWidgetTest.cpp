// The IP configuration form on a shown window: the form's controls, the subnet shown as a prefix
// and as a mask (and "-" for a mask with a hole), choosing a prefix from the short list and after
// "More...", the DHCP and static choices with their enabled states and focus, the owner's setters
// emitting nothing, the options, and the message for static settings that cannot be used (one
// table, by the rules the status model applies); grabs of the form.
#include "vortan_widgets/input/IpConfigurationWidget.h"
#include "vortan_widgets/ShowMoreComboBox.h"
#include "vortan_widgets/ShrinkWrappedListView.h"
#include "vortan_widgets/input/IPAddressEdit.h"

#include "testing/Grabs.h"

#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ip_configuration_test {

// Text that does not parse gives a null QHostAddress and no error, so a typing mistake in a table
// would act as "no address" or as 0.
QHostAddress address(const char *text)
{
    return QHostAddress(QLatin1String(text));
}

// The form is a top-level window here, built new for each test, so every test starts from the
// state that TheFormAfterConstruction checks.
class IpConfigurationWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // Runs after failed assertions too. Some tests end with a list still open, and it must be
    // closed before the form is destroyed; for lists that were never opened the call has to be
    // harmless.
    void TearDown() override
    {
        prefixList()->hidePopup();
        maskList()->hidePopup();
    }

    // Finds a control by object name, which makes those names part of what the form promises. It
    // returns a value, so it cannot use ASSERT and reports a missing control with EXPECT and its
    // name.
    template<typename T> T *child(const char *name) const
    {
        T *found = form.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    ShowMoreComboBox *prefixList() const { return child<ShowMoreComboBox>("cidrPrefixEdit"); }
    ShowMoreComboBox *maskList() const { return child<ShowMoreComboBox>("subnetMaskEdit"); }
    QLabel *problemLabel() const { return child<QLabel>("settingsProblemLabel"); }
    // Reads the model behind the popup's view and not the combo box's own items, so it sees the
    // short or the full list as it is offered at that moment. The popup must have been opened
    // first.
    QStringList shownRows(ShowMoreComboBox *list) const
    {
        QStringList rows;
        QAbstractItemModel *model = list->popup()->view()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString();
        return rows;
    }
    // The row counts in the list as currently shown: row 1 is prefix 16 in the short list but
    // prefix 2 in the full one.
    void clickRow(ShowMoreComboBox *list, int row)
    {
        QAbstractItemView *view = list->popup()->view();
        // visualRect() is in viewport coordinates, so both mouse events go to the viewport and not
        // to the view.
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        // The mouse is moved onto the row and then released. No press is sent, so the popup must
        // accept a choice made by hovering and letting go.
        QMouseEvent move(QEvent::MouseMove, rect.center(), view->viewport()->mapToGlobal(rect.center()), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    // The enabled states of the address, prefix, mask and gateway controls, as "1" and "0".
    QString enabledStates() const
    {
        // One string for four controls lets a test compare them in one line, and a failure shows
        // which differ: "1101" means that only the mask list is disabled.
        QString states;
        for (const char *name : {"ipAddressEdit", "cidrPrefixEdit", "subnetMaskEdit", "defaultGatewayEdit"})
            states += child<QWidget>(name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return states;
    }

    IpConfigurationWidget form;
};

TEST_F(IpConfigurationWidgetTest, TheFormAfterConstruction)
{
    EXPECT_EQ(form.objectName(), QStringLiteral("IpConfigurationWidget"));
    EXPECT_EQ(child<QRadioButton>("dhcpEdit")->text(), QStringLiteral("Use DHCP to obtain IP address"));
    EXPECT_EQ(child<QRadioButton>("staticEdit")->text(), QStringLiteral("Use static IP address"));
    EXPECT_TRUE(child<QRadioButton>("staticEdit")->isChecked()) << "DHCP starts off";
    EXPECT_FALSE(child<QRadioButton>("dhcpEdit")->isChecked());
    EXPECT_EQ(child<QLabel>("ipAddressLabel")->text(), QStringLiteral("IP address"));
    EXPECT_EQ(child<QLabel>("subnetMaskLabel")->text(), QStringLiteral("Subnet mask"));
    EXPECT_EQ(child<QLabel>("defaultGatewayLabel")->text(), QStringLiteral("Default gateway"));
    EXPECT_EQ(child<QLabel>("slashLabel")->text(), QStringLiteral("/"));
    EXPECT_EQ(prefixList()->toolTip(), QStringLiteral("Routing prefix"));
    ASSERT_EQ(prefixList()->count(), 31);
    EXPECT_EQ(prefixList()->itemText(0), QStringLiteral("1"));
    EXPECT_EQ(maskList()->itemText(0), QStringLiteral("128.0.0.0"));
    EXPECT_EQ(maskList()->itemText(30), QStringLiteral("255.255.255.254"));
    EXPECT_EQ(maskList()->itemData(23, Qt::UserRole).toInt(), 24);
    // Compared with the plain number, so a changed default and renumbered flags both fail here.
    EXPECT_EQ(form.options(), 15);
    // The mask list is shown beside the prefix list (EditableMask).
    EXPECT_EQ(child<QStackedWidget>("subnetStackedWidget")->currentWidget(), maskList());
    EXPECT_TRUE(prefixList()->isVisible());
    EXPECT_TRUE(child<QWidget>("defaultGatewayEdit")->isVisible());
    // Setting focus on the form passes it to this control. The Options test shows the proxy
    // changing when the DHCP choice is hidden.
    EXPECT_EQ(form.focusProxy(), child<QWidget>("dhcpEdit"));
    EXPECT_FALSE(problemLabel()->isVisible()) << "nothing to complain about before an address is set";
    Grabs::keep(Grabs::image(form.grab()), QStringLiteral("ip-configuration-static"));
}

TEST_F(IpConfigurationWidgetTest, SubnetAsPrefixAndMask)
{
    // Stays in place for the whole test, so the zero at the end covers each of the four masks set,
    // the unusable ones included.
    QSignalSpy subnetChanged(&form, &IpConfigurationWidget::subnetChanged);
    form.setSubnet(address("255.255.255.0"));
    EXPECT_EQ(prefixList()->currentText(), QStringLiteral("24"));
    EXPECT_EQ(maskList()->currentText(), QStringLiteral("255.255.255.0"));
    EXPECT_TRUE(prefixList()->isEnabled());
    EXPECT_EQ(subnetChanged.count(), 0) << "the owner's setter emits nothing";

    // The one bits are not in a single run from the left, so no prefix length describes this mask.
    // Both lists drop their selection and are disabled, and the label shows "-" in place of a
    // wrong mask.
    form.setSubnet(address("255.0.255.0"));
    EXPECT_EQ(prefixList()->currentIndex(), -1);
    EXPECT_EQ(maskList()->currentIndex(), -1);
    EXPECT_EQ(child<QLabel>("subnetMaskDisplay")->text(), QStringLiteral("-"));
    EXPECT_FALSE(prefixList()->isEnabled());
    EXPECT_FALSE(maskList()->isEnabled());

    // A usable mask in between, so that the -1 checked next comes from the null address and is not
    // left over from the mask with the hole.
    form.setSubnet(address("255.255.0.0"));
    EXPECT_EQ(child<QLabel>("subnetMaskDisplay")->text(), QStringLiteral("255.255.0.0"));
    form.setSubnet(QHostAddress());
    EXPECT_EQ(prefixList()->currentIndex(), -1);
    EXPECT_FALSE(maskList()->isEnabled());
    EXPECT_EQ(subnetChanged.count(), 0);
}

TEST_F(IpConfigurationWidgetTest, ChoosingAPrefixFromTheShortListAndAfterMore)
{
    form.setSubnet(address("255.255.255.0"));
    QSignalSpy subnetChanged(&form, &IpConfigurationWidget::subnetChanged);
    prefixList()->showPopup();
    ASSERT_NE(prefixList()->popup(), nullptr);
    // The short list holds three of the 31 prefixes. The rest come only after the "More..."
    // button.
    EXPECT_EQ(shownRows(prefixList()), (QStringList{"8", "16", "24"}));
    EXPECT_TRUE(prefixList()->popup()->moreButton()->isVisible());
    // Row 1 of the short list is 16. Had the row been taken as an index into the full list, the
    // result would be prefix 2, that is 192.0.0.0.
    clickRow(prefixList(), 1);
    // ASSERT, because at(0) on an empty spy would read out of range.
    ASSERT_EQ(subnetChanged.count(), 1);
    EXPECT_EQ(subnetChanged.at(0).at(0).value<QHostAddress>(), address("255.255.0.0"));
    EXPECT_EQ(form.subnet(), address("255.255.0.0"));
    EXPECT_EQ(maskList()->currentText(), QStringLiteral("255.255.0.0")) << "the mask list follows";

    maskList()->showPopup();
    EXPECT_EQ(shownRows(maskList()), (QStringList{"255.0.0.0", "255.255.0.0", "255.255.255.0"}));
    // Fills the open popup with the full list, so the next click can use full-list rows without
    // opening it again.
    QTest::mouseClick(maskList()->popup()->moreButton(), Qt::LeftButton);
    EXPECT_EQ(shownRows(maskList()).size(), 31);
    clickRow(maskList(), 26); // /27
    ASSERT_EQ(subnetChanged.count(), 2);
    // 27 one bits are three full octets and three more bits: 128 + 64 + 32 = 224.
    EXPECT_EQ(form.subnet(), address("255.255.255.224"));
    EXPECT_EQ(prefixList()->currentText(), QStringLiteral("27")) << "the prefix list follows";
    maskList()->showPopup();
    EXPECT_EQ(shownRows(maskList()).size(), 3) << "each opening starts from the short list";
}

TEST_F(IpConfigurationWidgetTest, DhcpAndStaticChoices)
{
    // All three values are set because an editor or list without one stays disabled even in static
    // mode, and "1111" below would fail.
    form.setIpAddress(address("192.168.1.20"));
    form.setSubnet(address("255.255.255.0"));
    form.setDefaultGateway(address("192.168.1.1"));
    QSignalSpy toggled(&form, &IpConfigurationWidget::dhcpToggled);
    form.setDhcpEnabled(true);
    EXPECT_EQ(toggled.count(), 0) << "the owner's setter emits nothing";
    EXPECT_TRUE(child<QRadioButton>("dhcpEdit")->isChecked());
    EXPECT_EQ(enabledStates(), QStringLiteral("0000"));
    Grabs::keep(Grabs::image(form.grab()), QStringLiteral("ip-configuration-dhcp"));

    // A real click, unlike the setter above, has to emit, enable the controls and move focus to
    // the address editor so that typing can start at once.
    QTest::mouseClick(child<QRadioButton>("staticEdit"), Qt::LeftButton);
    // Two radio buttons change state, but the form reports one signal. Its argument is the DHCP
    // state, so choosing static gives false.
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_FALSE(toggled.at(0).at(0).toBool());
    EXPECT_FALSE(form.isDhcpEnabled());
    EXPECT_EQ(enabledStates(), QStringLiteral("1111"));
    EXPECT_TRUE(child<QWidget>("ipAddressEdit")->hasFocus());

    QTest::mouseClick(child<QRadioButton>("dhcpEdit"), Qt::LeftButton);
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_TRUE(toggled.at(1).at(0).toBool());
    EXPECT_EQ(enabledStates(), QStringLiteral("0000"));
}

TEST_F(IpConfigurationWidgetTest, AddressEditsAreReportedAndSettersAreQuiet)
{
    QSignalSpy addressChanged(&form, &IpConfigurationWidget::ipAddressChanged);
    QSignalSpy gatewayChanged(&form, &IpConfigurationWidget::defaultGatewayChanged);
    form.setIpAddress(address("10.0.0.5"));
    form.setDefaultGateway(address("10.0.0.1"));
    EXPECT_EQ(child<IPAddressEdit>("ipAddressEdit")->address(), 0x0A000005u);
    // Counts are never negative, so a sum of 0 means that neither signal came.
    EXPECT_EQ(addressChanged.count() + gatewayChanged.count(), 0);
    // A null address empties the editor to 0 and disables it.
    form.setDefaultGateway(QHostAddress());
    EXPECT_EQ(child<IPAddressEdit>("defaultGatewayEdit")->address(), 0u);
    EXPECT_FALSE(child<QWidget>("defaultGatewayEdit")->isEnabled());
    // The editor was just disabled by the null address and would take neither focus nor keys
    // further down, so it gets a value again.
    form.setDefaultGateway(address("10.0.0.1"));

    auto *edit = child<IPAddressEdit>("ipAddressEdit");
    edit->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClick(edit, Qt::Key_Right);
    QTest::keyClick(edit, '7');
    ASSERT_EQ(addressChanged.count(), 1);
    EXPECT_EQ(addressChanged.at(0).at(0).value<QHostAddress>(), address("10.0.7.5"));
    EXPECT_EQ(form.ipAddress(), address("10.0.7.5"));

    auto *gateway = child<IPAddressEdit>("defaultGatewayEdit");
    gateway->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(gateway, Qt::Key_Right);
    QTest::keyClick(gateway, Qt::Key_Right);
    QTest::keyClick(gateway, '7');
    ASSERT_EQ(gatewayChanged.count(), 1);
    // The getter returns the edited value without any call from the owner to store it.
    EXPECT_EQ(form.defaultGateway(), address("10.0.7.1"));
}

TEST_F(IpConfigurationWidgetTest, Options)
{
    // The call changes the flags it names and leaves the rest, so the steps of this test build on
    // each other and their order matters.
    form.setOptions(IpConfigurationWidget::ShowDhcp, false);
    EXPECT_FALSE(child<QWidget>("dhcpEdit")->isVisible());
    EXPECT_FALSE(child<QWidget>("staticEdit")->isVisible());
    // A hidden radio button cannot take focus, so the proxy moves on to the address editor.
    EXPECT_EQ(form.focusProxy(), child<QWidget>("ipAddressEdit"));
    // The stack changes from the mask list to the plain label. The prefix list is still there for
    // choosing the subnet.
    form.setOptions(IpConfigurationWidget::EditableMask, false);
    EXPECT_EQ(child<QStackedWidget>("subnetStackedWidget")->currentWidget(), child<QWidget>("subnetMaskDisplay"));
    form.setOptions(IpConfigurationWidget::ShowPrefix, false);
    EXPECT_FALSE(prefixList()->isVisible());
    EXPECT_FALSE(child<QWidget>("slashLabel")->isVisible());
    // EditableMask is still off, yet the mask list is back: with the prefix list hidden, the label
    // alone would leave no control for choosing the subnet.
    EXPECT_EQ(child<QStackedWidget>("subnetStackedWidget")->currentWidget(), maskList());
    form.setOptions(IpConfigurationWidget::ShowGateway, false);
    EXPECT_FALSE(child<QWidget>("defaultGatewayEdit")->isVisible());
    EXPECT_FALSE(child<QWidget>("defaultGatewayLabel")->isVisible());
    // Two flags go on in one call. The second is handed down to the gateway editor as its own
    // BlankWhenZero option, and no gateway was set in this test, so the field turns blank.
    form.setOptions(IpConfigurationWidget::ShowGateway | IpConfigurationWidget::GatewayBlankWhenZero, true);
    EXPECT_EQ(child<IPAddressEdit>("defaultGatewayEdit")->options() & IPAddressEdit::BlankWhenZero,
              int(IPAddressEdit::BlankWhenZero));
    EXPECT_EQ(child<IPAddressEdit>("defaultGatewayEdit")->text(), QString());
    Grabs::keep(Grabs::image(form.grab()), QStringLiteral("ip-configuration-options"));
}

TEST_F(IpConfigurationWidgetTest, StaticSettingsThatCannotBeUsedAreExplained)
{
    // One row of static settings and the single problem they should be reported with.
    struct Case
    {
        const char *address;
        const char *mask;
        const char *gateway; // null: none set
        Ipv4SettingsProblem problem;
    };
    using P = Ipv4SettingsProblem;
    const Case cases[] = {
        {"192.168.1.20", "255.255.255.0", "192.168.1.1", P::None},
        {"192.168.1.20", "255.255.255.0", "0.0.0.0", P::None},
        {"192.168.1.20", "255.255.255.0", nullptr, P::None},
        {"192.168.1.20", "255.0.255.0", "192.168.1.1", P::Netmask},
        {"192.168.1.20", "0.0.0.0", nullptr, P::Netmask},
        {"0.0.0.0", "255.255.255.0", nullptr, P::Address},
        {"255.255.255.255", "255.255.255.0", nullptr, P::Address},
        {"127.0.0.1", "255.0.0.0", nullptr, P::Address},
        {"224.0.0.1", "255.255.255.0", nullptr, P::Address},
        {"192.168.1.20", "255.255.255.0", "192.168.1.20", P::Gateway},
        {"192.168.1.20", "255.255.255.0", "255.255.255.255", P::Gateway},
        {"192.168.1.20", "255.255.255.0", "192.168.2.1", P::GatewayOutsideSubnet},
        {"192.168.1.20", "255.255.0.0", "192.168.2.1", P::None},
    };
    for (const Case &c : cases) {
        // A null pointer must not reach the string, so "-" stands in for a row without a gateway.
        SCOPED_TRACE(std::string(c.address) + " " + c.mask + " " + (c.gateway ? c.gateway : "-"));
        // A new form for each row, so a row without a gateway does not inherit the last one. It is
        // never shown, so the label is tested with isVisibleTo(): isVisible() would be false for
        // every row.
        IpConfigurationWidget settings;
        settings.setIpAddress(address(c.address));
        settings.setSubnet(address(c.mask));
        if (c.gateway)
            settings.setDefaultGateway(address(c.gateway));
        EXPECT_EQ(settings.settingsProblem(), c.problem);
        auto *label = settings.findChild<QLabel *>(QStringLiteral("settingsProblemLabel"));
        EXPECT_EQ(label->text(), IpConfigurationWidget::problemText(c.problem));
        EXPECT_EQ(label->isVisibleTo(&settings), c.problem != P::None);
        const quint32 gateway = c.gateway ? address(c.gateway).toIPv4Address() : 0;
        // The free function gets the same numbers as the form, which keeps the two in agreement.
        // It has no null, so a missing gateway is passed as 0.
        EXPECT_EQ(ipv4SettingsProblem(address(c.address).toIPv4Address(), address(c.mask).toIPv4Address(), gateway),
                  c.problem);
        // DHCP makes the static settings irrelevant.
        settings.setDhcpEnabled(true);
        EXPECT_EQ(settings.settingsProblem(), P::None);
        EXPECT_FALSE(label->isVisibleTo(&settings));
    }
    // The message follows the user's edits.
    form.setIpAddress(address("192.168.1.20"));
    form.setSubnet(address("255.255.255.0"));
    form.setDefaultGateway(address("192.168.1.1"));
    EXPECT_FALSE(problemLabel()->isVisible());
    auto *gateway = child<IPAddressEdit>("defaultGatewayEdit");
    gateway->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(gateway, Qt::Key_Right);
    QTest::keyClick(gateway, Qt::Key_Right);
    QTest::keyClick(gateway, '9');
    EXPECT_EQ(form.settingsProblem(), Ipv4SettingsProblem::GatewayOutsideSubnet);
    EXPECT_TRUE(problemLabel()->isVisible());
    EXPECT_EQ(problemLabel()->text(), QStringLiteral("The default gateway must lie in the subnet of the IP address."));
    // The message has just become visible and needs room, so the form is resized to its new size
    // hint before the grab.
    form.adjustSize();
    Grabs::keep(Grabs::image(form.grab()), QStringLiteral("ip-configuration-problem"));
}

TEST_F(IpConfigurationWidgetTest, LabelColumn)
{
    form.setLabelColumnMinimumWidth(150);
    form.resize(500, 200);
    // The resize and the new minimum reach the layout through events. These are handled first,
    // then activate() makes the layout current, so that the widths read below are not old ones.
    QCoreApplication::processEvents();
    form.layout()->activate();
    // 150 is a lower limit and not a fixed width: long labels or a large font may make the column
    // wider.
    EXPECT_GE(form.labelColumnWidth(), 150);
    EXPECT_EQ(form.labelColumnWidth(), child<QLabel>("ipAddressLabel")->width());
}

} // namespace ip_configuration_test
