#pragma once
// The settings page of the unit's own settings (ProcessorProperties): its name, the management
// network (DHCP, or a static IPv4 address checked with validateIpSettings), the remote management
// port, logging, the project auto-load, the keyboard layout, the resolution and the watchdog, with
// the state of the management interface as LocalProcessorComms reports it.
//
// The page edits a private copy. Commit hands the whole copy to ProcessorProperties::setData;
// Discard drops it; Reset To Defaults asks first (it also clears the password) and then resets the
// stored settings. The password state is never the page's: Commit takes it from the stored
// settings, so a stale copy cannot switch the password off. A change of the stored settings from
// elsewhere replaces only the fields whose stored value changed, so a change that changes nothing
// (or another field) keeps the operator's edits. A Commit of a static configuration that fails its
// check saves nothing, shows why and keeps the edit.
//
// Needs ProcessorProperties; LocalProcessorComms is optional (without it the state reads
// "Unconfigured" and DHCP shows empty fields). Main thread only.

#include "widgets/base/TranslatableWidget.h"
#include "widgets/pages/ZentavoToolPageWidget.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QHostAddress>
#include <QWidget>

class IPAddressEdit;
class IpConfigurationWidget;
class LocalProcessorComms;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace DirectConnect {
class PortEdit;
}

namespace Ui {
// The form of the processor properties page.
struct ProcessorPropertiesWidget
{
    QGridLayout *topLayout = nullptr;
    QLabel *identificationLabel = nullptr;
    QLabel *userNameLabel = nullptr;
    QLineEdit *userNameEdit = nullptr;
    QLabel *networkLabel = nullptr;
    QLabel *networkStateLabel = nullptr;
    QLabel *networkStateDisplay = nullptr;
    QGridLayout *networkLayout = nullptr;
    ::IpConfigurationWidget *ipConfigurationWidget = nullptr;
    QLabel *ipConfigurationErrorLabel = nullptr;
    QLabel *portLabel = nullptr;
    DirectConnect::PortEdit *portEdit = nullptr;
    QLabel *loggingLabel = nullptr;
    QLabel *logLevelLabel = nullptr;
    QComboBox *logLevelRaw = nullptr;
    QWidget *syslogContainer = nullptr;
    QGridLayout *syslogLayout = nullptr;
    QLabel *syslogLabel = nullptr;
    QCheckBox *syslogEdit = nullptr;
    QLabel *syslogAddressLabel = nullptr;
    IPAddressEdit *syslogAddressEdit = nullptr;
    QLabel *generalLabel = nullptr;
    QLabel *autoLoadLabel = nullptr;
    QCheckBox *autoLoadEdit = nullptr;
    QLabel *autoLoadAfterLabel = nullptr;
    QSpinBox *autoLoadTimeoutEdit = nullptr;
    QLabel *keyboardLayoutLabel = nullptr;
    QComboBox *keyboardLayoutRaw = nullptr;
    QLabel *resolutionLabel = nullptr;
    QComboBox *resolutionRaw = nullptr;
    QLabel *watchdogLabel = nullptr;
    QCheckBox *watchdogEdit = nullptr;
    QPushButton *commitButton = nullptr;
    QPushButton *discardButton = nullptr;
    QLabel *commitWarningLabel = nullptr;
    QPushButton *resetToDefaultsButton = nullptr;
    QLabel *resetToDefaultWarningLabel = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class ProcessorPropertiesWidget : public TranslatableWidget<QWidget, Ui::ProcessorPropertiesWidget>,
                                  public ZentavoToolPageWidget
{
    Q_OBJECT

public:
    explicit ProcessorPropertiesWidget(QWidget *parent = nullptr);
    ~ProcessorPropertiesWidget() override;

    void retranslate() override;
    bool hasUncommittedChanges() const override { return m_modified; }
    void commitChanges() override { commit(); }
    void discardChanges() override { cancel(); }

    // The copy being edited.
    const ProcessorProperties::Data &editedData() const { return m_edited; }
    // The error text of the last address check; empty when it passed.
    QString addressError() const;

public slots:
    void commit();
    void cancel();
    // Replaces the copy and every control with the stored settings (later, when hidden).
    void refresh();
    void refreshIpConfiguration();
    void refreshCachedData();
    void refreshNetworkState(uint state);
    void setUserName(const QString &name);
    void setDhcpEnabled(bool enabled);
    void setIpAddress(const QHostAddress &address);
    void setSubnetMask(const QHostAddress &address);
    void setDefaultGateway(const QHostAddress &address);
    void setPort();
    void setLogLevel(int);
    void setSyslogEnabled(bool on);
    void setSyslogAddress();
    void setAutoLoad(bool on);
    void setAutoLoadTimeout(int seconds);
    void setKeyboardLayout(int);
    void setResolution(int);
    void setWatchdogEnabled(bool on);
    void resetToDefaults();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // What a change of the stored settings does to the page.
    void storedSettingsChanged();
    // Shows one field of the copy in its control, the control's signals blocked.
    void showUserName();
    void showLogging();
    void showGeneral();
    void markModified();
    void markClean();
    bool checkAddress();
    void showAddressError(uint32_t errorBits);
    void lineUpLabelColumns();

    LocalProcessorComms *m_comms = nullptr;
    ProcessorProperties::Data m_edited;
    // The stored settings as the page last read them.
    ProcessorProperties::Data m_lastRead;
    bool m_needsRefresh = true;
    bool m_valid = false;
    bool m_modified = false;
    uint m_networkState = 0;
    uint32_t m_addressErrorBits = 0;
};
