/*
 * Keeps the settings page's controls and the copy m_edited in step. refresh() loads the copy from
 * the stored settings and the show functions write it into the controls. An operator's edit runs
 * the other way: a control's signal calls a setter, which changes the copy and calls
 * markModified(). commit() writes the copy back, and the changed signal of the stored settings
 * arrives in storedSettingsChanged(), which either reloads the page or merges into the edits.
 * m_lastRead is the baseline for that merge, while m_valid and m_modified decide which buttons are
 * enabled.
 */
#include "widgets/settings/ProcessorPropertiesWidget.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "os/net/Ipv4.h"
#include "processor_comms/LocalProcessorComms.h"
#include "vortan_widgets/input/IPAddressEdit.h"
#include "vortan_widgets/input/IpConfigurationWidget.h"
#include "widgets/settings/PortEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>

#include <algorithm>

namespace {

// The form is translated in the context of the page.
QString formText(const char *text)
{
    return QCoreApplication::translate("ProcessorPropertiesWidget", text);
}

QFrame *sunkenLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel *rowLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The expanding spacer at the end takes the spare width, so the widgets stay together at the left.
// The row has no parent until the caller adds it to another layout, which then owns it.
QHBoxLayout *rowWith(std::initializer_list<QWidget *> widgets)
{
    auto *row = new QHBoxLayout;
    for (QWidget *widget : widgets)
        row->addWidget(widget);
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}

// Returns the widget it was given, so creating, naming and storing it fit in one expression with
// the type kept.
template<typename T> T *withName(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QHostAddress hostAddress(quint32 address)
{
    return QHostAddress(address);
}

// The way back from hostAddress(). A null address, as from an empty field, has no IPv4 form and
// becomes 0, the copy's value for "no address".
quint32 ipv4Of(const QHostAddress &address)
{
    bool ok = false;
    const quint32 value = address.toIPv4Address(&ok);
    return ok ? value : 0;
}

// The item whose data is the value, or none.
void selectByData(QComboBox *combo, int value)
{
    // findData returns -1 for a value without an item, and index -1 leaves the combo with no
    // selection instead of a wrong one.
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(combo->findData(value, Qt::UserRole));
}

int currentItemValue(const QComboBox *combo)
{
    // With nothing selected currentData() is an invalid QVariant, so the conversion fails and the
    // result is 0.
    bool ok = false;
    const int value = combo->currentData(Qt::UserRole).toInt(&ok);
    return ok ? value : 0;
}

// One bit of the address check's result and the message for it. The text is kept untranslated, so
// that showAddressError() can translate it into the language in use at that moment.
struct AddressErrorText
{
    uint32_t bit;
    const char *text;
};

// The order is the priority, because showAddressError() stops at the first match: with both
// ZeroAddress and InvalidGateway set, the page shows "Invalid address".
const AddressErrorText AddressErrorTexts[] = {
    {IpSettingsError::ZeroAddress, QT_TRANSLATE_NOOP("ProcessorPropertiesWidget", "Invalid address")},
    {IpSettingsError::LoopbackAddress, QT_TRANSLATE_NOOP("ProcessorPropertiesWidget", "Loopback address")},
    {IpSettingsError::MulticastOrReservedAddress, QT_TRANSLATE_NOOP("ProcessorPropertiesWidget", "Unknown class")},
    {IpSettingsError::HostPartZero, QT_TRANSLATE_NOOP("ProcessorPropertiesWidget", "Local address")},
    {IpSettingsError::HostPartAllOnes, QT_TRANSLATE_NOOP("ProcessorPropertiesWidget", "Broadcast address")},
    {IpSettingsError::InvalidGateway, QT_TRANSLATE_NOOP("ProcessorPropertiesWidget", "Invalid gateway")},
};

bool staticSettingsValid(const ProcessorProperties::Data &data, uint32_t *errorBits)
{
    // The check takes the mask and the gateway by pointer. It gets local copies, so whatever it
    // writes there does not reach the operator's data.
    uint32_t mask = data.subnetMask;
    uint32_t gateway = data.defaultGateway;
    return validateIpSettings(data.ipAddress, &mask, &gateway, errorBits);
}

// The fields the page edits, without the password state, which is never the page's.
bool sameEditableFields(ProcessorProperties::Data a, const ProcessorProperties::Data &b)
{
    // The first argument is passed by value so that its password state can be overwritten here;
    // the comparison then cannot fail on that field.
    a.hasPassword = b.hasPassword;
    return a == b;
}

} // namespace

// Creates the controls and places them, without texts or connections. Column 0 of topLayout holds
// the labels and column 1 the controls. The network and syslog rows have grids of their own, whose
// first columns lineUpLabelColumns() later brings to the same width.
void Ui::ProcessorPropertiesWidget::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("ProcessorPropertiesWidget"));
    topLayout = new QGridLayout(form);
    topLayout->setObjectName(QStringLiteral("topLayout"));

    identificationLabel = withName(new QLabel(form), "identificationLabel");
    topLayout->addWidget(identificationLabel, 0, 0);
    userNameLabel = rowLabel(form, "userNameLabel");
    userNameEdit = withName(new QLineEdit(form), "userNameEdit");
    topLayout->addWidget(userNameLabel, 1, 0);
    topLayout->addWidget(userNameEdit, 1, 1);
    topLayout->addWidget(sunkenLine(form), 2, 0, 1, 2);

    networkLabel = withName(new QLabel(form), "networkLabel");
    topLayout->addWidget(networkLabel, 3, 0);
    networkStateLabel = rowLabel(form, "networkStateLabel");
    networkStateDisplay = withName(new QLabel(form), "networkStateDisplay");
    topLayout->addWidget(networkStateLabel, 4, 0);
    topLayout->addWidget(networkStateDisplay, 4, 1);
    networkLayout = new QGridLayout;
    networkLayout->setObjectName(QStringLiteral("networkLayout"));
    ipConfigurationWidget = withName(new ::IpConfigurationWidget(form), "ipConfigurationWidget");
    ipConfigurationErrorLabel = withName(new QLabel(form), "ipConfigurationErrorLabel");
    networkLayout->addWidget(ipConfigurationWidget, 0, 0, 1, 2, Qt::AlignLeft);
    networkLayout->addWidget(ipConfigurationErrorLabel, 0, 2);
    portLabel = rowLabel(form, "portLabel");
    portEdit = withName(new DirectConnect::PortEdit(form), "portEdit");
    networkLayout->addWidget(portLabel, 1, 0);
    networkLayout->addWidget(portEdit, 1, 1, 1, 2);
    topLayout->addLayout(networkLayout, 5, 0, 1, 2);
    topLayout->addWidget(sunkenLine(form), 7, 0, 1, 2);

    loggingLabel = withName(new QLabel(form), "loggingLabel");
    topLayout->addWidget(loggingLabel, 8, 0);
    logLevelLabel = rowLabel(form, "logLevelLabel");
    logLevelRaw = withName(new QComboBox(form), "logLevelRaw");
    topLayout->addWidget(logLevelLabel, 9, 0);
    topLayout->addLayout(rowWith({logLevelRaw}), 9, 1);
    syslogContainer = withName(new QWidget(form), "syslogContainer");
    syslogLayout = new QGridLayout(syslogContainer);
    syslogLayout->setObjectName(QStringLiteral("syslogLayout"));
    // Without margins the label column of this inner grid starts at the same left edge as that of
    // topLayout, which equal column widths alone would not achieve.
    syslogLayout->setContentsMargins(0, 0, 0, 0);
    syslogLabel = rowLabel(syslogContainer, "syslogLabel");
    syslogEdit = withName(new QCheckBox(syslogContainer), "syslogEdit");
    syslogLayout->addWidget(syslogLabel, 0, 0);
    syslogLayout->addWidget(syslogEdit, 0, 1);
    syslogAddressLabel = rowLabel(syslogContainer, "syslogAddressLabel");
    syslogAddressEdit = withName(new IPAddressEdit(syslogContainer), "syslogAddressEdit");
    syslogAddressEdit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    syslogLayout->addWidget(syslogAddressLabel, 1, 0);
    syslogLayout->addWidget(syslogAddressEdit, 1, 1);
    syslogLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    topLayout->addWidget(syslogContainer, 10, 0, 1, 2);
    topLayout->addWidget(sunkenLine(form), 11, 0, 1, 2);

    generalLabel = withName(new QLabel(form), "generalLabel");
    topLayout->addWidget(generalLabel, 12, 0);
    autoLoadLabel = rowLabel(form, "autoLoadLabel");
    autoLoadEdit = withName(new QCheckBox(form), "autoLoadEdit");
    autoLoadAfterLabel = withName(new QLabel(form), "autoLoadAfterLabel");
    autoLoadTimeoutEdit = withName(new QSpinBox(form), "autoLoadTimeoutEdit");
    topLayout->addWidget(autoLoadLabel, 13, 0);
    topLayout->addLayout(rowWith({autoLoadEdit, autoLoadAfterLabel, autoLoadTimeoutEdit}), 13, 1);
    keyboardLayoutLabel = rowLabel(form, "keyboardLayoutLabel");
    keyboardLayoutRaw = withName(new QComboBox(form), "keyboardLayoutRaw");
    topLayout->addWidget(keyboardLayoutLabel, 14, 0);
    topLayout->addLayout(rowWith({keyboardLayoutRaw}), 14, 1);
    resolutionLabel = rowLabel(form, "resolutionLabel");
    resolutionRaw = withName(new QComboBox(form), "resolutionRaw");
    topLayout->addWidget(resolutionLabel, 15, 0);
    topLayout->addLayout(rowWith({resolutionRaw}), 15, 1);
    watchdogLabel = rowLabel(form, "watchdogLabel");
    watchdogEdit = withName(new QCheckBox(form), "watchdogEdit");
    topLayout->addWidget(watchdogLabel, 16, 0);
    topLayout->addWidget(watchdogEdit, 16, 1);
    topLayout->addWidget(sunkenLine(form), 17, 0, 1, 2);

    commitButton = withName(new QPushButton(form), "commitButton");
    discardButton = withName(new QPushButton(form), "discardButton");
    commitWarningLabel = withName(new QLabel(form), "commitWarningLabel");
    commitWarningLabel->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    topLayout->addLayout(rowWith({commitButton, discardButton, commitWarningLabel}), 18, 0, 1, 2);
    resetToDefaultsButton = withName(new QPushButton(form), "resetToDefaultsButton");
    resetToDefaultWarningLabel = withName(new QLabel(form), "resetToDefaultWarningLabel");
    resetToDefaultWarningLabel->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    topLayout->addLayout(rowWith({resetToDefaultsButton, resetToDefaultWarningLabel}), 19, 0, 1, 2);
    // Takes the spare height below the last row, so the rows stay packed at the top when the page
    // is taller than its contents.
    topLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 20, 0);
}

// Sets the fixed texts. Those that depend on the page's state, namely the network state and the
// address error, are set in retranslate() along with the port's tool tip.
void Ui::ProcessorPropertiesWidget::retranslateUi(QWidget *form)
{
    form->setWindowTitle(formText("Form"));
    identificationLabel->setText(formText("Identification"));
    userNameLabel->setText(formText("Processor Name"));
    networkLabel->setText(formText("Network"));
    networkStateLabel->setText(formText("Network State"));
    portLabel->setText(formText("Remote Management Port"));
    loggingLabel->setText(formText("Logging"));
    logLevelLabel->setText(formText("Log Level"));
    syslogLabel->setText(formText("Enable Syslog"));
    syslogAddressLabel->setText(formText("Syslog Server"));
    generalLabel->setText(formText("General"));
    autoLoadLabel->setText(formText("Auto-load Previous Project"));
    autoLoadAfterLabel->setText(formText("after"));
    autoLoadTimeoutEdit->setSuffix(formText(" seconds"));
    keyboardLayoutLabel->setText(formText("Keyboard Layout"));
    resolutionLabel->setText(formText("Resolution"));
    watchdogLabel->setText(formText("Enable Watchdog"));
    commitButton->setText(formText("Commit"));
    discardButton->setText(formText("Discard"));
    commitWarningLabel->setText(formText("Committing this change will disconnect you from the processor"));
    resetToDefaultsButton->setText(formText("Reset To Defaults"));
    resetToDefaultWarningLabel->setText(formText("Reset To Defaults will disconnect you from the processor"));
}

// The body uses the form's controls at once, so they must exist when the base constructor returns.
// m_comms stays null when the processor comms instance is absent or of another class, and each use
// of it is guarded for that. The stored settings are not read here: m_needsRefresh starts true, so
// the first show loads them.
ProcessorPropertiesWidget::ProcessorPropertiesWidget(QWidget *parent)
    : TranslatableWidget(parent), m_comms(qobject_cast<LocalProcessorComms *>(ProcessorComms::instance()))
{
    // The copy holds no port until the first refresh brings the stored one.
    m_edited.commsPort.reset();
    topLayout->setContentsMargins(0, 0, 0, 0);
    for (QLabel *heading : {identificationLabel, networkLabel, loggingLabel, generalLabel})
        heading->setProperty("label_style", 1);
    networkStateDisplay->setProperty("label_style", 2);
    for (QLabel *warning : {ipConfigurationErrorLabel, commitWarningLabel, resetToDefaultWarningLabel})
        warning->setProperty("label_style", 4);
    ipConfigurationWidget->setOptions(IpConfigurationWidget::GatewayBlankWhenZero, true);
    commitWarningLabel->hide();
    resetToDefaultWarningLabel->hide();

    // The numbers are the stored values themselves. selectByData() looks them up in the item data
    // and currentItemValue() reads them back, so a value added to the settings needs an entry here
    // before the page can show or choose it.
    enumCombos.push_back(new EnumCombo<int>(logLevelRaw, {130, 131, 132, 133, 134, 135}, [](int level) {
        return ProcessorProperties::logLevelName(quint8(level));
    }));
    enumCombos.push_back(new EnumCombo<int>(keyboardLayoutRaw, {0, 1, 2, 3}, [](int layout) {
        return ProcessorProperties::keyboardLayoutName(quint8(layout));
    }));
    enumCombos.push_back(new EnumCombo<int>(resolutionRaw, {0, 1, 2, 3}, [](int resolution) {
        return ProcessorProperties::resolutionName(quint32(resolution));
    }));
    for (QComboBox *combo : {logLevelRaw, keyboardLayoutRaw, resolutionRaw})
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    autoLoadTimeoutEdit->setRange(0, 60);
    commitButton->setEnabled(false);
    discardButton->setEnabled(false);

    // textEdited and the combos' activated signal come from operator input alone. toggled and
    // valueChanged also follow a change made by code, so the show functions must block them, or a
    // mere refresh would mark the page as modified.
    connect(userNameEdit, &QLineEdit::textEdited, this, &ProcessorPropertiesWidget::setUserName);
    connect(ipConfigurationWidget, &IpConfigurationWidget::dhcpToggled, this,
            &ProcessorPropertiesWidget::setDhcpEnabled);
    connect(ipConfigurationWidget, &IpConfigurationWidget::ipAddressChanged, this,
            &ProcessorPropertiesWidget::setIpAddress);
    connect(ipConfigurationWidget, &IpConfigurationWidget::subnetChanged, this,
            &ProcessorPropertiesWidget::setSubnetMask);
    connect(ipConfigurationWidget, &IpConfigurationWidget::defaultGatewayChanged, this,
            &ProcessorPropertiesWidget::setDefaultGateway);
    connect(portEdit, &DirectConnect::PortEdit::portChanged, this, &ProcessorPropertiesWidget::setPort);
    connect(logLevelRaw, qOverload<int>(&QComboBox::activated), this, &ProcessorPropertiesWidget::setLogLevel);
    connect(syslogEdit, &QCheckBox::toggled, this, &ProcessorPropertiesWidget::setSyslogEnabled);
    // Arrives when Return is pressed or the field loses the focus, so the address enters the copy
    // as a whole and not key by key.
    connect(syslogAddressEdit, &QLineEdit::editingFinished, this, &ProcessorPropertiesWidget::setSyslogAddress);
    connect(autoLoadEdit, &QCheckBox::toggled, this, &ProcessorPropertiesWidget::setAutoLoad);
    connect(autoLoadTimeoutEdit, qOverload<int>(&QSpinBox::valueChanged), this,
            &ProcessorPropertiesWidget::setAutoLoadTimeout);
    connect(keyboardLayoutRaw, qOverload<int>(&QComboBox::activated), this,
            &ProcessorPropertiesWidget::setKeyboardLayout);
    connect(resolutionRaw, qOverload<int>(&QComboBox::activated), this, &ProcessorPropertiesWidget::setResolution);
    connect(watchdogEdit, &QCheckBox::toggled, this, &ProcessorPropertiesWidget::setWatchdogEnabled);
    connect(commitButton, &QPushButton::clicked, this, [this] { commitChanges(); });
    connect(discardButton, &QPushButton::clicked, this, [this] { discardChanges(); });
    connect(resetToDefaultsButton, &QPushButton::clicked, this, &ProcessorPropertiesWidget::resetToDefaults);
    // The connection is made once, here, so the settings object has to exist before the page is
    // built for later changes to reach it.
    if (ProcessorProperties *properties = ProcessorProperties::instance())
        connect(properties, &ProcessorProperties::changed, this, &ProcessorPropertiesWidget::storedSettingsChanged);
    if (m_comms) {
        connect(m_comms, &LocalProcessorComms::interfacePropertiesChanged, this,
                &ProcessorPropertiesWidget::refreshIpConfiguration);
        connect(m_comms, &LocalProcessorComms::interfaceStateChanged, this,
                &ProcessorPropertiesWidget::refreshNetworkState);
        // Assigned directly so that refreshNetworkState() below sees no change. It then writes
        // just the state text and leaves the address fields alone while the copy is still
        // unloaded.
        m_networkState = m_comms->interfaceState();
    }
    refreshNetworkState(m_networkState);
    retranslate();
    networkLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->activate();
    networkLayout->activate();
    syslogLayout->activate();
    // Measures the labels, so it comes after the styles, texts and margins are set.
    lineUpLabelColumns();
}

ProcessorPropertiesWidget::~ProcessorPropertiesWidget() = default;

// Gives the label columns of the three grids and of the IP configuration widget one common width,
// that of the widest label. With 90, 140 and 110 pixels in the grids and 120 in the widget, all
// four get a minimum of 140.
void ProcessorPropertiesWidget::lineUpLabelColumns()
{
    int width = ipConfigurationWidget->labelColumnWidth();
    for (QGridLayout *grid : {topLayout, syslogLayout, networkLayout}) {
        int cellWidth = 0;
        for (int row = 0; row < grid->rowCount(); ++row) {
            // An empty cell, such as row 6 of topLayout, gives null here.
            if (QLayoutItem *item = grid->itemAtPosition(row, 0)) {
                // Counts labels and nothing else. The separator lines, the syslog container and
                // the button rows also start in column 0 but span further, and measuring them
                // would make the label column far too wide.
                if (item->widget() && qobject_cast<QLabel *>(item->widget()))
                    cellWidth = std::max(cellWidth, item->sizeHint().width());
            }
        }
        width = std::max(width, cellWidth);
    }
    for (QGridLayout *grid : {topLayout, syslogLayout, networkLayout})
        grid->setColumnMinimumWidth(0, width);
    ipConfigurationWidget->setLabelColumnMinimumWidth(width);
}

// Sets again the texts that come from state. The state number and the error bits are kept in
// members for this, so a language change needs neither a new signal from the interface nor a new
// address check.
void ProcessorPropertiesWidget::retranslate()
{
    refreshNetworkState(m_networkState);
    const QString portTip =
        tr("TCP Port used for remote management connections to this processor, including via Direct Connect.");
    portLabel->setToolTip(portTip);
    portEdit->setToolTip(portTip);
    showAddressError(m_addressErrorBits);
}

// The label is the one place that holds the message, so this is exactly what the operator reads,
// in the current language.
QString ProcessorPropertiesWidget::addressError() const
{
    return ipConfigurationErrorLabel->text();
}

// Uses m_valid as it stands, so a setter that changes an address must call checkAddress() first,
// or Commit would reflect the check of the previous value.
void ProcessorPropertiesWidget::markModified()
{
    m_modified = true;
    commitButton->setEnabled(m_valid);
    discardButton->setEnabled(true);
}

void ProcessorPropertiesWidget::markClean()
{
    // Resets the result of an earlier check along with the edits. This does not let a bad static
    // configuration through, since commit() checks it again before saving.
    m_valid = true;
    m_modified = false;
    commitButton->setEnabled(false);
    discardButton->setEnabled(false);
}

// Shows one message at a time, that of the first matching table row. Zero matches no row and so
// clears the label.
void ProcessorPropertiesWidget::showAddressError(uint32_t errorBits)
{
    m_addressErrorBits = errorBits;
    QString text;
    for (const AddressErrorText &row : AddressErrorTexts) {
        if (errorBits & row.bit) {
            text = tr(row.text);
            break;
        }
    }
    ipConfigurationErrorLabel->setText(text);
}

// Checks the address, mask and gateway of the copy together, since whether one is acceptable can
// depend on the others. It updates both m_valid and the message but leaves the buttons to
// markModified().
bool ProcessorPropertiesWidget::checkAddress()
{
    uint32_t errorBits = 0;
    m_valid = staticSettingsValid(m_edited, &errorBits);
    showAddressError(errorBits);
    return m_valid;
}

void ProcessorPropertiesWidget::setUserName(const QString &name)
{
    m_edited.userName = name;
    markModified();
}

void ProcessorPropertiesWidget::setDhcpEnabled(bool enabled)
{
    // The copy changes first because refreshIpConfiguration() reads the mode from it. Going back
    // to static shows the addresses still held in the copy, and checks them before markModified()
    // uses the result.
    m_edited.dhcpEnabled = enabled;
    refreshIpConfiguration();
    markModified();
}

void ProcessorPropertiesWidget::setIpAddress(const QHostAddress &address)
{
    m_edited.ipAddress = ipv4Of(address);
    checkAddress();
    markModified();
}

void ProcessorPropertiesWidget::setSubnetMask(const QHostAddress &address)
{
    m_edited.subnetMask = ipv4Of(address);
    checkAddress();
    markModified();
}

void ProcessorPropertiesWidget::setDefaultGateway(const QHostAddress &address)
{
    m_edited.defaultGateway = ipv4Of(address);
    checkAddress();
    markModified();
}

void ProcessorPropertiesWidget::setPort()
{
    m_edited.commsPort = portEdit->port();
    checkAddress();
    markModified();
}

// The argument is the item's index and is ignored; the stored value is the item's data. Picking
// the item for level 131 stores 131, not its position in the list.
void ProcessorPropertiesWidget::setLogLevel(int)
{
    m_edited.logLevel = quint8(currentItemValue(logLevelRaw));
    markModified();
}

void ProcessorPropertiesWidget::setSyslogEnabled(bool on)
{
    m_edited.syslogEnabled = on;
    markModified();
    syslogAddressEdit->setEnabled(on);
    // Moves the operator on to the address that is now needed. A refresh does not take the focus
    // this way, because showLogging() blocks the signal that leads here.
    if (on)
        syslogAddressEdit->setFocus(Qt::OtherFocusReason);
}

void ProcessorPropertiesWidget::setSyslogAddress()
{
    m_edited.syslogAddress = syslogAddressEdit->address();
    markModified();
}

void ProcessorPropertiesWidget::setAutoLoad(bool on)
{
    m_edited.autoLoadEnabled = on;
    // Disables the field but keeps the seconds in the copy, so switching auto-load on again brings
    // back the same delay.
    autoLoadTimeoutEdit->setEnabled(on);
    markModified();
}

void ProcessorPropertiesWidget::setAutoLoadTimeout(int seconds)
{
    // The slot is public and takes a signed number. Unclamped, -1 would turn into 4294967295
    // seconds.
    m_edited.autoLoadTimeoutSecs = quint32(std::max(seconds, 0));
    markModified();
}

void ProcessorPropertiesWidget::setKeyboardLayout(int)
{
    m_edited.keyboardLayout = quint8(currentItemValue(keyboardLayoutRaw));
    markModified();
}

void ProcessorPropertiesWidget::setResolution(int)
{
    m_edited.resolutionType = quint32(currentItemValue(resolutionRaw));
    markModified();
}

void ProcessorPropertiesWidget::setWatchdogEnabled(bool on)
{
    m_edited.watchdogEnabled = on;
    markModified();
}

void ProcessorPropertiesWidget::refreshNetworkState(uint state)
{
    const bool changed = state != m_networkState;
    // Stored before the refresh below, which reads m_networkState to decide whether the interface
    // has addresses to show.
    m_networkState = state;
    // The DHCP fields show the interface's addresses only while it is configured.
    if (changed && m_edited.dhcpEnabled)
        refreshIpConfiguration();
    switch (state) {
    case 0:
        networkStateDisplay->setText(tr("Unconfigured"));
        break;
    case 1:
        networkStateDisplay->setText(tr("Configuring"));
        break;
    case 2:
        networkStateDisplay->setText(tr("Configured"));
        break;
    default:
        // A state without a text shows nothing, so that the text of the previous state does not
        // linger.
        networkStateDisplay->clear();
        break;
    }
}

// Under DHCP the fields show the interface's addresses while the copy keeps its static ones, which
// is why they can return when DHCP is switched off. No signals are blocked here: a change signal
// raised by these setters would reach setIpAddress() and its like and write the displayed address
// into the copy.
void ProcessorPropertiesWidget::refreshIpConfiguration()
{
    ipConfigurationWidget->setDhcpEnabled(m_edited.dhcpEnabled);
    if (m_edited.dhcpEnabled) {
        if (m_comms && m_networkState == LocalProcessorComms::Serving) {
            ipConfigurationWidget->setIpAddress(hostAddress(m_comms->interfaceAddress()));
            ipConfigurationWidget->setSubnet(hostAddress(m_comms->interfaceNetmask()));
            ipConfigurationWidget->setDefaultGateway(hostAddress(m_comms->interfaceGateway()));
        } else {
            // Null addresses, not hostAddress(0): there is no address to show, which differs from
            // the address 0.0.0.0.
            ipConfigurationWidget->setIpAddress(QHostAddress());
            ipConfigurationWidget->setSubnet(QHostAddress());
            ipConfigurationWidget->setDefaultGateway(QHostAddress());
        }
        // The static addresses are not in use under DHCP, so a message about them is taken down.
        showAddressError(0);
    } else {
        ipConfigurationWidget->setIpAddress(hostAddress(m_edited.ipAddress));
        ipConfigurationWidget->setSubnet(hostAddress(m_edited.subnetMask));
        ipConfigurationWidget->setDefaultGateway(hostAddress(m_edited.defaultGateway));
        checkAddress();
    }
    portEdit->setPort(m_edited.commsPort);
}

void ProcessorPropertiesWidget::showUserName()
{
    const QSignalBlocker blocker(userNameEdit);
    userNameEdit->setText(m_edited.userName);
}

// The blocked toggle would otherwise run setSyslogEnabled(), marking the page modified and pulling
// the focus to the address. As that slot does not run, the address field has to be enabled or
// disabled by hand at the end.
void ProcessorPropertiesWidget::showLogging()
{
    selectByData(logLevelRaw, m_edited.logLevel);
    {
        const QSignalBlocker blocker(syslogEdit);
        syslogEdit->setChecked(m_edited.syslogEnabled);
    }
    {
        const QSignalBlocker blocker(syslogAddressEdit);
        syslogAddressEdit->setAddress(m_edited.syslogAddress);
    }
    syslogAddressEdit->setEnabled(m_edited.syslogEnabled);
}

void ProcessorPropertiesWidget::showGeneral()
{
    {
        const QSignalBlocker blocker(autoLoadEdit);
        autoLoadEdit->setChecked(m_edited.autoLoadEnabled);
    }
    autoLoadTimeoutEdit->setEnabled(m_edited.autoLoadEnabled);
    {
        const QSignalBlocker blocker(autoLoadTimeoutEdit);
        // Limited to the spin box's maximum before the cast, as a huge unsigned value could turn
        // negative in an int. A stored 90 shows as 60, while the copy keeps 90 until the operator
        // changes the field.
        autoLoadTimeoutEdit->setValue(int(std::min<quint32>(m_edited.autoLoadTimeoutSecs, 60)));
    }
    selectByData(keyboardLayoutRaw, m_edited.keyboardLayout);
    selectByData(resolutionRaw, int(m_edited.resolutionType));
    const QSignalBlocker blocker(watchdogEdit);
    watchdogEdit->setChecked(m_edited.watchdogEnabled);
}

// Drops any edits. A hidden page just notes that it is out of date and showEvent() catches up, so
// several changes while hidden cost one reload.
void ProcessorPropertiesWidget::refresh()
{
    if (!isVisible()) {
        m_needsRefresh = true;
        return;
    }
    refreshCachedData();
    // Must follow the load directly: storedSettingsChanged() compares with this to find what has
    // changed since.
    m_lastRead = m_edited;
    showUserName();
    refreshIpConfiguration();
    showLogging();
    showGeneral();
    commitWarningLabel->hide();
    resetToDefaultWarningLabel->hide();
    m_needsRefresh = false;
    // Comes last, because refreshIpConfiguration() may have run checkAddress() and changed
    // m_valid.
    markClean();
}

// Replaces the copy alone. The controls, m_lastRead and the modified state are up to the caller,
// as in refresh(). Without a settings object the copy stays as it was.
void ProcessorPropertiesWidget::refreshCachedData()
{
    if (ProcessorProperties *properties = ProcessorProperties::instance())
        m_edited = properties->data();
}

// Compares three versions: the new stored settings, those last read, and the edited copy. If the
// operator has typed a new name and the stored log level goes from 131 to 133, the name is equal
// in both stored versions and the edit stays, while the level becomes 133. If the stored name
// changes too, it replaces the typed one.
void ProcessorPropertiesWidget::storedSettingsChanged()
{
    ProcessorProperties *properties = ProcessorProperties::instance();
    if (!properties)
        return;
    if (!m_modified) {
        refresh();
        return;
    }
    // The operator holds edits: only the fields whose stored value changed since the page read
    // them are replaced, so a change that changes nothing, or changes another field, keeps them.
    const ProcessorProperties::Data stored = properties->data();
    // Taken before m_lastRead moves on to the new settings, since the comparisons below need the
    // old baseline.
    const ProcessorProperties::Data read = m_lastRead;
    m_lastRead = stored;
    m_edited.hasPassword = stored.hasPassword;
    if (stored.userName != read.userName) {
        m_edited.userName = stored.userName;
        showUserName();
    }
    // The network fields are replaced as one group, because an address from one configuration with
    // the mask of another would make no sense. Logging and the general settings are grouped too: a
    // changed log level also replaces an edited syslog address.
    if (stored.networkChanged(read)) {
        m_edited.dhcpEnabled = stored.dhcpEnabled;
        m_edited.ipAddress = stored.ipAddress;
        m_edited.subnetMask = stored.subnetMask;
        m_edited.defaultGateway = stored.defaultGateway;
        m_edited.commsPort = stored.commsPort;
        refreshIpConfiguration();
    }
    if (stored.logLevel != read.logLevel || stored.syslogEnabled != read.syslogEnabled ||
        stored.syslogAddress != read.syslogAddress) {
        m_edited.logLevel = stored.logLevel;
        m_edited.syslogEnabled = stored.syslogEnabled;
        m_edited.syslogAddress = stored.syslogAddress;
        showLogging();
    }
    if (stored.autoLoadEnabled != read.autoLoadEnabled || stored.autoLoadTimeoutSecs != read.autoLoadTimeoutSecs ||
        stored.keyboardLayout != read.keyboardLayout || stored.resolutionType != read.resolutionType ||
        stored.watchdogEnabled != read.watchdogEnabled) {
        m_edited.autoLoadEnabled = stored.autoLoadEnabled;
        m_edited.autoLoadTimeoutSecs = stored.autoLoadTimeoutSecs;
        m_edited.keyboardLayout = stored.keyboardLayout;
        m_edited.resolutionType = stored.resolutionType;
        m_edited.watchdogEnabled = stored.watchdogEnabled;
        showGeneral();
    }
    // The stored settings may have changed to just what the operator had typed. Nothing is then
    // left to commit, and the page becomes clean.
    if (sameEditableFields(m_edited, stored))
        markClean();
    else
        markModified();
}

void ProcessorPropertiesWidget::commit()
{
    ProcessorProperties *properties = ProcessorProperties::instance();
    if (!properties)
        return;
    // Under DHCP the static fields are not checked, so a half-filled static address does not stop
    // the save.
    if (!m_edited.dhcpEnabled) {
        uint32_t errorBits = 0;
        if (!staticSettingsValid(m_edited, &errorBits)) {
            // Nothing is saved: the reason shows and the edit stays for the operator to mend.
            m_valid = false;
            showAddressError(errorBits);
            commitButton->setEnabled(false);
            return;
        }
    }
    // A separate copy, because the reload caused by the save rewrites m_edited while setData() may
    // still be running.
    ProcessorProperties::Data data = m_edited;
    data.hasPassword = properties->data().hasPassword;
    // Clean before the save, whose changed signal then reloads the page.
    markClean();
    properties->setData(data);
    // Leaves the page clean whatever the handlers of the save have done to it.
    markClean();
}

void ProcessorPropertiesWidget::cancel()
{
    if (isVisible()) {
        refresh();
        return;
    }
    // A hidden page is not reloaded now. The dropped edits stay in the copy until the next show,
    // but the page already reports no uncommitted changes.
    m_needsRefresh = true;
    markClean();
}

void ProcessorPropertiesWidget::resetToDefaults()
{
    ProcessorProperties *properties = ProcessorProperties::instance();
    if (!properties)
        return;
    const QMessageBox::StandardButton answer = MessageBoxes::current().question(
        this, tr("Reset To Defaults"),
        tr("Every processor setting returns to its default: the processor name, the network configuration, "
           "the remote management port, logging, auto-load, keyboard layout, resolution and watchdog. The "
           "password is cleared. A connected remote client is disconnected.\n\nReset the processor settings?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // Marked clean first, so that the changed signal of the reset leads to a full reload and not
    // to a merge that would keep some of the edits.
    markClean();
    properties->resetToDefaults();
    markClean();
}

// The widget already counts as visible here, so refresh() does not postpone itself again. With no
// refresh pending, hiding and showing the page keeps the operator's edits.
void ProcessorPropertiesWidget::showEvent(QShowEvent *event)
{
    TranslatableWidget::showEvent(event);
    if (m_needsRefresh)
        refresh();
}
