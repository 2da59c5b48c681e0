#pragma once
// The panel of processor redundancy, over property model 25 of the platform configuration (Varro
// only): switches failover on, sets this processor's role, the auto-failover conditions and their
// time-outs, and shows both processors as active, standby or offline (with how long), each one's
// video status, the partner's serial number and which of the two is this processor; its button
// asks for a failover through the model's action 0. Every value is re-read from the model; a
// refused edit shows the model's value again. Main thread only.

#include "property_widgets/PropertiesWidgetContainer.h"

#include <QIcon>
#include <QPalette>

#include <memory>

class DragValWidget;
class ElidedLabel;
class PlatformConfiguration;
class QCheckBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;
class SegmentedControl;

namespace Ui {
// The form of the failover panel.
struct FailoverPropertiesWidget
{
    QGridLayout *gridLayout = nullptr;
    QLabel *enableLabel = nullptr;
    QCheckBox *enableEdit = nullptr;
    QLabel *roleLabel = nullptr;
    SegmentedControl *roleEdit = nullptr;
    QLabel *autoFailoverLabel = nullptr;
    QCheckBox *partnerFailEdit = nullptr;
    DragValWidget *partnerFailTimeoutEdit = nullptr;
    QCheckBox *partnerVideoFailEdit = nullptr;
    DragValWidget *partnerVideoFailTimeoutEdit = nullptr;
    QCheckBox *failoverOnButtonPressEdit = nullptr;
    QCheckBox *preferPrimaryEdit = nullptr;
    QWidget *statusWidget = nullptr;
    QGridLayout *statusLayout = nullptr;
    QFrame *line = nullptr;
    QLabel *primaryImageLabel = nullptr;
    QLabel *backupImageLabel = nullptr;
    QLabel *primaryKeyboardImageLabel = nullptr;
    QLabel *backupKeyboardImageLabel = nullptr;
    QLabel *primaryLabel = nullptr;
    QLabel *backupLabel = nullptr;
    QToolButton *failoverButton = nullptr;
    ElidedLabel *primarySerialLabel = nullptr;
    ElidedLabel *backupSerialLabel = nullptr;
    QLabel *primaryStatusLabel = nullptr;
    QLabel *backupStatusLabel = nullptr;
    QLabel *primaryVideoStatusLabel = nullptr;
    QLabel *backupVideoStatusLabel = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class FailoverPropertiesWidget : public PropertiesWidgetContainer, public Ui::FailoverPropertiesWidget
{
    Q_OBJECT

public:
    explicit FailoverPropertiesWidget(std::shared_ptr<PlatformConfiguration> configuration, QWidget *parent = nullptr);
    ~FailoverPropertiesWidget() override;

    void refreshProperties() override;
    void retranslate() override;

    // "<what> for %n second(s)", minutes from 60 s, hours from 3600 s (whole units, rounded down).
    static QString durationText(const char *seconds, const char *minutes, const char *hours, quint32 count);

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;

private:
    struct Column
    {
        QLabel *heading;
        ElidedLabel *serial;
        QLabel *keyboard;
        QLabel *status;
        QLabel *picture;
        QLabel *video;
    };
    Column column(bool backup) const;
    int role() const;
    void updateRoleTexts(int role);
    void updateSerials(const QVariant &value);
    void showProcessorStatus(bool backup, const QVariant &status, quint32 seconds);
    void showVideoStatus(bool backup, const QVariant &status, quint32 seconds);
    QPixmap picture(const QIcon &icon) const;

    std::shared_ptr<PlatformConfiguration> m_configuration;
    QPalette m_activePalette;
    QPalette m_standbyPalette;
    QPalette m_offlinePalette;
    QIcon m_blueHalo;
    QIcon m_whiteHalo;
    QIcon m_redHalo;
    QIcon m_noHalo;
};
