/*
 * Builds the live control panel, with sections for IP, live protocol, stacking and buttons, and
 * keeps its controls in step with the configuration's property model. The constructor builds the
 * form, binds the model and only then runs connectControls(). A user's edit goes through send() to
 * the model; a value from the model reaches its control in updatePropertyValue(), mostly with the
 * control's signals blocked so that it is not sent back. updatePropertyFlags() enables, hides or
 * locks controls, and refreshProperties() replays values and flags in an order the ranges depend
 * on.
 */
#include "property_widgets/LiveControlPropertiesWidget.h"

#include "property_widgets/PanelForm.h"
#include "widgets/base/EnumCombo.h"
#include "widgets/delegates/LiveControlDelegate.h"
#include "widgets/presets/FramePickerButton.h"
#include "widgets/style/ZentavoStyle.h"

#include "appengine/settings/VersionedSettings.h"
#include "live_control_templates/LiveControlLibrary.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "platform_definitions/PlatformDefinition.h"
#include "property_models/LiveControlProfilePropertyModel.h"
#include "property_models/PropertyValues.h"
#include "vortan_widgets/SegmentedControl.h"
#include "vortan_widgets/VortanSplitter.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/StackingTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

using FreezeBehaviour = ProjectProperties::FreezeButtonBehaviour;

const QString profileSplitterKey = QStringLiteral("Geometry/LiveControlProfileSplitter");
constexpr int defaultProfileTableHeight = 200;
// Tested against the flags as a plain number in updatePropertyFlags(): flags of 0x5 contain the
// bit and make the stack name read-only, flags of 0x3 do not.
constexpr uint readOnlyBit = 0x0004;

// Looks the text up at run time under a fixed context. The QT_TRANSLATE_NOOP entries below name
// the same context; an entry under another one would not be found and would appear untranslated.
QString liveText(const char *source)
{
    return QCoreApplication::translate("LiveControlPropertiesWidget", source);
}

// A grid on its own container widget, column 1 stretching.
QGridLayout *containerGrid(QWidget *container, const char *name, bool margins = true)
{
    auto *grid = new QGridLayout(container);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setColumnStretch(1, 1);
    if (!margins)
        grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}

QWidget *container(QWidget *parent, const char *name)
{
    auto *made = new QWidget(parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

QLabel *plainLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

template<typename Control> Control *control(QWidget *parent, const char *name)
{
    auto *made = new Control(parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

constexpr Qt::Alignment editAlignment = Qt::AlignLeft | Qt::AlignVCenter;

// The behaviour's number, held or converted from a number; -1 when neither.
qint64 freezeBehaviourOf(const QVariant &value)
{
    // A variant that holds the enum itself is unpacked directly, other variants go through
    // toUInt(). So the enum value 1 and the number 1 both give 1, while a text such as "abc" gives
    // -1. The wide return type leaves room for -1 beside the full range of uint.
    if (value.userType() == qMetaTypeId<FreezeBehaviour>())
        return qint64(value.value<FreezeBehaviour>());
    bool ok = false;
    const uint number = value.toUInt(&ok);
    return ok ? qint64(number) : -1;
}

// The stacking error messages in bit order.
struct StackingErrorText
{
    quint32 bit;
    const char *text;
};
// QT_TRANSLATE_NOOP only marks the texts for extraction. They stay in the source language here and
// are translated when an Errors value is shown, so the table can be a compile-time constant.
constexpr StackingErrorText stackingErrorTexts[] = {
    {1, QT_TRANSLATE_NOOP("LiveControlPropertiesWidget", "Malformed packet received by member")},
    {2, QT_TRANSLATE_NOOP("LiveControlPropertiesWidget", "Leader and member have different protocol")},
    {4, QT_TRANSLATE_NOOP("LiveControlPropertiesWidget", "Leader and member have incompatible platform")},
    {8, QT_TRANSLATE_NOOP("LiveControlPropertiesWidget", "Multiple Leaders detected")},
};

} // namespace

// Creates the widgets and lays them out from top to bottom. Each section has a container and a
// grid of its own, which lets updatePropertyFlags() hide a row or a section with its labels in one
// call; the price is that the label columns do not line up by themselves, which the constructor
// corrects. The splitter is left empty here and gets the profile table in the constructor.
void Ui::LiveControlPropertiesWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("liveControlPropertiesWidget"));
    liveControlPropertiesLayout = new QVBoxLayout(form);
    liveControlPropertiesLayout->setObjectName(QStringLiteral("liveControlPropertiesLayout"));

    // IP.
    ipControlContainer = container(form, "ipControlContainer");
    ipControlContainerLayout = containerGrid(ipControlContainer, "ipControlContainerLayout", false);
    ipLabel = plainLabel(ipControlContainer, "ipLabel");
    ipControlContainerLayout->addWidget(ipLabel, 0, 0, 1, 2);
    ipEnableLabel = PanelForm::rowLabel(ipControlContainer, "ipEnableLabel");
    ipControlContainerLayout->addWidget(ipEnableLabel, 1, 0);
    ipEnableEdit = control<QCheckBox>(ipControlContainer, "ipEnableEdit");
    ipControlContainerLayout->addWidget(ipEnableEdit, 1, 1, editAlignment);
    transportsContainer = container(ipControlContainer, "transportsContainer");
    transportsContainerLayout = containerGrid(transportsContainer, "transportsContainerLayout", false);
    // containerGrid() lets column 1 stretch. Here that would push the port away from its address,
    // so the stretch is taken back and the spacer in column 4 absorbs the spare width.
    transportsContainerLayout->setColumnStretch(1, 0);
    telnetLabel = PanelForm::rowLabel(transportsContainer, "telnetLabel");
    transportsContainerLayout->addWidget(telnetLabel, 0, 0);
    telnetAddressDisplay = PanelForm::valueLabel(transportsContainer, "telnetAddressDisplay");
    transportsContainerLayout->addWidget(telnetAddressDisplay, 0, 1);
    label = PanelForm::rowLabel(transportsContainer, "label");
    transportsContainerLayout->addWidget(label, 0, 2);
    telnetPortDisplay = PanelForm::valueLabel(transportsContainer, "telnetPortDisplay");
    transportsContainerLayout->addWidget(telnetPortDisplay, 0, 3);
    transportsContainerLayout->addItem(PanelForm::horizontalSpacer(), 0, 4);
    webLabel = PanelForm::rowLabel(transportsContainer, "webLabel");
    transportsContainerLayout->addWidget(webLabel, 1, 0);
    webAddressDisplay = PanelForm::valueLabel(transportsContainer, "webAddressDisplay");
    transportsContainerLayout->addWidget(webAddressDisplay, 1, 1);
    label_2 = PanelForm::rowLabel(transportsContainer, "label_2");
    transportsContainerLayout->addWidget(label_2, 1, 2);
    webPortDisplay = PanelForm::valueLabel(transportsContainer, "webPortDisplay");
    transportsContainerLayout->addWidget(webPortDisplay, 1, 3);
    ipControlContainerLayout->addWidget(transportsContainer, 2, 0, 1, 2);
    liveControlPropertiesLayout->addWidget(ipControlContainer);

    // Live.
    liveControlSeparator = PanelForm::sunkenLine(form, "liveControlSeparator");
    liveControlPropertiesLayout->addWidget(liveControlSeparator);
    liveControlContainer = container(form, "liveControlContainer");
    liveControlContainerLayout = containerGrid(liveControlContainer, "liveControlContainerLayout", false);
    liveLabel = plainLabel(liveControlContainer, "liveLabel");
    liveControlContainerLayout->addWidget(liveLabel, 0, 0, 1, 2);
    liveEnableLabel = PanelForm::rowLabel(liveControlContainer, "liveEnableLabel");
    liveControlContainerLayout->addWidget(liveEnableLabel, 1, 0);
    liveEnableEdit = control<QCheckBox>(liveControlContainer, "liveEnableEdit");
    liveControlContainerLayout->addWidget(liveEnableEdit, 1, 1, editAlignment);
    protocolLabel = PanelForm::rowLabel(liveControlContainer, "protocolLabel");
    liveControlContainerLayout->addWidget(protocolLabel, 2, 0);
    protocolEdit = control<QComboBox>(liveControlContainer, "protocolEdit");
    liveControlContainerLayout->addWidget(protocolEdit, 2, 1, editAlignment);
    protocolContainer = container(liveControlContainer, "protocolContainer");
    protocolContainerLayout = new QVBoxLayout(protocolContainer);
    protocolContainerLayout->setObjectName(QStringLiteral("protocolContainerLayout"));
    protocolContainerLayout->setContentsMargins(0, 0, 0, 0);

    universeContainer = container(protocolContainer, "universeContainer");
    universeContainerLayout = containerGrid(universeContainer, "universeContainerLayout", false);
    universeLabel = PanelForm::rowLabel(universeContainer, "universeLabel");
    universeContainerLayout->addWidget(universeLabel, 0, 0);
    universeEdit = control<QSpinBox>(universeContainer, "universeEdit");
    universeContainerLayout->addWidget(universeEdit, 0, 1, editAlignment);
    protocolContainerLayout->addWidget(universeContainer);

    profileContainer = container(protocolContainer, "profileContainer");
    profileContainerLayout = containerGrid(profileContainer, "profileContainerLayout", false);
    profileLabel = PanelForm::rowLabel(profileContainer, "profileLabel");
    profileContainerLayout->addWidget(profileLabel, 0, 0);
    profileLayout = new QHBoxLayout;
    profileLayout->setObjectName(QStringLiteral("profileLayout"));
    profileEdit = control<QComboBox>(profileContainer, "profileEdit");
    profileLayout->addWidget(profileEdit);
    importButton = control<QToolButton>(profileContainer, "importButton");
    profileLayout->addWidget(importButton);
    profileLayout->addItem(PanelForm::horizontalSpacer());
    profileContainerLayout->addLayout(profileLayout, 0, 1);
    startAddressLabel = PanelForm::rowLabel(profileContainer, "startAddressLabel");
    profileContainerLayout->addWidget(startAddressLabel, 1, 0);
    startAddressEdit = control<QSpinBox>(profileContainer, "startAddressEdit");
    profileContainerLayout->addWidget(startAddressEdit, 1, 1, editAlignment);
    protocolContainerLayout->addWidget(profileContainer);

    splitter = control<VortanSplitter>(protocolContainer, "splitter");
    protocolContainerLayout->addWidget(splitter);
    liveControlContainerLayout->addWidget(protocolContainer, 3, 0, 1, 2);
    liveControlPropertiesLayout->addWidget(liveControlContainer);

    // Stacking.
    stackingSeparator = PanelForm::sunkenLine(form, "stackingSeparator");
    liveControlPropertiesLayout->addWidget(stackingSeparator);
    stackingContainer = container(form, "stackingContainer");
    stackingContainerLayout = containerGrid(stackingContainer, "stackingContainerLayout", false);
    stackingLabel = plainLabel(stackingContainer, "stackingLabel");
    stackingContainerLayout->addWidget(stackingLabel, 0, 0, 1, 2);
    modeLabel = PanelForm::rowLabel(stackingContainer, "modeLabel");
    stackingContainerLayout->addWidget(modeLabel, 1, 0);
    modeEdit = control<SegmentedControl>(stackingContainer, "modeEdit");
    stackingContainerLayout->addWidget(modeEdit, 1, 1, editAlignment);
    stackIdLabel = PanelForm::rowLabel(stackingContainer, "stackIdLabel");
    stackingContainerLayout->addWidget(stackIdLabel, 2, 0);
    stackIdEdit = control<QSpinBox>(stackingContainer, "stackIdEdit");
    stackingContainerLayout->addWidget(stackIdEdit, 2, 1, editAlignment);
    stackingNameLabel = PanelForm::rowLabel(stackingContainer, "stackingNameLabel");
    stackingContainerLayout->addWidget(stackingNameLabel, 3, 0);
    stackingNameEdit = control<QLineEdit>(stackingContainer, "stackingNameEdit");
    stackingContainerLayout->addWidget(stackingNameEdit, 3, 1);
    stackingMemberLabel = PanelForm::rowLabel(stackingContainer, "stackingMemberLabel");
    stackingMemberLabel->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignTop);
    stackingContainerLayout->addWidget(stackingMemberLabel, 4, 0);
    stackingMemberScrollArea = control<QScrollArea>(stackingContainer, "stackingMemberScrollArea");
    // Needs no parent, as QScrollArea::setWidget() takes ownership of the label.
    stackingMemberWidget = PanelForm::valueLabel(nullptr, "stackingMemberWidget");
    stackingMemberScrollArea->setWidget(stackingMemberWidget);
    stackingContainerLayout->addWidget(stackingMemberScrollArea, 4, 1);
    errorWidget = PanelForm::valueLabel(stackingContainer, "errorWidget");
    stackingContainerLayout->addWidget(errorWidget, 5, 1);
    liveControlPropertiesLayout->addWidget(stackingContainer);

    // Buttons.
    buttonsSeparator = PanelForm::sunkenLine(form, "buttonsSeparator");
    liveControlPropertiesLayout->addWidget(buttonsSeparator);
    buttonsContainer = container(form, "buttonsContainer");
    buttonsContainerLayout = containerGrid(buttonsContainer, "buttonsContainerLayout", false);
    buttonsLabel = plainLabel(buttonsContainer, "buttonsLabel");
    buttonsContainerLayout->addWidget(buttonsLabel, 0, 0, 1, 2);
    enableButtonsLabel = PanelForm::rowLabel(buttonsContainer, "enableButtonsLabel");
    buttonsContainerLayout->addWidget(enableButtonsLabel, 1, 0);
    enableButtonsEdit = control<QCheckBox>(buttonsContainer, "enableButtonsEdit");
    buttonsContainerLayout->addWidget(enableButtonsEdit, 1, 1, editAlignment);
    freezeButtonBehaviourLabel = PanelForm::rowLabel(buttonsContainer, "freezeButtonBehaviourLabel");
    buttonsContainerLayout->addWidget(freezeButtonBehaviourLabel, 2, 0);
    freezeButtonBehaviourEdit = control<QComboBox>(buttonsContainer, "freezeButtonBehaviourEdit");
    buttonsContainerLayout->addWidget(freezeButtonBehaviourEdit, 2, 1, editAlignment);
    frameSelectLabel = PanelForm::rowLabel(buttonsContainer, "frameSelectLabel");
    frameSelectLabel->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignTop);
    buttonsContainerLayout->addWidget(frameSelectLabel, 3, 0);
    frameButton = control<FramePickerButton>(buttonsContainer, "frameButton");
    buttonsContainerLayout->addWidget(frameButton, 3, 1, Qt::AlignLeft);
    liveControlPropertiesLayout->addWidget(buttonsContainer);

    liveControlPropertiesLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Comes last because it sets text on labels from all four sections, which must exist by then.
    retranslateUi(form);
}

void Ui::LiveControlPropertiesWidget::retranslateUi(QWidget *form)
{
    form->setWindowTitle(liveText("Form"));
    ipLabel->setText(liveText("IP"));
    ipEnableLabel->setText(liveText("Enable"));
    telnetLabel->setText(liveText("Raw TCP"));
    label->setText(liveText("Port"));
    webLabel->setText(liveText("HTTP"));
    label_2->setText(liveText("Port"));
    // The servers' ports are the unit's own; the profile's port fields are shown, never used.
    telnetPortDisplay->setToolTip(
        liveText("The raw TCP (telnet) server always listens on port 23; the port shown is the profile's, "
                 "for display only."));
    webPortDisplay->setToolTip(
        liveText("The HTTP server always listens on port 80; the port shown is the profile's, for display only."));
    liveLabel->setText(liveText("Live"));
    liveEnableLabel->setText(liveText("Enable"));
    protocolLabel->setText(liveText("Protocol"));
    profileLabel->setText(liveText("Control Profile"));
    importButton->setText(liveText("Import..."));
    startAddressLabel->setText(liveText("Start Address"));
    stackingLabel->setText(liveText("Stacking"));
    modeLabel->setText(liveText("Mode"));
    stackIdLabel->setText(liveText("Stack ID"));
    stackingNameLabel->setText(liveText("Stack Name"));
    stackingMemberLabel->setText(liveText("Members"));
    buttonsLabel->setText(liveText("Buttons"));
    enableButtonsLabel->setText(liveText("Enable Buttons"));
    freezeButtonBehaviourLabel->setText(liveText("Freeze Button Behaviour"));
    frameSelectLabel->setText(liveText("Frame"));
}

// The configuration may be null; the panel is then built without a property model, profile table
// contents or frame store, and each use of the configuration below is guarded. The steps build on
// each other: the form first, then the table and the mode segments, then the model, then the
// connections, and the alignment and tab order at the end.
LiveControlPropertiesWidget::LiveControlPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                                         QWidget *parent)
    : PropertiesWidgetContainer(parent)
{
    setContentWidget(new UiPayload<Ui::LiveControlPropertiesWidget>(this));
    setCloseVisible(false);

    for (QLabel *heading : {ipLabel, liveLabel, stackingLabel, buttonsLabel})
        heading->setProperty("label_style", 1);
    for (QLabel *display :
         {telnetAddressDisplay, telnetPortDisplay, webAddressDisplay, webPortDisplay, stackingMemberWidget})
        display->setProperty("label_style", 2);
    errorWidget->setProperty("label_style", 4);

    // The box shows the library's own rows, so a row has the same number in both;
    // updatePropertyValue() relies on this when it selects a profile by the row that indexOf()
    // gives.
    if (LiveControlLibrary *library = LiveControlLibrary::instance())
        profileEdit->setModel(library);

    startAddressEdit->setRange(1, ChannelsPerUniverse);
    stackIdEdit->setRange(0, 255);
    stackingNameEdit->setMaxLength(30);
    // Typed numbers go on Enter or focus loss: every keystroke would be a command, an undo step
    // and a new input configuration (typing 123 passes 1 and 12).
    universeEdit->setKeyboardTracking(false);
    startAddressEdit->setKeyboardTracking(false);

    stackingMemberScrollArea->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    stackingMemberScrollArea->setWidgetResizable(true);
    stackingMemberScrollArea->setBackgroundRole(QPalette::Base);
    stackingMemberScrollArea->setFrameShape(QFrame::NoFrame);
    stackingMemberWidget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stackingMemberWidget->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The texts follow the number: 1 reads Frame and 0 reads Freeze. updatePropertyValue() uses
    // the same number 1 to decide whether the frame picker is shown, so the two must agree.
    enumCombos.push_back(new EnumCombo<FreezeBehaviour>(
        freezeButtonBehaviourEdit, {FreezeBehaviour(0), FreezeBehaviour(1)}, [](FreezeBehaviour behaviour) {
            return uint(behaviour) == 1 ? QCoreApplication::translate("FreezeButtonBehaviour", "Frame")
                                        : QCoreApplication::translate("FreezeButtonBehaviour", "Freeze");
        }));

    m_profileTable = new QTreeView;
    m_profileTable->setObjectName(QStringLiteral("profileTable"));
    QPalette tablePalette = m_profileTable->palette();
    tablePalette.setBrush(QPalette::All, QPalette::Base, QColor(Qt::transparent));
    tablePalette.setBrush(QPalette::All, QPalette::Text, QColor(Qt::white));
    m_profileTable->setPalette(tablePalette);
    if (configuration) {
        m_profileTable->setModel(dynamic_cast<QAbstractItemModel *>(configuration->liveControlProfileList()));
        // The delegate is parented to the panel because a view does not take ownership of its
        // delegate.
        m_profileTable->setItemDelegate(
            new LiveControlDelegate(dynamic_cast<QAbstractItemModel *>(configuration->videoInputList()), this));
    }
    m_profileTable->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                                    QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);

    // Segment data compare by value (findData), once per process.
    static const bool comparatorsRegistered = QMetaType::registerComparators<StackingMode>();
    // The flag exists only to run the registration a single time; Qt refuses a second one for the
    // same type with a warning.
    Q_UNUSED(comparatorsRegistered)
    for (StackingMode mode : {StackingMode::Disabled, StackingMode::Leader, StackingMode::Member})
        modeEdit->addItem(QString(), QVariant::fromValue(mode));

    // On the PC platform the mode and the stack ID are shown but cannot be edited.
    // updatePropertyFlags() has no case for Mode or StackId, so nothing there enables the two
    // controls again.
    if (configuration && configuration->definition() &&
        configuration->definition()->platformType() == PlatformType::PC) {
        modeEdit->setEnabled(false);
        stackIdEdit->setEnabled(false);
    }

    splitter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    splitter->setOrientation(Qt::Vertical);
    splitter->addWidget(m_profileTable);
    // Only the height of the profile table is stored; the end of the constructor applies it when a
    // panel is built again.
    connect(splitter, &VortanSplitter::splitterMoved, this, [this](QWidget *widget, int height) {
        if (widget == m_profileTable)
            VersionedSettings::instance()->setValue(profileSplitterKey, height);
    });

    AbstractPropertyModel *bound = configuration ? configuration->propertyModel(PropertyIds::LiveControl) : nullptr;
    setModel(bound);
    if (bound)
        importButton->setDefaultAction(bound->action(0));
    if (configuration)
        frameButton->setFrameStoreModel(configuration->frameStoreModel());

    // Connected after the model is bound, so values that binding puts into the controls are not
    // sent back as edits.
    connectControls();

    liveControlPropertiesLayout->activate();
    protocolContainerLayout->activate();
    // Seven separate grids do not share column widths, so their label columns, column 0 in each,
    // are aligned together here.
    alignGridLabelColumn({ipControlContainer, transportsContainer, liveControlContainer, universeContainer,
                          profileContainer, stackingContainer, buttonsContainer},
                         0);
    stackingContainerLayout->setColumnStretch(0, 0);
    stackingContainerLayout->setColumnStretch(1, 1);

    // A stored height wins over the default of 200. Being fixed, it is not changed by the layout
    // when the panel grows.
    m_profileTable->setFixedHeight(
        VersionedSettings::instance()->value(profileSplitterKey, defaultProfileTableHeight).toInt());

    // Tab order from top to bottom. The table must already be in the splitter, since setTabOrder()
    // works only on widgets of the same window.
    QWidget *const chain[] = {ipEnableEdit,
                              liveEnableEdit,
                              protocolEdit,
                              universeEdit,
                              profileEdit,
                              importButton,
                              startAddressEdit,
                              m_profileTable,
                              modeEdit,
                              stackIdEdit,
                              stackingNameEdit,
                              enableButtonsEdit,
                              freezeButtonBehaviourEdit};
    // Each step links a widget to the one before it, hence the start at 1: the first call links
    // ipEnableEdit to liveEnableEdit, and 13 widgets take 12 calls.
    for (size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    retranslate();
}

LiveControlPropertiesWidget::~LiveControlPropertiesWidget()
{
    // The child widgets are deleted in ~QWidget(), after this class's own members are gone, so
    // their connections to it have to end before that.
    disconnectChildren();
}

void LiveControlPropertiesWidget::send(int property, const QVariant &value)
{
    // The model skips equal values and refuses out-of-range ones; the controls stay as they are.
    setModelValue(property, value);
}

// The signals differ in when they fire. activated comes from the user alone, whereas toggled,
// valueChanged and currentIndexChanged also fire when code changes the control, which is why
// updatePropertyValue() blocks signals. editingFinished comes on Enter or focus loss, so a
// half-typed stack name or ID is not sent.
void LiveControlPropertiesWidget::connectControls()
{
    connect(ipEnableEdit, &QCheckBox::toggled, this, [this](bool on) { send(IpEnabled, on); });
    connect(liveEnableEdit, &QCheckBox::toggled, this, [this](bool on) { send(LiveEnabled, on); });
    // The item's data is sent, not its index: the list holds only the available protocols, so with
    // DMX missing Art-Net is at index 1 but still sends 2.
    connect(protocolEdit, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { send(Protocol, protocolEdit->itemData(index, Qt::UserRole).toUInt()); });
    connect(universeEdit, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int universe) { send(Universe, uint(universe)); });
    connect(profileEdit, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // Row 0 clears the profile. Its name is the translated "None", which a template of that
        // name would match.
        const QString name =
            index <= 0 ? QString() : profileEdit->itemData(index, LiveControlLibrary::NameRole).toString();
        send(Profile, name);
    });
    // The box counts from 1 and the model from 0, so a box value of 1 is sent as 0;
    // updatePropertyValue() adds the 1 again.
    connect(startAddressEdit, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int address) { send(StartAddress, uint(address - 1)); });
    connect(modeEdit, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { send(Mode, modeEdit->itemData(index)); });
    connect(stackIdEdit, &QSpinBox::editingFinished, this, [this] { send(StackId, stackIdEdit->value()); });
    connect(stackingNameEdit, &QLineEdit::editingFinished, this, [this] { send(StackName, stackingNameEdit->text()); });
    connect(enableButtonsEdit, &QCheckBox::toggled, this, [this](bool on) { send(ButtonsEnabled, on); });
    connect(freezeButtonBehaviourEdit, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        // The index is -1 while no behaviour is selected, and then there is no entry whose data
        // could be sent.
        if (index >= 0)
            send(FreezeBehaviourId, freezeButtonBehaviourEdit->itemData(index, Qt::UserRole));
    });
    // The property holds an optional frame, so the picked frame is wrapped; the FreezeFrame case
    // reads the same type back and takes an empty one as no frame.
    connect(frameButton, &FramePickerButton::frameSelected, this,
            [this](FrameId frame) { send(FreezeFrame, QVariant::fromValue(std::optional<FrameId>(frame))); });
}

// Fits the start address box to the number of channels the profile uses. A value that is no number
// counts as 0 channels, which leaves the full range.
void LiveControlPropertiesWidget::showChannelCount(const QVariant &value)
{
    const uint channels = value.toUInt();
    // Narrowing the range can move the box to a lower value, which would otherwise be sent to the
    // model as if the user had typed it.
    const QSignalBlocker blocker(startAddressEdit);
    if (channels > uint(ChannelsPerUniverse)) {
        // No start address fits; the box keeps its range and is disabled with the reason.
        startAddressEdit->setToolTip(liveText("The control profile uses %1 channels, more than the %2 of a universe.")
                                         .arg(channels)
                                         .arg(ChannelsPerUniverse));
    } else {
        startAddressEdit->setToolTip(QString());
        // A profile of n channels at start s fills s to s + n - 1.
        const int highest = channels == 0 ? ChannelsPerUniverse : ChannelsPerUniverse + 1 - int(channels);
        startAddressEdit->setRange(1, highest);
    }
    // Whether the box is enabled depends on the channel count as well as on the flags, so a
    // changed count has to run the StartAddress flags again.
    refreshPropertyFlags(StartAddress);
}

// Explains the reachable universes in the tool tip of the box. For protocol 2 a number beyond the
// limit gets a message of its own; for protocols other than 2 and 3 the message stays empty, which
// removes the tool tip.
void LiveControlPropertiesWidget::showUniverseRange(uint protocol, uint universe)
{
    QString message;
    if (protocol == 2) {
        message = universe > uint(MaximumArtNetUniverse)
            ? liveText("Universe %1 cannot be reached over Art-Net, whose Port-Address has 15 bits: choose "
                       "a universe from 0 to %2.")
                  .arg(universe)
                  .arg(MaximumArtNetUniverse)
            : liveText("Art-Net reaches universes 0 to %1 (a 15-bit Port-Address).").arg(MaximumArtNetUniverse);
    } else if (protocol == 3) {
        message = liveText("sACN reaches universes 1 to %1.").arg(MaximumSacnUniverse);
    }
    universeEdit->setToolTip(message);
}

// Gives the member list the height of its text up to about four lines, beyond which it scrolls.
// With a line spacing of 16 and a smaller minimum hint, a text 32 pixels high gets 32, while one
// of 160 gets 64. Has to run after each change of the text, since the height is fixed.
void LiveControlPropertiesWidget::fitMemberList()
{
    const int fourLines = 4 * QFontMetrics(stackingMemberWidget->font()).lineSpacing();
    const int least = stackingMemberScrollArea->minimumSizeHint().height();
    stackingMemberScrollArea->setFixedHeight(
        std::min(std::max(fourLines, least), stackingMemberWidget->sizeHint().height()));
}

// Puts one value from the model into its control. The blockers keep the control's signal from
// sending the value straight back through the connections of connectControls(). A value that is no
// number gives 0 in number, and a property without a case, such as ProfileTable, is ignored.
void LiveControlPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    const uint number = value.toUInt();
    switch (property) {
    case AvailableProtocols: {
        const QSignalBlocker blocker(protocolEdit);
        // The list is rebuilt from a bit mask in which bit n stands for protocol n, with None
        // offered for any mask. A mask of 0x0A gives None, DMX and sACN. Rebuilding loses the
        // selection, so the Protocol value has to be shown again afterwards.
        protocolEdit->clear();
        protocolEdit->addItem(liveText("None"), 0);
        if (number & 0x2)
            protocolEdit->addItem(liveText("DMX"), 1);
        if (number & 0x4)
            protocolEdit->addItem(liveText("Art-Net"), 2);
        if (number & 0x8)
            protocolEdit->addItem(liveText("sACN"), 3);
        break;
    }
    case Protocol: {
        universeLabel->setText(number == 2 || number == 3 ? liveText("Universe") : liveText("Channel"));
        {
            const QSignalBlocker blocker(protocolEdit);
            // findData() gives -1 for a protocol that is not offered, and the box then shows no
            // entry.
            protocolEdit->setCurrentIndex(protocolEdit->findData(int(number)));
        }
        {
            // A new range may clamp the universe in the box. With signals blocked the clamped
            // number is display only and the model keeps its own. Protocols 0 and 1 leave the
            // range as it was.
            const QSignalBlocker blocker(universeEdit);
            if (number == 2)
                universeEdit->setRange(0, MaximumArtNetUniverse);
            else if (number == 3)
                universeEdit->setRange(1, MaximumSacnUniverse);
        }
        protocolContainer->setVisible(number != 0);
        showUniverseRange(number, uint(universeEdit->value()));
        break;
    }
    case Universe: {
        const QSignalBlocker blocker(universeEdit);
        universeEdit->setValue(int(number));
        // The model's number is passed, not the box's: the box clamps to its range, while the
        // message must name the universe that cannot be reached.
        showUniverseRange(protocolEdit->currentData().toUInt(), number);
        break;
    }
    case Profile: {
        const QSignalBlocker blocker(profileEdit);
        LiveControlLibrary *library = LiveControlLibrary::instance();
        // An invalid value, a missing library or a name without a valid index leads to -1, so the
        // box shows no profile rather than the one before.
        const QModelIndex row = value.isValid() && library ? library->indexOf(value.toString()) : QModelIndex();
        profileEdit->setCurrentIndex(row.isValid() ? row.row() : -1);
        break;
    }
    case ChannelCount:
        showChannelCount(value);
        break;
    case StartAddress: {
        const QSignalBlocker blocker(startAddressEdit);
        // A start of 0 in the model is shown as 1. One beyond the current range is shown clamped,
        // without changing the model.
        startAddressEdit->setValue(int(number) + 1);
        break;
    }
    case LiveEnabled: {
        const QSignalBlocker blocker(liveEnableEdit);
        liveEnableEdit->setChecked(value.toBool());
        break;
    }
    case IpEnabled: {
        const QSignalBlocker blocker(ipEnableEdit);
        ipEnableEdit->setChecked(value.toBool());
        break;
    }
    case TelnetAddress:
        telnetAddressDisplay->setText(value.toString());
        break;
    case TelnetPort:
        telnetPortDisplay->setText(value.toString());
        break;
    case WebAddress:
        webAddressDisplay->setText(value.toString());
        break;
    case WebPort:
        webPortDisplay->setText(value.toString());
        break;
    case Mode: {
        const QSignalBlocker blocker(modeEdit);
        // The lookup compares StackingMode variants, so it relies on the comparators registered in
        // the constructor.
        modeEdit->setCurrentIndex(modeEdit->findData(value));
        break;
    }
    case StackId: {
        const QSignalBlocker blocker(stackIdEdit);
        stackIdEdit->setValue(int(number));
        break;
    }
    case StackName: {
        const QSignalBlocker blocker(stackingNameEdit);
        stackingNameEdit->setText(value.toString());
        break;
    }
    case Members:
        stackingMemberWidget->setText(value.toString());
        fitMemberList();
        break;
    case Errors: {
        bool ok = false;
        const quint32 bits = value.toUInt(&ok);
        QStringList messages;
        // Walks the table rather than the value, so bits without a text are passed over. A value
        // of 5 contains 1 and 4 and gives two lines, the malformed packet and the incompatible
        // platform; 0 clears the label.
        for (const StackingErrorText &error : stackingErrorTexts) {
            if (ok && (bits & error.bit))
                messages << liveText(error.text);
        }
        errorWidget->setText(messages.join(QLatin1Char('\n')));
        break;
    }
    case ButtonsEnabled: {
        setCheckBoxValue(enableButtonsEdit, value);
        // The picker keeps reporting picks while the buttons are enabled: a pick is the frame the
        // Freeze button is to show, so blocking it then would throw the choice away.
        const QSignalBlocker blocker(frameButton);
        frameButton->setPickerFlag(value.toBool());
        break;
    }
    case FreezeBehaviourId: {
        const qint64 behaviour = value.isValid() ? freezeBehaviourOf(value) : -1;
        {
            const QSignalBlocker blocker(freezeButtonBehaviourEdit);
            int index = -1;
            // Both sides are compared by number through freezeBehaviourOf(), so it does not matter
            // whether the model or the entry holds the enum or a plain number. The test for
            // behaviour >= 0 keeps -1, no usable behaviour, from matching an entry that gives -1
            // too.
            for (int i = 0; behaviour >= 0 && i < freezeButtonBehaviourEdit->count(); ++i) {
                if (freezeBehaviourOf(freezeButtonBehaviourEdit->itemData(i, Qt::UserRole)) == behaviour)
                    index = i;
            }
            freezeButtonBehaviourEdit->setCurrentIndex(index);
        }
        // An invalid value gives -1 and so hides the picker and its label, just as behaviour 0
        // does.
        const bool frame = behaviour == 1;
        frameSelectLabel->setVisible(frame);
        frameButton->setVisible(frame);
        break;
    }
    case FreezeFrame: {
        std::optional<FrameId> frame;
        // A value that cannot be converted leaves the optional empty, and the button is told that
        // there is no frame.
        if (value.canConvert<std::optional<FrameId>>())
            frame = value.value<std::optional<FrameId>>();
        const QSignalBlocker blocker(frameButton);
        frameButton->setFrame(frame);
        break;
    }
    default:
        break;
    }
}

// Applies the model's flags to the controls of one property. Visibility is set on the container
// where there is one, so that the label goes with its control; where label and control lie
// directly in the section's grid, both are switched.
void LiveControlPropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    switch (property) {
    case Protocol:
        protocolEdit->setEnabled(enabled);
        break;
    case Universe:
        universeEdit->setEnabled(enabled);
        universeContainer->setVisible(visible);
        break;
    case Profile:
        profileEdit->setEnabled(enabled);
        importButton->setEnabled(enabled);
        profileContainer->setVisible(visible);
        break;
    case StartAddress:
        // The flag alone is not enough: a profile with more channels than a universe has no valid
        // start, so the box stays disabled whatever the flag says. The count is read from the
        // model because the box does not hold it.
        startAddressEdit->setEnabled(enabled && modelValue(ChannelCount).toUInt() <= uint(ChannelsPerUniverse));
        break;
    case ProfileTable:
        m_profileTable->setEnabled(enabled);
        m_profileTable->setVisible(visible);
        break;
    case LiveEnabled:
        liveEnableEdit->setEnabled(enabled);
        break;
    case StackName:
        stackingNameLabel->setVisible(visible);
        stackingNameEdit->setVisible(visible);
        // Read-only rather than disabled, so the name can still be selected and copied.
        stackingNameEdit->setReadOnly((uint(flags) & readOnlyBit) != 0);
        break;
    case Members:
        stackingMemberLabel->setVisible(visible);
        stackingMemberScrollArea->setVisible(visible);
        break;
    case Errors:
        errorWidget->setVisible(visible);
        break;
    case ButtonsEnabled:
        // The separator is not part of the container and has to be hidden along with it.
        buttonsSeparator->setVisible(visible);
        buttonsContainer->setVisible(visible);
        break;
    default:
        break;
    }
}

void LiveControlPropertiesWidget::refreshProperties()
{
    if (!model())
        return;
    // The order matters. AvailableProtocols refills the box in which Protocol is then selected,
    // Protocol sets the range that Universe must fit into, and ChannelCount sets the range for
    // StartAddress. The other way round, a valid universe or address could be clamped to the old
    // range and shown wrongly.
    for (int property : {AvailableProtocols,
                         Protocol,
                         Universe,
                         Profile,
                         ChannelCount,
                         StartAddress,
                         IpEnabled,
                         TelnetAddress,
                         TelnetPort,
                         WebAddress,
                         WebPort,
                         LiveEnabled,
                         Mode,
                         StackId,
                         Members,
                         Errors,
                         ButtonsEnabled,
                         FreezeBehaviourId,
                         FreezeFrame,
                         StackName})
        refreshPropertyValue(property);
    // Shorter than the list above because updatePropertyFlags() has no case for the other
    // properties named there.
    for (int property :
         {Protocol, Universe, Profile, StartAddress, LiveEnabled, Members, Errors, ButtonsEnabled, StackName})
        refreshPropertyFlags(property);
}

void LiveControlPropertiesWidget::retranslate()
{
    PropertiesWidgetContainer::retranslate();
    // The segments were added without text and get their names here. Modes 0 to 2 are looked up by
    // value, so the names do not depend on the order of the segments; a mode without a segment is
    // skipped.
    for (int mode = 0; mode <= 2; ++mode) {
        const int segment = modeEdit->findData(QVariant::fromValue(StackingMode(mode)));
        if (segment >= 0)
            modeEdit->setItemText(segment, stackingModeName(mode));
    }
}
