/*
 * Builds the failover form and keeps it in step with a property model in both directions. User
 * edits go from the controls' signals into the model, while model values arrive in
 * updatePropertyValue, which writes them with signals blocked so that they do not come back as
 * edits. The role affects more than its own control: it decides which of the two status columns is
 * marked as this processor and how the partner is named in the condition texts. The constructor
 * builds the form, fills the controls and connects them before it attaches the model.
 */
#include "property_widgets/FailoverPropertiesWidget.h"

#include "platform_configurations/PlatformConfiguration.h"
#include "property_models/FailoverPropertyModel.h"
#include "vortan_widgets/DragValWidget.h"
#include "vortan_widgets/ElidedLabel.h"
#include "vortan_widgets/SegmentedControl.h"
#include "zentavo_objects/FailoverRole.h"
#include "zentavo_objects/IconFiles.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>

namespace {

// Bounds in seconds for both time-out fields, so the longest time-out is one hour.
constexpr int failoverTimeoutMinimum = 1;
constexpr int failoverTimeoutMaximum = 3600;

// A status value that is not a processor status counts as none.
quint32 failoverStatus(const QVariant &value)
{
    // The type must match exactly: a plain integer 3 gives 0 just as an empty QVariant does, and
    // the panel then shows a dash instead of "Active".
    if (value.userType() == qMetaTypeId<FailoverProcessorStatus>())
        return quint32(value.value<FailoverProcessorStatus>());
    return 0;
}

// A role value that is not a FailoverRole counts as Primary (0); Backup is 1.
int failoverRoleOf(const QVariant &value)
{
    return value.userType() == qMetaTypeId<FailoverRole>() && value.value<FailoverRole>() == FailoverRole::Backup ? 1
                                                                                                                  : 0;
}

// The conversion to int drops the fraction, so a scaled width of 218.75 becomes 218.
QSize failoverScaled(int width, int height)
{
    return QSize(int(dpiScaled(width)), int(dpiScaled(height)));
}

// Without spacing, the check box text and the time-out field after it read as one sentence, such
// as "If backup processor fails for" followed by the number and " seconds". The row has no parent
// yet; the caller must add it to a layout, which then owns it.
QHBoxLayout *failoverTightRow()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    return row;
}

} // namespace

// Column 0 of the outer grid holds the captions and column 1 the controls; the status block in row
// 6 spans both. The texts come last, through retranslateUi, because it writes to labels that must
// exist by then.
void Ui::FailoverPropertiesWidget::setupUi(QWidget *form)
{
    gridLayout = new QGridLayout(form);
    const Qt::Alignment labelAlignment = Qt::AlignRight | Qt::AlignVCenter;
    enableLabel = new QLabel(form);
    enableEdit = new QCheckBox(form);
    gridLayout->addWidget(enableLabel, 0, 0, labelAlignment);
    gridLayout->addWidget(enableEdit, 0, 1);

    roleLabel = new QLabel(form);
    roleEdit = new SegmentedControl(form);
    auto *roleRow = new QHBoxLayout;
    roleRow->addWidget(roleEdit);
    // The expanding spacer takes the spare width, so the control keeps its own size at the left
    // edge.
    roleRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addWidget(roleLabel, 1, 0, labelAlignment);
    gridLayout->addLayout(roleRow, 1, 1);

    autoFailoverLabel = new QLabel(form);
    partnerFailEdit = new QCheckBox(form);
    partnerFailTimeoutEdit = new DragValWidget(form);
    auto *failRow = failoverTightRow();
    failRow->addWidget(partnerFailEdit);
    failRow->addWidget(partnerFailTimeoutEdit);
    failRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addWidget(autoFailoverLabel, 2, 0, labelAlignment);
    gridLayout->addLayout(failRow, 2, 1);

    partnerVideoFailEdit = new QCheckBox(form);
    partnerVideoFailTimeoutEdit = new DragValWidget(form);
    auto *videoRow = failoverTightRow();
    videoRow->addWidget(partnerVideoFailEdit);
    videoRow->addWidget(partnerVideoFailTimeoutEdit);
    videoRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Column 0 stays empty here and in the next two rows, because the "Auto-failover" caption of
    // row 2 stands for them too.
    gridLayout->addLayout(videoRow, 3, 1);

    failoverOnButtonPressEdit = new QCheckBox(form);
    gridLayout->addWidget(failoverOnButtonPressEdit, 4, 1);
    preferPrimaryEdit = new QCheckBox(form);
    gridLayout->addWidget(preferPrimaryEdit, 5, 1);

    // The status block is a widget of its own so that the constructor can show or hide it with a
    // single call. Its grid has the primary processor in column 0, the button in column 1 and the
    // backup in column 2.
    statusWidget = new QWidget(form);
    gridLayout->addWidget(statusWidget, 6, 0, 1, 2);
    statusLayout = new QGridLayout(statusWidget);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    line = new QFrame(statusWidget);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    statusLayout->addWidget(line, 0, 0, 1, 3);
    // Two alignments are needed: the label's own centres the text or picture inside the label, and
    // the layout's centres the label in its cell instead of stretching it.
    auto centred = [&](QLabel *label, int row, int column) {
        label->setAlignment(Qt::AlignCenter);
        statusLayout->addWidget(label, row, column, Qt::AlignCenter);
    };
    primaryImageLabel = new QLabel(statusWidget);
    backupImageLabel = new QLabel(statusWidget);
    centred(primaryImageLabel, 1, 0);
    centred(backupImageLabel, 1, 2);
    primaryKeyboardImageLabel = new QLabel(statusWidget);
    backupKeyboardImageLabel = new QLabel(statusWidget);
    centred(primaryKeyboardImageLabel, 2, 0);
    centred(backupKeyboardImageLabel, 2, 2);
    primaryLabel = new QLabel(statusWidget);
    backupLabel = new QLabel(statusWidget);
    // Both headings may grow, so the spare width goes to the two outer columns and the button
    // stays between them.
    for (QLabel *heading : {primaryLabel, backupLabel}) {
        heading->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
        heading->setAlignment(Qt::AlignCenter);
    }
    statusLayout->addWidget(primaryLabel, 3, 0);
    statusLayout->addWidget(backupLabel, 3, 2);
    failoverButton = new QToolButton(statusWidget);
    // The button spans rows 3 to 6, beside the heading, serial number, status and video status of
    // both processors.
    statusLayout->addWidget(failoverButton, 3, 1, 4, 1, Qt::AlignCenter);
    // The label pointer is taken by reference because the lambda creates the label and has to
    // store it in the form's member. The spacers on both sides keep it centred.
    auto serialRow = [&](ElidedLabel *&label, int column) {
        label = new ElidedLabel(statusWidget);
        label->setAlignment(Qt::AlignCenter);
        auto *row = new QHBoxLayout;
        row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        row->addWidget(label);
        row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        statusLayout->addLayout(row, 4, column);
    };
    serialRow(primarySerialLabel, 0);
    serialRow(backupSerialLabel, 2);
    primaryStatusLabel = new QLabel(statusWidget);
    backupStatusLabel = new QLabel(statusWidget);
    centred(primaryStatusLabel, 5, 0);
    centred(backupStatusLabel, 5, 2);
    primaryVideoStatusLabel = new QLabel(statusWidget);
    backupVideoStatusLabel = new QLabel(statusWidget);
    centred(primaryVideoStatusLabel, 6, 0);
    centred(backupVideoStatusLabel, 6, 2);
    retranslateUi(form);
}

// The struct is no QObject and has no tr(), so the context is passed by hand; it has to match the
// widget's class name for these texts to share its translations. The texts of the two partner
// conditions are left out because they depend on the role and come from updateRoleTexts.
void Ui::FailoverPropertiesWidget::retranslateUi(QWidget *)
{
    const char *context = "FailoverPropertiesWidget";
    enableLabel->setText(QCoreApplication::translate(context, "Enable"));
    roleLabel->setText(QCoreApplication::translate(context, "Role"));
    autoFailoverLabel->setText(QCoreApplication::translate(context, "Auto-failover"));
    failoverOnButtonPressEdit->setText(
        QCoreApplication::translate(context, "If both front panel buttons are pressed together"));
    preferPrimaryEdit->setText(QCoreApplication::translate(context, "Always prefer primary if available"));
    primaryLabel->setText(QCoreApplication::translate(context, "Primary"));
    backupLabel->setText(QCoreApplication::translate(context, "Backup"));
}

// The configuration may be null; the panel is then built without a model. The parameter has been
// moved from when the body starts, so the body must use m_configuration.
FailoverPropertiesWidget::FailoverPropertiesWidget(std::shared_ptr<PlatformConfiguration> configuration,
                                                   QWidget *parent)
    : PropertiesWidgetContainer(parent), m_configuration(std::move(configuration))
{
    // This has to come first: the lines below already use the form's widgets through the inherited
    // pointers.
    setContentWidget(new UiPayload<Ui::FailoverPropertiesWidget>(this));
    primaryLabel->setProperty("label_style", 1);
    backupLabel->setProperty("label_style", 1);
    m_activePalette = withWindowText(palette(), Qt::white);
    m_standbyPalette = withWindowText(palette(), QColor(0, 121, 191));
    m_offlinePalette = withWindowText(palette(), QColor(225, 29, 37));
    // Each item carries its role as data, so later code finds items by role and not by position.
    // The items and the time-out ranges are set before the signals are connected, so that filling
    // the controls writes nothing to the model.
    roleEdit->addItem(tr("Primary"), QVariant::fromValue(FailoverRole::Primary));
    roleEdit->addItem(tr("Backup"), QVariant::fromValue(FailoverRole::Backup));
    for (DragValWidget *timeout : {partnerFailTimeoutEdit, partnerVideoFailTimeoutEdit})
        timeout->setRange(failoverTimeoutMinimum, failoverTimeoutMaximum, failoverTimeoutMinimum,
                          failoverTimeoutMaximum);
    const PlatformDefinition *definition = m_configuration ? m_configuration->definition().get() : nullptr;
    // On other platforms the four icons stay null; picture() then gives an empty pixmap and the
    // status is told by text and colour alone.
    if (definition && definition->platformType() == PlatformType::Varro) {
        m_blueHalo = iconFromFiles({":/renders/Varro_halo_blue.png"});
        m_whiteHalo = iconFromFiles({":/renders/Varro_halo_white.png"});
        m_redHalo = iconFromFiles({":/renders/Varro_halo_red.png"});
        m_noHalo = iconFromFiles({":/renders/Varro_halo_none.png"});
        primaryImageLabel->setPixmap(picture(m_noHalo));
        backupImageLabel->setPixmap(picture(m_noHalo));
    }
    const QIcon keyboard = iconFromFiles({":/renders/keyboard.png"});
    for (QLabel *label : {primaryKeyboardImageLabel, backupKeyboardImageLabel}) {
        label->setPixmap(keyboard.pixmap(failoverScaled(188, 24)));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // updateRoleTexts hides the keyboard picture in the partner's column; keeping its space
        // stops the rows from moving when the role changes.
        policy.setRetainSizeWhenHidden(true);
        label->setSizePolicy(policy);
    }
    // The status block is hidden only when there is a configuration and its variant() is set; with
    // no configuration it stays visible.
    statusWidget->setVisible(!(m_configuration && m_configuration->variant()));
    failoverButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    connect(enableEdit, &QCheckBox::toggled, this,
            [this](bool on) { editModelValue(FailoverPropertyModel::FailoverEnabled, on); });
    connect(roleEdit, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { setModelValue(FailoverPropertyModel::Role, roleEdit->itemData(index)); });
    // The four conditions use consecutive property numbers from FirstMode on. updatePropertyValue
    // uses the same offsets, so a change of order must be made in both places.
    const std::pair<QCheckBox *, int> modes[] = {{partnerFailEdit, FailoverPropertyModel::FirstMode},
                                                 {partnerVideoFailEdit, FailoverPropertyModel::FirstMode + 1},
                                                 {failoverOnButtonPressEdit, FailoverPropertyModel::FirstMode + 2},
                                                 {preferPrimaryEdit, FailoverPropertyModel::FirstMode + 3}};
    for (const auto &mode : modes) {
        // The number is copied into a local because the handler runs long after the loop variable
        // has gone.
        const int property = mode.second;
        connect(mode.first, &QCheckBox::toggled, this, [this, property](bool on) { editModelValue(property, on); });
    }
    connect(partnerFailTimeoutEdit, &DragValWidget::valueChanged, this,
            [this](int seconds) { editModelValue(FailoverPropertyModel::PartnerTimeout, seconds); });
    connect(partnerVideoFailTimeoutEdit, &DragValWidget::valueChanged, this,
            [this](int seconds) { editModelValue(FailoverPropertyModel::PartnerVideoTimeout, seconds); });

    // Without a configuration the model is null, refreshProperties returns at once and no actions
    // are attached.
    setModel(m_configuration ? m_configuration->propertyModel(25) : nullptr);
    if (model()) {
        if (QAction *reset = propertyAction(1))
            addAction(reset);
        failoverButton->setDefaultAction(propertyAction(0));
    }
    retranslate();
}

// The child widgets outlive this class's own members, because the QWidget base deletes them, so
// disconnectChildren is called while those members still exist.
FailoverPropertiesWidget::~FailoverPropertiesWidget()
{
    disconnectChildren();
}

// A null icon gives an empty pixmap, which clears the label it is set on.
QPixmap FailoverPropertiesWidget::picture(const QIcon &icon) const
{
    return icon.isNull() ? QPixmap() : icon.pixmap(failoverScaled(175, 53));
}

// Integer division rounds down: 59 stays 59 seconds, 60 to 119 give 1 minute, 3599 gives 59
// minutes and 3600 gives 1 hour. The three texts reach tr() as variables, so callers have to mark
// the literals with QT_TR_NOOP for the translation tools to find them.
QString FailoverPropertiesWidget::durationText(const char *seconds, const char *minutes, const char *hours,
                                               quint32 count)
{
    if (count < 60)
        return tr(seconds, "", int(count));
    if (count < 3600)
        return tr(minutes, "", int(count / 60));
    return tr(hours, "", int(count / 3600));
}

// The loop relies on the property numbers from FailoverEnabled to PrimaryStatus being consecutive.
// The status handlers fetch their durations themselves, so the durations need no call of their own
// after the loop. The flags are read for the one control whose enabled state follows the model.
void FailoverPropertiesWidget::refreshProperties()
{
    if (!model())
        return;
    for (int property = FailoverPropertyModel::FailoverEnabled; property <= FailoverPropertyModel::PrimaryStatus;
         ++property) {
        refreshPropertyValue(property);
    }
    refreshPropertyValue(FailoverPropertyModel::PrimaryVideoStatus);
    refreshPropertyValue(FailoverPropertyModel::BackupStatus);
    refreshPropertyValue(FailoverPropertyModel::BackupVideoStatus);
    refreshPropertyFlags(FailoverPropertyModel::FirstMode + 3);
}

void FailoverPropertiesWidget::retranslate()
{
    PropertiesWidgetContainer::retranslate();
    partnerFailTimeoutEdit->setText(tr(" seconds"));
    partnerVideoFailTimeoutEdit->setText(tr(" seconds"));
    // Looking the items up by role keeps the texts right whatever order they were added in.
    const int primary = roleEdit->findData(QVariant::fromValue(FailoverRole::Primary));
    const int backup = roleEdit->findData(QVariant::fromValue(FailoverRole::Backup));
    roleEdit->setItemText(primary, tr("Primary"));
    roleEdit->setItemText(backup, tr("Backup"));
}

// Reads the role from the model, not from the control, and gives 1 for backup and 0 for anything
// else.
int FailoverPropertiesWidget::role() const
{
    return failoverRoleOf(modelValue(FailoverPropertyModel::Role));
}

// Collects the labels of one side so that the update methods can treat both alike. The order of
// the initialisers must follow the order of the fields in Column, since four of the six have the
// same type and a swap would still compile.
FailoverPropertiesWidget::Column FailoverPropertiesWidget::column(bool backup) const
{
    if (backup) {
        return {backupLabel,       backupSerialLabel, backupKeyboardImageLabel,
                backupStatusLabel, backupImageLabel,  backupVideoStatusLabel};
    }
    return {primaryLabel,       primarySerialLabel, primaryKeyboardImageLabel,
            primaryStatusLabel, primaryImageLabel,  primaryVideoStatusLabel};
}

// Takes one value from the model to the widgets that show it; unknown property numbers are
// ignored. A status and its duration are separate properties, so the handler of one reads the
// other from the model and shows the two together.
void FailoverPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    // Blocking the signals keeps a value from the model from being sent back as a user edit. The
    // former blocking state is restored, not simply cleared, in case the control was blocked
    // already.
    auto show = [](auto *control, auto &&write) {
        const bool wasBlocked = control->blockSignals(true);
        write();
        control->blockSignals(wasBlocked);
    };
    switch (property) {
    case FailoverPropertyModel::FailoverEnabled:
        show(enableEdit, [&] { enableEdit->setChecked(value.toBool()); });
        break;
    case FailoverPropertyModel::Role: {
        show(roleEdit, [&] { roleEdit->setCurrentIndex(roleEdit->findData(value)); });
        // The role is taken from the incoming value, so the texts do not depend on what the model
        // returns at this moment.
        updateRoleTexts(failoverRoleOf(value));
        break;
    }
    case FailoverPropertyModel::FirstMode:
        show(partnerFailEdit, [&] { partnerFailEdit->setChecked(value.toBool()); });
        break;
    case FailoverPropertyModel::FirstMode + 1:
        show(partnerVideoFailEdit, [&] { partnerVideoFailEdit->setChecked(value.toBool()); });
        break;
    case FailoverPropertyModel::FirstMode + 2:
        show(failoverOnButtonPressEdit, [&] { failoverOnButtonPressEdit->setChecked(value.toBool()); });
        break;
    case FailoverPropertyModel::FirstMode + 3:
        show(preferPrimaryEdit, [&] { preferPrimaryEdit->setChecked(value.toBool()); });
        break;
    case FailoverPropertyModel::PartnerTimeout:
        show(partnerFailTimeoutEdit, [&] { partnerFailTimeoutEdit->setValue(value.toInt()); });
        break;
    case FailoverPropertyModel::PartnerVideoTimeout:
        show(partnerVideoFailTimeoutEdit, [&] { partnerVideoFailTimeoutEdit->setValue(value.toInt()); });
        break;
    case FailoverPropertyModel::PartnerText:
        updateSerials(value);
        break;
    case FailoverPropertyModel::PrimaryStatus:
        showProcessorStatus(false, value, modelValue(FailoverPropertyModel::PrimaryAbsence).toUInt());
        break;
    case FailoverPropertyModel::PrimaryVideoStatus:
        showVideoStatus(false, value, modelValue(FailoverPropertyModel::PrimaryVideoAbsence).toUInt());
        break;
    case FailoverPropertyModel::PrimaryVideoAbsence:
        showVideoStatus(false, modelValue(FailoverPropertyModel::PrimaryVideoStatus), value.toUInt());
        break;
    case FailoverPropertyModel::BackupStatus:
        showProcessorStatus(true, value, modelValue(FailoverPropertyModel::BackupAbsence).toUInt());
        break;
    case FailoverPropertyModel::BackupVideoStatus:
        showVideoStatus(true, value, modelValue(FailoverPropertyModel::BackupVideoAbsence).toUInt());
        break;
    case FailoverPropertyModel::BackupVideoAbsence:
        showVideoStatus(true, modelValue(FailoverPropertyModel::BackupVideoStatus), value.toUInt());
        break;
    default:
        break;
    }
}

void FailoverPropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    if (property == FailoverPropertyModel::FirstMode + 3)
        preferPrimaryEdit->setEnabled(flags & AbstractPropertyModel::Enabled);
}

// The partner is the opposite of this processor's role: with role 1 (backup) the conditions speak
// of the "primary" processor.
void FailoverPropertiesWidget::updateRoleTexts(int role)
{
    const QString partner = role == 1 ? tr("primary") : tr("backup");
    partnerFailEdit->setText(tr("If %1 processor fails for").arg(partner));
    partnerVideoFailEdit->setText(tr("If %1 video source lost for").arg(partner));
    primaryLabel->setText(tr("Primary"));
    backupLabel->setText(tr("Backup"));
    for (const bool backup : {false, true}) {
        const Column shown = column(backup);
        // True for the column of this processor. With role 1 the backup column gives true == true
        // and is local, while the primary column gives false == true and is not.
        const bool isLocal = backup == (role == 1);
        shown.heading->setPalette(isLocal ? m_activePalette : palette());
        shown.serial->setPalette(isLocal ? m_activePalette : palette());
        shown.keyboard->setVisible(isLocal);
    }
}

// The partner's serial number goes into the column opposite to the current role, and the local
// column gets a fixed text instead of a number. An empty value is shown as a dash.
void FailoverPropertiesWidget::updateSerials(const QVariant &value)
{
    QString text = value.toString();
    if (text.isEmpty())
        text = QStringLiteral("-");
    const bool localIsBackup = role() == 1;
    column(localIsBackup).serial->setText(tr("This processor"));
    column(!localIsBackup).serial->setText(text);
}

// Shows the text, colour and halo picture of one processor. The duration counts for status 4
// alone, where 120 seconds read as "Offline for 2 minute(s)" before translation; status 1 is
// offline without a duration.
void FailoverPropertiesWidget::showProcessorStatus(bool backup, const QVariant &status, quint32 seconds)
{
    const Column shown = column(backup);
    QString text;
    const QPalette *colours = nullptr;
    const QIcon *halo = nullptr;
    switch (failoverStatus(status)) {
    case 0:
        text = tr("-");
        halo = &m_noHalo;
        break;
    case 1:
        text = tr("Offline");
        colours = &m_offlinePalette;
        halo = &m_redHalo;
        break;
    case 2:
        text = tr("Standby");
        colours = &m_standbyPalette;
        halo = &m_blueHalo;
        break;
    case 3:
        text = tr("Active");
        colours = &m_activePalette;
        halo = &m_whiteHalo;
        break;
    case 4:
        text = durationText(QT_TR_NOOP("Offline for %n second(s)"), QT_TR_NOOP("Offline for %n minute(s)"),
                            QT_TR_NOOP("Offline for %n hour(s)"), seconds);
        colours = &m_offlinePalette;
        halo = &m_redHalo;
        break;
    // An unknown status leaves the column as it was, and the return also keeps the null halo
    // pointer from being used below.
    default:
        return;
    }
    shown.status->setText(text);
    // A status without a colour of its own gets the panel's palette, which removes the colour of
    // the status before it.
    shown.status->setPalette(colours ? *colours : palette());
    shown.picture->setPixmap(picture(*halo));
}

// Uses the same status numbers as the processors, but tells just two apart: 3 is a good source and
// 4 a lost one with its duration. Any other number shows a dash in the normal colour, so an old
// message does not stay.
void FailoverPropertiesWidget::showVideoStatus(bool backup, const QVariant &status, quint32 seconds)
{
    QLabel *label = column(backup).video;
    switch (failoverStatus(status)) {
    case 3:
        label->setText(tr("Video source OK"));
        label->setPalette(m_activePalette);
        break;
    case 4:
        label->setText(durationText(QT_TR_NOOP("Video lost for %n second(s)"),
                                    QT_TR_NOOP("Video lost for %n minute(s)"), QT_TR_NOOP("Video lost for %n hour(s)"),
                                    seconds));
        label->setPalette(m_offlinePalette);
        break;
    default:
        label->setText(tr("-"));
        label->setPalette(palette());
        break;
    }
}
