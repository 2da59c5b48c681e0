#pragma once
// The form of a network interface's IPv4 settings: DHCP or a static address, the address, the
// subnet as a prefix length and as a mask (each a show-more list whose short list is /8, /16 and
// /24), and the default gateway. Each user change is reported by its own signal; the owner's
// setters never emit. While static settings are shown that cannot be used (a mask of 0 or with a
// hole, an address that is no unicast host, a gateway that is none or lies outside the subnet)
// a message under the form says why, with the rules of ipv4SettingsProblem; the owner refuses
// such settings in its model. Main thread only.

#include "os/net/Ipv4.h"

#include <QHostAddress>
#include <QWidget>

// The signals carry addresses by value.
Q_DECLARE_METATYPE(QHostAddress)

class IPAddressEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QSpacerItem;
class QStackedWidget;
class QStandardItemModel;
class ShowMoreComboBox;

namespace Ui {
// The form of the IP configuration widget.
struct IpConfigurationWidget
{
    QGridLayout *gridLayout = nullptr;
    QRadioButton *dhcpEdit = nullptr;
    QRadioButton *staticEdit = nullptr;
    QLabel *ipAddressLabel = nullptr;
    IPAddressEdit *ipAddressEdit = nullptr;
    QHBoxLayout *horizontalLayout_13 = nullptr;
    QLabel *slashLabel = nullptr;
    ShowMoreComboBox *cidrPrefixEdit = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QLabel *subnetMaskLabel = nullptr;
    QStackedWidget *subnetStackedWidget = nullptr;
    ShowMoreComboBox *subnetMaskEdit = nullptr;
    QLabel *subnetMaskDisplay = nullptr;
    QLabel *defaultGatewayLabel = nullptr;
    IPAddressEdit *defaultGatewayEdit = nullptr;
    QLabel *settingsProblemLabel = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class IpConfigurationWidget : public QWidget, private Ui::IpConfigurationWidget
{
    Q_OBJECT

public:
    enum Option {
        ShowDhcp = 1,
        ShowPrefix = 2,
        EditableMask = 4,
        ShowGateway = 8,
        GatewayBlankWhenZero = 16,
    };

    explicit IpConfigurationWidget(QWidget *parent = nullptr);
    ~IpConfigurationWidget() override;

    void setOptions(int options, bool on);
    int options() const { return m_options; }

    void setIpAddress(const QHostAddress &address);
    QHostAddress ipAddress() const { return m_ipAddress; }
    void setSubnet(const QHostAddress &mask);
    QHostAddress subnet() const { return m_subnet; }
    void setDefaultGateway(const QHostAddress &address);
    QHostAddress defaultGateway() const { return m_defaultGateway; }
    void setDhcpEnabled(bool on);
    bool isDhcpEnabled() const { return m_dhcpEnabled; }

    // Why the static settings shown cannot be used; None with DHCP on or before an address is set.
    Ipv4SettingsProblem settingsProblem() const;
    // The translated message of a problem; empty for None.
    static QString problemText(Ipv4SettingsProblem problem);

    // The width of the "IP address" label's cell, and the minimum width of the label column: owners
    // line the labels up with those of neighbouring forms.
    int labelColumnWidth() const;
    void setLabelColumnMinimumWidth(int width);

signals:
    void dhcpToggled(bool dhcpEnabled);
    void ipAddressChanged(QHostAddress address);
    void subnetChanged(QHostAddress mask);
    void defaultGatewayChanged(QHostAddress address);

protected:
    void changeEvent(QEvent *event) override;

private:
    // The owner's address into one editor (null: 0, disabled), without the editor's signal.
    void showAddress(IPAddressEdit *edit, QHostAddress &stored, const QHostAddress &address);
    void takeEditedAddress(const IPAddressEdit *edit, QHostAddress &stored);
    void applyDhcpState();
    void radioToggled();
    void chooseSubnetPage();
    // A prefix of 0 to 32, or -1 for none.
    void showPrefix(int prefix);
    void prefixChosen(ShowMoreComboBox *list);
    void updateProblem();

    int m_options = 0;
    bool m_dhcpEnabled = false;
    QHostAddress m_ipAddress;
    QHostAddress m_subnet;
    QHostAddress m_defaultGateway;
    QStandardItemModel *m_prefixModel;
    QStandardItemModel *m_maskModel;
};
