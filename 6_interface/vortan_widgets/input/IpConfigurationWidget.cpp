/*
 * Edits a set of IPv4 settings: DHCP or a static address, a subnet given as prefix length or mask,
 * and a gateway. The setters store a value and show it with the controls' signals blocked, so they
 * emit no change signal; a user's edit goes from the control into the stored value and then out as
 * a signal. Both ways recompute the line that says why the static settings cannot be used. The two
 * subnet lists show one stored mask, and showPrefix() keeps them in step.
 */
#include "vortan_widgets/input/IpConfigurationWidget.h"

#include "vortan_widgets/ShowMoreComboBox.h"
#include "vortan_widgets/input/IPAddressEdit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardItemModel>

namespace {

QString translate(const char *text)
{
    return QCoreApplication::translate("IpConfigurationWidget", text);
}

QLabel *formLabel(QWidget *form, const char *name)
{
    auto *label = new QLabel(form);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

// The short lists: the prefix lengths of the old address classes.
bool isClassPrefix(const QModelIndex &index)
{
    const uint prefix = index.data(Qt::UserRole).toUInt();
    return prefix == 8 || prefix == 16 || prefix == 24;
}

} // namespace

void Ui::IpConfigurationWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("IpConfigurationWidget"));
    form->resize(331, 140);
    // Grid columns: 0 the labels, 1 the fields, 2 the slash and the prefix list, 3 a spacer for
    // the spare width. The radio buttons and the problem line span all four.
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    dhcpEdit = new QRadioButton(form);
    dhcpEdit->setObjectName(QStringLiteral("dhcpEdit"));
    dhcpEdit->setChecked(true);
    gridLayout->addWidget(dhcpEdit, 0, 0, 1, 4);
    staticEdit = new QRadioButton(form);
    staticEdit->setObjectName(QStringLiteral("staticEdit"));
    gridLayout->addWidget(staticEdit, 1, 0, 1, 4);

    ipAddressLabel = formLabel(form, "ipAddressLabel");
    gridLayout->addWidget(ipAddressLabel, 2, 0);
    ipAddressEdit = new IPAddressEdit(form);
    ipAddressEdit->setObjectName(QStringLiteral("ipAddressEdit"));
    ipAddressEdit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    gridLayout->addWidget(ipAddressEdit, 2, 1);
    horizontalLayout_13 = new QHBoxLayout();
    horizontalLayout_13->setObjectName(QStringLiteral("horizontalLayout_13"));
    slashLabel = new QLabel(form);
    slashLabel->setObjectName(QStringLiteral("slashLabel"));
    slashLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    horizontalLayout_13->addWidget(slashLabel);
    cidrPrefixEdit = new ShowMoreComboBox(form);
    cidrPrefixEdit->setObjectName(QStringLiteral("cidrPrefixEdit"));
    cidrPrefixEdit->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    horizontalLayout_13->addWidget(cidrPrefixEdit);
    gridLayout->addLayout(horizontalLayout_13, 2, 2);
    horizontalSpacer = new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    gridLayout->addItem(horizontalSpacer, 2, 3);

    subnetMaskLabel = formLabel(form, "subnetMaskLabel");
    gridLayout->addWidget(subnetMaskLabel, 3, 0);
    // Page 0 is the mask list, page 1 a plain label with the mask; chooseSubnetPage() picks one
    // from the options.
    subnetStackedWidget = new QStackedWidget(form);
    subnetStackedWidget->setObjectName(QStringLiteral("subnetStackedWidget"));
    subnetStackedWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    subnetMaskEdit = new ShowMoreComboBox(subnetStackedWidget);
    subnetMaskEdit->setObjectName(QStringLiteral("subnetMaskEdit"));
    subnetStackedWidget->addWidget(subnetMaskEdit);
    subnetMaskDisplay = new QLabel(subnetStackedWidget);
    subnetMaskDisplay->setObjectName(QStringLiteral("subnetMaskDisplay"));
    subnetMaskDisplay->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    subnetStackedWidget->addWidget(subnetMaskDisplay);
    gridLayout->addWidget(subnetStackedWidget, 3, 1);

    defaultGatewayLabel = formLabel(form, "defaultGatewayLabel");
    gridLayout->addWidget(defaultGatewayLabel, 4, 0);
    defaultGatewayEdit = new IPAddressEdit(form);
    defaultGatewayEdit->setObjectName(QStringLiteral("defaultGatewayEdit"));
    gridLayout->addWidget(defaultGatewayEdit, 4, 1);

    // Why the static settings cannot be used; hidden while they can.
    settingsProblemLabel = new QLabel(form);
    settingsProblemLabel->setObjectName(QStringLiteral("settingsProblemLabel"));
    settingsProblemLabel->setWordWrap(true);
    settingsProblemLabel->setProperty("label_style", 4);
    settingsProblemLabel->hide();
    gridLayout->addWidget(settingsProblemLabel, 5, 0, 1, 4);

    subnetStackedWidget->setCurrentIndex(1);
}

void Ui::IpConfigurationWidget::retranslateUi(QWidget *form)
{
    form->setWindowTitle(translate("Form"));
    dhcpEdit->setText(translate("Use DHCP to obtain IP address"));
    staticEdit->setText(translate("Use static IP address"));
    ipAddressLabel->setText(translate("IP address"));
    slashLabel->setText(QStringLiteral("/"));
    subnetMaskLabel->setText(translate("Subnet mask"));
    subnetMaskDisplay->setText(QStringLiteral("255.255.255.255"));
    defaultGatewayLabel->setText(translate("Default gateway"));
}

IpConfigurationWidget::IpConfigurationWidget(QWidget *parent)
    : QWidget(parent), m_prefixModel(new QStandardItemModel(this)), m_maskModel(new QStandardItemModel(this))
{
    // Lets signals that carry a QHostAddress pass through queued connections.
    qRegisterMetaType<QHostAddress>();
    setupUi(this);
    retranslateUi(this);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    cidrPrefixEdit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cidrPrefixEdit->setToolTip(translate("Routing prefix"));
    // Row r of both models stands for prefix r + 1, so row 23 pairs "24" with 255.255.255.0.
    // Lengths 0 and 32 are not offered.
    for (int prefix = 1; prefix <= 31; ++prefix) {
        auto *prefixItem = new QStandardItem(QString::number(prefix));
        prefixItem->setData(prefix, Qt::UserRole);
        m_prefixModel->appendRow(prefixItem);
        auto *maskItem = new QStandardItem(QHostAddress(ipv4PrefixNetmask(prefix)).toString());
        maskItem->setData(prefix, Qt::UserRole);
        m_maskModel->appendRow(maskItem);
    }
    {
        const QSignalBlocker prefixBlocker(cidrPrefixEdit);
        const QSignalBlocker maskBlocker(subnetMaskEdit);
        cidrPrefixEdit->setModel(m_prefixModel);
        subnetMaskEdit->setModel(m_maskModel);
    }
    cidrPrefixEdit->setShortListFilter(&isClassPrefix);
    subnetMaskEdit->setShortListFilter(&isClassPrefix);
    setOptions(ShowDhcp | ShowPrefix | EditableMask | ShowGateway, true);
    applyDhcpState();

    // One click toggles both buttons and so calls radioToggled() twice; the second call finds the
    // state already taken and returns.
    connect(dhcpEdit, &QRadioButton::toggled, this, &IpConfigurationWidget::radioToggled);
    connect(staticEdit, &QRadioButton::toggled, this, &IpConfigurationWidget::radioToggled);
    connect(cidrPrefixEdit, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { prefixChosen(cidrPrefixEdit); });
    connect(subnetMaskEdit, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { prefixChosen(subnetMaskEdit); });
    connect(ipAddressEdit, &IPAddressEdit::addressEdited, this, [this] {
        takeEditedAddress(ipAddressEdit, m_ipAddress);
        emit ipAddressChanged(m_ipAddress);
    });
    connect(defaultGatewayEdit, &IPAddressEdit::addressEdited, this, [this] {
        takeEditedAddress(defaultGatewayEdit, m_defaultGateway);
        emit defaultGatewayChanged(m_defaultGateway);
    });

    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(dhcpEdit);
    setTabOrder(dhcpEdit, staticEdit);
    setTabOrder(staticEdit, ipAddressEdit);
    setTabOrder(ipAddressEdit, cidrPrefixEdit);
    setTabOrder(cidrPrefixEdit, subnetMaskEdit);
    setTabOrder(subnetMaskEdit, defaultGatewayEdit);
}

IpConfigurationWidget::~IpConfigurationWidget() = default;

void IpConfigurationWidget::setOptions(int options, bool on)
{
    const int before = m_options;
    m_options = on ? (m_options | options) : (m_options & ~options);
    // The XOR leaves just the bits that really changed, so setting an option that is already set
    // does nothing, and several can be given at once.
    const int changed = before ^ m_options;
    if (changed & ShowDhcp) {
        const bool shown = m_options & ShowDhcp;
        dhcpEdit->setVisible(shown);
        staticEdit->setVisible(shown);
        if (shown) {
            setFocusProxy(dhcpEdit);
        } else {
            m_dhcpEnabled = false;
            setFocusProxy(ipAddressEdit);
        }
    }
    if (changed & ShowPrefix) {
        const bool shown = m_options & ShowPrefix;
        slashLabel->setVisible(shown);
        cidrPrefixEdit->setVisible(shown);
        chooseSubnetPage();
    } else if (changed & EditableMask) {
        chooseSubnetPage();
    }
    if (changed & ShowGateway) {
        const bool shown = m_options & ShowGateway;
        defaultGatewayLabel->setVisible(shown);
        defaultGatewayEdit->setVisible(shown);
    }
    if (changed & GatewayBlankWhenZero)
        defaultGatewayEdit->setOption(IPAddressEdit::BlankWhenZero, m_options & GatewayBlankWhenZero);
    // Both options enter settingsProblem(); a hidden gateway, for one, is not checked.
    if (changed & (ShowDhcp | ShowGateway))
        updateProblem();
}

void IpConfigurationWidget::chooseSubnetPage()
{
    // The plain label is used only while the prefix list is there to change the subnet. Without
    // ShowPrefix the mask list is shown even when EditableMask is off.
    const bool display = (m_options & ShowPrefix) && !(m_options & EditableMask);
    subnetStackedWidget->setCurrentWidget(display ? static_cast<QWidget *>(subnetMaskDisplay) : subnetMaskEdit);
}

void IpConfigurationWidget::setIpAddress(const QHostAddress &address)
{
    showAddress(ipAddressEdit, m_ipAddress, address);
}

void IpConfigurationWidget::setDefaultGateway(const QHostAddress &address)
{
    showAddress(defaultGatewayEdit, m_defaultGateway, address);
}

// Serves both address setters; stored is the member that belongs to edit and is written here. A
// null address goes to the editor as 0 and disables it, and under DHCP the editor is disabled
// whatever the address.
void IpConfigurationWidget::showAddress(IPAddressEdit *edit, QHostAddress &stored, const QHostAddress &address)
{
    if (address == stored)
        return;
    stored = address;
    {
        const QSignalBlocker blocker(edit);
        edit->setAddress(address.isNull() ? 0 : address.toIPv4Address());
        edit->setEnabled(!address.isNull() && !m_dhcpEnabled);
    }
    updateProblem();
}

// Shows a caller's mask without emitting subnetChanged. A mask for which ipv4PrefixLength() gives
// -1 stays in m_subnet, where settingsProblem() still judges it, but the lists show no row and are
// disabled.
void IpConfigurationWidget::setSubnet(const QHostAddress &mask)
{
    if (mask == m_subnet)
        return;
    // showPrefix() writes the text of m_subnet, so the new mask has to be stored first.
    m_subnet = mask;
    if (mask.isNull()) {
        showPrefix(-1);
        cidrPrefixEdit->setEnabled(false);
        subnetMaskEdit->setEnabled(false);
    } else {
        const int prefix = ipv4PrefixLength(mask.toIPv4Address());
        showPrefix(prefix);
        const bool enabled = prefix != -1 && !m_dhcpEnabled;
        cidrPrefixEdit->setEnabled(enabled);
        subnetMaskEdit->setEnabled(enabled);
    }
    updateProblem();
}

// Emits no dhcpToggled; that signal is left to radioToggled(), the path of a click.
void IpConfigurationWidget::setDhcpEnabled(bool on)
{
    if (on == m_dhcpEnabled)
        return;
    m_dhcpEnabled = on;
    applyDhcpState();
}

void IpConfigurationWidget::applyDhcpState()
{
    {
        const QSignalBlocker dhcpBlocker(dhcpEdit);
        const QSignalBlocker staticBlocker(staticEdit);
        // An exclusive group does not let its checked button be unchecked, so the call with true
        // is the one that moves the mark. The blocked signals keep the change from coming back
        // through radioToggled().
        dhcpEdit->setChecked(m_dhcpEnabled);
        staticEdit->setChecked(!m_dhcpEnabled);
    }
    for (QWidget *control : {static_cast<QWidget *>(ipAddressEdit), static_cast<QWidget *>(cidrPrefixEdit),
                             static_cast<QWidget *>(subnetMaskDisplay), static_cast<QWidget *>(subnetMaskEdit),
                             static_cast<QWidget *>(defaultGatewayEdit)})
        control->setEnabled(!m_dhcpEnabled);
    updateProblem();
}

void IpConfigurationWidget::radioToggled()
{
    const bool dhcp = dhcpEdit->isChecked();
    if (dhcp == m_dhcpEnabled)
        return;
    m_dhcpEnabled = dhcp;
    applyDhcpState();
    emit dhcpToggled(m_dhcpEnabled);
    // This has to follow applyDhcpState(), which enables the editor: a disabled widget cannot take
    // the focus.
    if (!m_dhcpEnabled)
        ipAddressEdit->setFocus(Qt::OtherFocusReason);
}

// Brings both lists and the label to one prefix; a negative one means none. Without the blocked
// signals setCurrentIndex() would lead to prefixChosen(), which would store a mask and emit
// subnetChanged for a value that the user did not choose.
void IpConfigurationWidget::showPrefix(int prefix)
{
    const QSignalBlocker prefixBlocker(cidrPrefixEdit);
    const QSignalBlocker maskBlocker(subnetMaskEdit);
    if (prefix < 0) {
        cidrPrefixEdit->setCurrentIndex(-1);
        subnetMaskEdit->setCurrentIndex(-1);
        subnetMaskDisplay->setText(QStringLiteral("-"));
        return;
    }
    // A prefix that the lists do not hold, such as 32, gives index -1 and so no selected row,
    // while the label still shows the mask.
    cidrPrefixEdit->setCurrentIndex(cidrPrefixEdit->findData(prefix, Qt::UserRole));
    subnetMaskEdit->setCurrentIndex(subnetMaskEdit->findData(prefix, Qt::UserRole));
    subnetMaskDisplay->setText(m_subnet.toString());
}

void IpConfigurationWidget::prefixChosen(ShowMoreComboBox *list)
{
    const QVariant data = list->currentData(Qt::UserRole);
    // A list without a current row gives no data; 31 is taken then.
    const int prefix = data.isValid() ? int(data.toUInt()) : 31;
    m_subnet = QHostAddress(ipv4PrefixNetmask(prefix));
    showPrefix(prefix);
    updateProblem();
    emit subnetChanged(m_subnet);
}

// Runs after each key press that changed an octet, so the problem line follows the typing and may
// judge a half-typed address.
void IpConfigurationWidget::takeEditedAddress(const IPAddressEdit *edit, QHostAddress &stored)
{
    stored = QHostAddress(edit->address());
    updateProblem();
}

// Under DHCP, or with no address set, there is nothing to judge. A gateway that is null or hidden
// goes in as 0, which stands for none, and a null mask as 0 too. The stored gateway is kept, so
// showing it again brings it back into the check.
Ipv4SettingsProblem IpConfigurationWidget::settingsProblem() const
{
    if (m_dhcpEnabled || m_ipAddress.isNull())
        return Ipv4SettingsProblem::None;
    const quint32 gateway =
        (m_options & ShowGateway) && !m_defaultGateway.isNull() ? m_defaultGateway.toIPv4Address() : 0;
    const quint32 mask = m_subnet.isNull() ? 0 : m_subnet.toIPv4Address();
    return ipv4SettingsProblem(m_ipAddress.toIPv4Address(), mask, gateway);
}

QString IpConfigurationWidget::problemText(Ipv4SettingsProblem problem)
{
    // With no default case a compiler can warn when a new problem has no text. None yields the
    // empty string that makes updateProblem() hide the line.
    switch (problem) {
    case Ipv4SettingsProblem::None:
        break;
    case Ipv4SettingsProblem::Netmask:
        return translate("The subnet mask must be a run of ones from the left, such as 255.255.255.0.");
    case Ipv4SettingsProblem::Address:
        return translate("The IP address must be a host address: not 0.0.0.0, 255.255.255.255, loopback (127.x.x.x) "
                         "or multicast (224.x.x.x to 239.x.x.x).");
    case Ipv4SettingsProblem::Gateway:
        return translate("The default gateway must be a host address other than the IP address, or 0.0.0.0 for "
                         "none.");
    case Ipv4SettingsProblem::GatewayOutsideSubnet:
        return translate("The default gateway must lie in the subnet of the IP address.");
    }
    return QString();
}

void IpConfigurationWidget::updateProblem()
{
    const QString text = problemText(settingsProblem());
    settingsProblemLabel->setText(text);
    settingsProblemLabel->setVisible(!text.isEmpty());
}

int IpConfigurationWidget::labelColumnWidth() const
{
    return gridLayout->cellRect(2, 0).width();
}

// Sets just a minimum, so longer labels still widen the column. Passing the labelColumnWidth() of
// a form with wider labels lines the two label columns up.
void IpConfigurationWidget::setLabelColumnMinimumWidth(int width)
{
    gridLayout->setColumnMinimumWidth(0, width);
}

void IpConfigurationWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi(this);
        // The problem text was translated when it was built, so it is built again in the new
        // language.
        updateProblem();
    }
    QWidget::changeEvent(event);
}
