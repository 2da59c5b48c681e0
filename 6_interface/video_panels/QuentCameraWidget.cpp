/*
 * Builds the form of the camera shutter editor, fills its controls with choices and ranges, and
 * carries values between them and the property model. An edit leaves through a signal handler that
 * calls editModelValue; a value arrives in updatePropertyValue, which sets the editor concerned
 * with its signals blocked, so the handler does not run. The mode value also decides, through
 * showMode, which groups of the form are visible. Combo entries and segments are found by their
 * data, not by position or text, so they have to be added before a value is shown or a language
 * applied.
 */
#include "video_panels/QuentCameraWidget.h"

#include "video_panels/QuentEditorSupport.h"

#include "vortan_widgets/DoubleSpinBoxWithDefaults.h"
#include "vortan_widgets/DoubleSpinBoxWithFineControl.h"
#include "vortan_widgets/SegmentedControl.h"
#include "vortan_widgets/input/IPAddressEdit.h"
#include "widgets/style/ZentavoStyle.h"
#include "zentavo_objects/FrameRate.h"

#include <QSignalBlocker>
#include <QToolButton>

namespace {

// Right alignment keeps a label's text next to its editor even after setLabelColumnWidth has
// widened the column.
constexpr Qt::Alignment QuentCameraLabelAlignment = Qt::AlignRight | Qt::AlignVCenter;

// The label is left without text; retranslateUi supplies it, so that a language change goes
// through the same path as the first display.
QLabel *quentCameraLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(QuentCameraLabelAlignment);
    return label;
}

// A group of the form: a child widget with a grid of its own, no margins, column 1 stretching.
QGridLayout *quentCameraGroup(QWidget *form, QWidget *&group, const char *name)
{
    // The group goes back through the reference and its grid as the result. Callers run this first
    // and then use the group as the parent of the widgets they put in the grid.
    group = new QWidget(form);
    group->setObjectName(QLatin1String(name));
    auto *grid = new QGridLayout(group);
    // With no margins here or on the form, and the group spanning both form columns, column 0 of
    // each group starts at the same left edge. One common minimum width is then enough to line up
    // the labels.
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    return grid;
}

// A row of editors in column 1, ended by a spacer.
QHBoxLayout *quentCameraRow(std::initializer_list<QWidget *> widgets)
{
    // The row is created without a parent; the addLayout call of the caller takes ownership of it.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets)
        row->addWidget(widget);
    // The expanding spacer takes the spare width, so the editors stay at the left instead of being
    // stretched apart.
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}

DoubleSpinBoxWithDefaults *quentCameraPresetEditor(QWidget *parent, const char *name, const char *spinBox,
                                                   const char *dropDown)
{
    auto *editor = new DoubleSpinBoxWithDefaults(parent);
    editor->setObjectName(QLatin1String(name));
    editor->spinBox()->setObjectName(QLatin1String(spinBox));
    // The drop-down button is looked up as a child of the editor; if there is none, only the
    // editor and its spin box are named.
    if (auto *button = editor->findChild<QToolButton *>())
        button->setObjectName(QLatin1String(dropDown));
    return editor;
}

void quentCameraConfigure(QDoubleSpinBox *box, double minimum, double maximum, double step, int decimals)
{
    // setRange moves a value that lies outside the new limits and would signal it: a box at 0
    // given the range 10 to 250 jumps to 10. Blocking keeps such a jump from passing for an edit.
    const QSignalBlocker blocker(box);
    // The limits are rounded to the decimals in force at this moment, and the final decimals are
    // set only afterwards. The callers pass whole numbers, which this does not change; a
    // fractional limit would need setDecimals to come first.
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setDecimals(decimals);
    // One edit when typing ends or a step is taken, never one per keystroke.
    box->setKeyboardTracking(false);
}

// The presets take the actual rate of each standard frame rate, in the order of that table.
std::vector<double> quentCameraFrameRatePresets()
{
    std::vector<double> rates;
    for (const FrameRate &rate : standardFrameRates)
        rates.push_back(rate.actualRate());
    return rates;
}

// The box clamps and rounds what it is given, so a speed of 300 appears as 250 in a box that ends
// at 250. As no signal is sent, the clamped number is not written back to the model.
void quentCameraShowDouble(QDoubleSpinBox *box, double value)
{
    const QSignalBlocker blocker(box);
    box->setValue(value);
}

} // namespace

// Row 0 holds the mode; rows 1 to 5 hold one group each, spanning both columns. A mode can
// therefore show or hide a whole group with a single call on its container.
void Ui::QuentCameraWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("QuentCameraWidget"));
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setColumnStretch(1, 1);

    modeLabel = quentCameraLabel(form, "modeLabel");
    modeEdit = new QComboBox(form);
    modeEdit->setObjectName(QStringLiteral("modeEdit"));
    gridLayout->addWidget(modeLabel, 0, 0);
    // The left alignment keeps the editor at its natural width; without it the editor would fill
    // the stretching column.
    gridLayout->addWidget(modeEdit, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);

    prioritiseLayout = quentCameraGroup(form, prioritiseRefreshRateContainer, "prioritiseRefreshRateContainer");
    prioritiseRefreshRateLabel = quentCameraLabel(prioritiseRefreshRateContainer, "prioritiseRefreshRateLabel");
    prioritiseRefreshRate = new QCheckBox(prioritiseRefreshRateContainer);
    prioritiseRefreshRate->setObjectName(QStringLiteral("prioritiseRefreshRate"));
    prioritiseLayout->addWidget(prioritiseRefreshRateLabel, 0, 0);
    prioritiseLayout->addWidget(prioritiseRefreshRate, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    gridLayout->addWidget(prioritiseRefreshRateContainer, 1, 0, 1, 2);

    speedLayout = quentCameraGroup(form, speedContainer, "speedContainer");
    speedLabel = quentCameraLabel(speedContainer, "speedLabel");
    speedEdit = quentCameraPresetEditor(speedContainer, "speedEdit", "speedSpinBox", "speedDropDown");
    equalsLabel = new QLabel(speedContainer);
    equalsLabel->setObjectName(QStringLiteral("equalsLabel"));
    timeEdit = new DoubleSpinBoxWithFineControl(speedContainer);
    timeEdit->setObjectName(QStringLiteral("timeEdit"));
    speedLayout->addWidget(speedLabel, 0, 0);
    // The order of the list is the order on screen, so the row reads as an equation, for example 1
    // / 50 = 20ms.
    speedLayout->addLayout(quentCameraRow({speedEdit, equalsLabel, timeEdit}), 0, 1);
    gridLayout->addWidget(speedContainer, 2, 0, 1, 2);

    angleLayout = quentCameraGroup(form, angleContainer, "angleContainer");
    angleLabel = quentCameraLabel(angleContainer, "angleLabel");
    angleEdit = quentCameraPresetEditor(angleContainer, "angleEdit", "angleSpinBox", "angleDropDown");
    angleFrameRateLabel = quentCameraLabel(angleContainer, "angleFrameRateLabel");
    frameRateModeEdit = new SegmentedControl(angleContainer);
    frameRateModeEdit->setObjectName(QStringLiteral("frameRateModeEdit"));
    angleFrameRateEdit = quentCameraPresetEditor(angleContainer, "angleFrameRateEdit", "angleFrameRateSpinBox",
                                                 "angleFrameRateDropDown");
    angleLayout->addWidget(angleLabel, 0, 0);
    angleLayout->addWidget(angleEdit, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    angleLayout->addWidget(angleFrameRateLabel, 1, 0);
    angleLayout->addLayout(quentCameraRow({frameRateModeEdit, angleFrameRateEdit}), 1, 1);
    gridLayout->addWidget(angleContainer, 3, 0, 1, 2);

    cameraControlLayout = quentCameraGroup(form, cameraControlContainer, "cameraControlContainer");
    cameraAddressLabel = quentCameraLabel(cameraControlContainer, "cameraAddressLabel");
    cameraAddressEdit = new IPAddressEdit(cameraControlContainer);
    cameraAddressEdit->setObjectName(QStringLiteral("cameraAddressEdit"));
    cameraPasswordLabel = quentCameraLabel(cameraControlContainer, "cameraPasswordLabel");
    cameraPasswordEdit = new QLineEdit(cameraControlContainer);
    cameraPasswordEdit->setObjectName(QStringLiteral("cameraPasswordEdit"));
    cameraPasswordEdit->setEchoMode(QLineEdit::Password);
    connectionLabel = quentCameraLabel(cameraControlContainer, "connectionLabel");
    // Made without the label helper, since this is a value in the editor column and keeps the
    // default left alignment.
    connectionDisplay = new QLabel(cameraControlContainer);
    connectionDisplay->setObjectName(QStringLiteral("connectionDisplay"));
    shutterLabel = quentCameraLabel(cameraControlContainer, "shutterLabel");
    shutterDisplay = new QLabel(cameraControlContainer);
    shutterDisplay->setObjectName(QStringLiteral("shutterDisplay"));
    // The position in this table is the grid row, so an added pair needs no row number of its own.
    const std::pair<QLabel *, QWidget *> cameraRows[] = {
        {cameraAddressLabel, cameraAddressEdit},
        {cameraPasswordLabel, cameraPasswordEdit},
        {connectionLabel, connectionDisplay},
        {shutterLabel, shutterDisplay},
    };
    int row = 0;
    for (const auto &[label, editor] : cameraRows) {
        cameraControlLayout->addWidget(label, row, 0);
        cameraControlLayout->addWidget(editor, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
    }
    gridLayout->addWidget(cameraControlContainer, 4, 0, 1, 2);

    miscLayout = quentCameraGroup(form, miscContainer, "miscContainer");
    miscLayout->setObjectName(QStringLiteral("miscLayout"));
    sensorTypeLabel = quentCameraLabel(miscContainer, "sensorTypeLabel");
    sensorTypeEdit = new SegmentedControl(miscContainer);
    sensorTypeEdit->setObjectName(QStringLiteral("sensorTypeEdit"));
    sensorReadoutTimeLabel = quentCameraLabel(miscContainer, "sensorReadoutTimeLabel");
    sensorReadoutTimeEdit = new DoubleSpinBoxWithFineControl(miscContainer);
    sensorReadoutTimeEdit->setObjectName(QStringLiteral("sensorReadoutTimeEdit"));
    sensorReadoutWarning = new QLabel(miscContainer);
    sensorReadoutWarning->setObjectName(QStringLiteral("sensorReadoutWarning"));
    miscLayout->addWidget(sensorTypeLabel, 0, 0);
    miscLayout->addWidget(sensorTypeEdit, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    miscLayout->addWidget(sensorReadoutTimeLabel, 1, 0);
    miscLayout->addLayout(quentCameraRow({sensorReadoutTimeEdit, sensorReadoutWarning}), 1, 1);
    gridLayout->addWidget(miscContainer, 5, 0, 1, 2);

    retranslateUi(form);
}

// Covers the fixed labels only. The names of the combo entries and segments are set in
// retranslate.
void Ui::QuentCameraWidget::retranslateUi(QWidget *)
{
    const auto text = [](const char *source) { return QCoreApplication::translate("QuentCameraWidget", source); };
    modeLabel->setText(text("Shutter Mode"));
    prioritiseRefreshRateLabel->setText(text("Prioritise Refresh Rate"));
    prioritiseRefreshRateLabel->setToolTip(text("Prioritise panel refresh rate over bit depth when possible"));
    speedLabel->setText(text("Shutter Speed"));
    equalsLabel->setText(QStringLiteral("="));
    angleLabel->setText(text("Shutter Angle"));
    angleFrameRateLabel->setText(text("Camera Frame Rate"));
    cameraAddressLabel->setText(text("Camera IP"));
    cameraPasswordLabel->setText(text("Password"));
    connectionLabel->setText(text("Connection"));
    shutterLabel->setText(text("Shutter"));
    sensorTypeLabel->setText(text("Sensor Type"));
    sensorReadoutTimeLabel->setText(text("Sensor Readout Time"));
}

// The form's widgets are used from the first statement, so the base class has to have built the
// form by then.
QuentCameraWidget::QuentCameraWidget(QWidget *parent) : TranslatableWidget(parent)
{
    connectionDisplay->setProperty("label_style", 2);
    shutterDisplay->setProperty("label_style", 2);
    sensorReadoutWarning->setProperty("label_style", 4);
    // Entries are added before the signals are connected: the first entry put into an empty combo
    // box becomes current and signals index 0, which a connected handler would write to the model
    // as the mode None.
    initialiseEditors();
    connectEditors();
}

void QuentCameraWidget::initialiseEditors()
{
    // Entries start with empty texts and are known by their data; retranslate names them. The data
    // has the enumeration type itself, the form into which enumData turns a model value before
    // searching.
    modeEdit->addItem(QString(), QVariant::fromValue(QuentMode::None));
    modeEdit->addItem(QString(), QVariant::fromValue(QuentMode::Speed));
    modeEdit->addItem(QString(), QVariant::fromValue(QuentMode::Angle));
    // The data answers whether a custom rate is used: false follows the genlock, true enables a
    // rate of its own.
    frameRateModeEdit->addItem(QString(), false);
    frameRateModeEdit->addItem(QString(), true);
    sensorTypeEdit->addItem(QString(), QVariant::fromValue(CameraSensorType::Any));
    sensorTypeEdit->addItem(QString(), QVariant::fromValue(CameraSensorType::GlobalShutter));
    sensorTypeEdit->addItem(QString(), QVariant::fromValue(CameraSensorType::RollingShutter));

    // The box holds the denominator of the shutter time, from 1/10 to 1/250 of a second. Three
    // decimals keep presets such as 47.952 exact; with two it would read 47.95.
    quentCameraConfigure(speedEdit->spinBox(), 10, 250, 0.1, 3);
    speedEdit->spinBox()->setPrefix(QStringLiteral("1 / "));
    speedEdit->setDefaults({47.952, 48, 50, 59.94, 60, 100, 119.88, 120, 125, 250});
    // These limits mirror those of the speed box: 1000 / 250 gives 4 ms and 1000 / 10 gives 100
    // ms. A change to one range calls for the matching change to the other.
    quentCameraConfigure(timeEdit, 4, 100, 0.1, 3);
    timeEdit->setSuffix(QStringLiteral("ms"));
    quentCameraConfigure(angleEdit->spinBox(), 1, 360, 0.1, 3);
    angleEdit->spinBox()->setSuffix(QStringLiteral("°"));
    angleEdit->setDefaults({45, 90, 172.8, 180, 270, 360});
    quentCameraConfigure(angleFrameRateEdit->spinBox(), 1, 250, 1, 3);
    angleFrameRateEdit->spinBox()->setSuffix(QStringLiteral("fps"));
    angleFrameRateEdit->setDefaults(quentCameraFrameRatePresets());
    quentCameraConfigure(sensorReadoutTimeEdit, 0, 42, 0.1, 2);
    sensorReadoutTimeEdit->setSuffix(QStringLiteral("ms"));

    miscLayout->setContentsMargins(0, 0, 0, 0);
    // The groups that belong to a mode stay hidden until showMode runs with a value from the
    // model.
    speedContainer->hide();
    angleContainer->hide();
    cameraControlContainer->hide();
    miscContainer->hide();
}

void QuentCameraWidget::connectEditors()
{
    // Index -1 means that no entry is selected, and there is then no data to write.
    connect(modeEdit, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index >= 0)
            editModelValue(ModeProperty, modeEdit->itemData(index));
    });
    connect(prioritiseRefreshRate, &QCheckBox::toggled, this,
            [this](bool on) { editModelValue(PrioritiseRefreshRateProperty, on); });
    const std::pair<QDoubleSpinBox *, Property> plainBoxes[] = {
        {speedEdit->spinBox(), SpeedProperty},
        {timeEdit, TimeProperty},
        {angleEdit->spinBox(), AngleProperty},
        {angleFrameRateEdit->spinBox(), FrameRateProperty},
    };
    for (const auto &[box, property] : plainBoxes) {
        // The property is copied into the lambda under its own name because C++17 does not allow a
        // structured binding to be captured directly. The copy also outlives the local table.
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                [this, property = property](double value) { editModelValue(property, value); });
    }
    connect(frameRateModeEdit, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        const bool custom = frameRateModeEdit->itemData(index).toBool();
        // The model is written before the focus moves: the rate box is enabled by the model's flag
        // for FrameRateProperty, and a disabled box does not accept focus.
        editModelValue(UsingCustomFrameRateProperty, custom);
        if (custom)
            angleFrameRateEdit->spinBox()->setFocus();
    });
    connect(cameraAddressEdit, &QLineEdit::editingFinished, this,
            [this] { editModelValue(AddressProperty, cameraAddressEdit->address()); });
    // Editing also finishes when the field merely loses focus: only a changed password is written.
    connect(cameraPasswordEdit, &QLineEdit::editingFinished, this, [this] {
        // The comparison is with the model's present value, not a local copy. A model without a
        // password gives an empty string, so leaving the empty field writes nothing.
        const QString password = cameraPasswordEdit->text();
        if (password != modelValue(PasswordProperty).toString())
            editModelValue(PasswordProperty, password);
    });
    connect(sensorTypeEdit, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            editModelValue(SensorTypeProperty, sensorTypeEdit->itemData(index));
    });
    // The readout time is written as a duration, unlike the shutter time, which goes out as a
    // plain number. The milliseconds helper reads either form back.
    connect(sensorReadoutTimeEdit, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double value) {
        editModelValue(ReadoutTimeProperty, QVariant::fromValue(QuentSettings::MsAsDouble(value)));
    });
}

// Takes the plain number, in which 0 also stands for a value that did not convert; either way all
// five groups are hidden. Any other number shows the refresh-rate and sensor groups, plus at most
// one of the speed, angle and camera control groups.
void QuentCameraWidget::showMode(int mode)
{
    const auto m = QuentMode(mode);
    prioritiseRefreshRateContainer->setVisible(mode != 0);
    speedContainer->setVisible(m == QuentMode::Speed);
    angleContainer->setVisible(m == QuentMode::Angle);
    cameraControlContainer->setVisible(m == QuentMode::FollowCamera);
    miscContainer->setVisible(mode != 0);
}

void QuentCameraWidget::updatePropertyValue(int property, const QVariant &value)
{
    using namespace QuentEditorSupport;
    switch (property) {
    case ModeProperty:
        // A plain number is first turned into the enumeration, so that it can match the entries'
        // data. A mode without an entry, such as FollowCamera, leaves the combo box with no
        // selection, while showMode still shows its group.
        selectComboData(modeEdit, enumData<QuentMode>(value));
        showMode(enumNumberOrZero<QuentMode>(value));
        break;
    case PrioritiseRefreshRateProperty: {
        const QSignalBlocker blocker(prioritiseRefreshRate);
        prioritiseRefreshRate->setChecked(value.toBool());
        break;
    }
    // Speed and time are not calculated from each other here. Each box shows its own property, so
    // after an edit of one the other changes only when the model delivers its new value.
    case SpeedProperty:
        quentCameraShowDouble(speedEdit->spinBox(), value.toDouble());
        break;
    case TimeProperty:
        quentCameraShowDouble(timeEdit, value.toDouble());
        break;
    case AngleProperty:
        quentCameraShowDouble(angleEdit->spinBox(), value.toDouble());
        break;
    case FrameRateProperty:
        quentCameraShowDouble(angleFrameRateEdit->spinBox(), value.toDouble());
        break;
    case UsingCustomFrameRateProperty:
        // An invalid value selects no segment. Passing it straight to toBool would give false and
        // wrongly show the genlock choice.
        selectSegmentData(frameRateModeEdit, value.isValid() ? QVariant(value.toBool()) : QVariant());
        break;
    case AddressProperty: {
        const QSignalBlocker blocker(cameraAddressEdit);
        // The address travels as an unsigned number; a value that does not convert gives 0.
        cameraAddressEdit->setAddress(value.toUInt());
        break;
    }
    case PasswordProperty: {
        const QSignalBlocker blocker(cameraPasswordEdit);
        cameraPasswordEdit->setText(value.toString());
        break;
    }
    // This and the next two cases fill plain labels, which have no edit signal connected, so
    // nothing needs blocking.
    case ConnectionStateProperty:
        connectionDisplay->setText(value.toString());
        break;
    case CameraShutterProperty:
        shutterDisplay->setText(value.toString());
        break;
    case ReadoutWarningProperty:
        sensorReadoutWarning->setText(value.toString());
        break;
    case SensorTypeProperty:
        selectSegmentData(sensorTypeEdit, enumData<CameraSensorType>(value));
        break;
    case ReadoutTimeProperty:
        // A missing duration is shown as 0 ms.
        quentCameraShowDouble(sensorReadoutTimeEdit, milliseconds(value));
        break;
    default:
        break;
    }
}

// Flags govern only whether the two number boxes can be edited, the colour of the connection text
// and the visibility of the warning. The visibility of the groups follows the mode value instead.
void QuentCameraWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    switch (property) {
    case FrameRateProperty:
        angleFrameRateEdit->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
        break;
    case ConnectionStateProperty:
        // Polished first, so that the style's own pass does not undo the text style later.
        connectionDisplay->ensurePolished();
        ZentavoStyle::applyTextStyle(connectionDisplay,
                                     flags.testFlag(AbstractPropertyModel::Indicator3) ? ZentavoStyle::Error
                                                                                       : ZentavoStyle::Bright);
        break;
    case ReadoutTimeProperty:
        sensorReadoutTimeEdit->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
        break;
    case ReadoutWarningProperty:
        sensorReadoutWarning->setVisible(flags.testFlag(AbstractPropertyModel::Visible));
        break;
    default:
        break;
    }
}

void QuentCameraWidget::onModelChanged()
{
    // With the model gone there is nothing to read, and the fields keep what they last showed.
    if (!model())
        return;
    // The loop depends on the numbers 26 to 36 being consecutive, from the mode to the camera's
    // shutter. A property numbered beyond that range is not reached and has to be refreshed by
    // name, as the ones below are.
    for (int property = ModeProperty; property <= CameraShutterProperty; ++property)
        refreshPropertyValue(property);
    refreshPropertyValue(SensorTypeProperty);
    refreshPropertyValue(ReadoutTimeProperty);
    refreshPropertyValue(ReadoutWarningProperty);
    refreshPropertyFlags(FrameRateProperty);
    refreshPropertyFlags(ReadoutTimeProperty);
    refreshPropertyFlags(ReadoutWarningProperty);
}

QString QuentCameraWidget::sensorTypeToolTip()
{
    const QString help = QCoreApplication::translate(
        "QuentCameraWidget",
        "In most cases, the default setting of 'Any' will yield the best results. In certain rare combinations of "
        "panel type, framerate and exposure time, flicker may be exhibited when viewed by eye. Such flicker may be "
        "reduced by selecting the specific sensor type of your camera, along with entering the sensor readout time "
        "for a rolling shutter sensor. Additional care should then be taken to accurately set the genlock phase "
        "offset to ensure no artefacts are visible on-camera, especially at low brightness.");
    // The qt tag makes the tool tip rich text, which Qt wraps instead of showing as one very long
    // line. Escaping comes before the tags are added, so that a character such as < in a
    // translation is shown and not read as markup.
    return QStringLiteral("<qt>") + help.toHtmlEscaped() + QStringLiteral("</qt>");
}

// Names the entries and segments, which are blank until this has run. Changing a text leaves the
// selection and the data alone, so the model is not involved.
void QuentCameraWidget::retranslate()
{
    const auto text = [](const char *source) { return QCoreApplication::translate("QuentCameraWidget", source); };
    const std::pair<QuentMode, const char *> modes[] = {
        {QuentMode::None, "None"}, {QuentMode::Speed, "Speed"}, {QuentMode::Angle, "Angle"}};
    for (const auto &[mode, name] : modes) {
        const int index = modeEdit->findData(QVariant::fromValue(mode));
        if (index >= 0)
            modeEdit->setItemText(index, text(name));
    }
    const std::pair<bool, const char *> rateModes[] = {{false, "Matches Genlock"}, {true, "Custom"}};
    for (const auto &[custom, name] : rateModes)
        frameRateModeEdit->setItemText(frameRateModeEdit->findData(custom), text(name));
    const std::pair<CameraSensorType, const char *> sensors[] = {
        {CameraSensorType::Any, "Any"},
        {CameraSensorType::GlobalShutter, "Global Shutter"},
        {CameraSensorType::RollingShutter, "Rolling Shutter"},
    };
    for (const auto &[sensor, name] : sensors)
        sensorTypeEdit->setItemText(sensorTypeEdit->findData(QVariant::fromValue(sensor)), text(name));
    sensorTypeEdit->setToolTip(sensorTypeToolTip());
    // These two texts come ready made from the model, so they are asked for again to appear in the
    // new language.
    if (model()) {
        refreshPropertyValue(ConnectionStateProperty);
        refreshPropertyValue(CameraShutterProperty);
    }
}

// The form's own grid and those of its five groups, which have to share one label width to look
// like a single column.
std::vector<QGridLayout *> QuentCameraWidget::labelGrids() const
{
    return {gridLayout, prioritiseLayout, speedLayout, angleLayout, cameraControlLayout, miscLayout};
}

// Measuring first sets the minimum width of column 0 to zero in these grids, so a caller has to
// follow it with setLabelColumnWidth. If the widest labels of two grids need 90 and 130, the
// result is 130.
int QuentCameraWidget::labelColumnWidth()
{
    return QuentEditorSupport::labelColumnWidth(labelGrids());
}

void QuentCameraWidget::setLabelColumnWidth(int width)
{
    QuentEditorSupport::setLabelColumnWidth(labelGrids(), width);
}

QWidget *QuentCameraWidget::chainTabOrder(QWidget *previous)
{
    // The refresh-rate check box follows the mode combo, as it stands below it.
    QWidget *const chain[] = {
        modeEdit,
        prioritiseRefreshRate,
        speedEdit->spinBox(),
        timeEdit,
        angleEdit->spinBox(),
        frameRateModeEdit,
        angleFrameRateEdit->spinBox(),
        cameraAddressEdit,
        cameraPasswordEdit,
        sensorTypeEdit,
        sensorReadoutTimeEdit,
    };
    // A null previous is accepted: the first link is then skipped and the chain begins at the mode
    // box. Fields in hidden groups are linked too, as Qt passes over them while they are hidden,
    // so a change of mode needs no new chain.
    QWidget *before = previous;
    for (QWidget *next : chain) {
        if (before)
            setTabOrder(before, next);
        before = next;
    }
    // The caller links its next field after this one, so it has to remain the last entry of the
    // chain.
    return sensorReadoutTimeEdit;
}
