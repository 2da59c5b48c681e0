/*
 * Edits a colour replacement: a source and a target colour, tolerances, softness, strength,
 * switches and a method, held as properties of one model. User input runs through a small slot per
 * control to setModelValue. Values from the model return through updatePropertyValue, which blocks
 * signals or raises m_showingColour while it writes, so that showing a value is not taken for an
 * edit. The colours are changed in a pop-up picker, whose handle is kept so that an open picker
 * follows the model too. Construction order counts: form, ranges and entries, model, actions, then
 * connections.
 */
#include "property_widgets/ColourReplacePropertiesWidget.h"

#include "property_widgets/PanelForm.h"
#include "widgets/controls/ColourButton.h"
#include "widgets/controls/ColourPickerShow.h"

#include "appengine/state/StateMachine.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "vortan_widgets/ColourPickerWidget.h"
#include "vortan_widgets/DragValWidget.h"
#include "vortan_widgets/VortanToolButton.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// refreshProperties counts from the first to the last of these model property numbers, so they
// have to stay without gaps and in ascending order.
enum ReplaceProperty {
    ReplaceColourToleranceId = 4,
    ReplaceBrightnessToleranceId = 5,
    ReplaceSoftnessId = 6,
    ReplaceStrengthId = 7,
    ReplaceSourceColourId = 8,
    ReplaceTargetColourId = 9,
    ReplaceHueId = 10,
    ReplaceSaturationId = 11,
    ReplaceBrightnessId = 12,
    ReplaceViewMatteId = 13,
    ReplaceMethodId = 14,
};

QString replaceText(const char *source)
{
    return QCoreApplication::translate("ColourReplacePropertiesWidget", source);
}

// The method entries: data and untranslated text.
struct ReplaceMethodEntry
{
    int method;
    const char *text;
};
// The texts are only marked for translation here, because a constant table cannot hold a text that
// changes with the language; replaceText looks them up when they are shown. The number is what the
// model receives, so entries may change places without changing what a choice means.
constexpr ReplaceMethodEntry replaceMethodEntries[] = {
    {0, QT_TRANSLATE_NOOP("ColourReplacePropertiesWidget", "Set To Colour")},
    {1, QT_TRANSLATE_NOOP("ColourReplacePropertiesWidget", "Transform To Colour")},
};

// The Minimum policy lets the button grow wider than its size hint but not shrink below it, while
// Fixed holds its height.
ColourButton *replaceColourButton(QWidget *parent, const char *name)
{
    auto *button = new ColourButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return button;
}

template<typename Widget> Widget *replaceWidget(QWidget *parent, const char *name)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The row has no parent until addLayout places it in the grid, which then owns it.
QHBoxLayout *replaceRow(const char *name)
{
    auto *layout = new QHBoxLayout;
    layout->setObjectName(QString::fromLatin1(name));
    return layout;
}

// The limits are in tenths of a percent, the model's scale, and the field shows them divided by
// ten: 60 to 1000 appears as 6.0 to 100.0 %. Dividing by 10.0 and not by 10 keeps a tenth that
// integer division would drop.
void setUpPercent(DragValWidget *widget, int minimum, int maximum)
{
    widget->setDecimals(1);
    widget->setRange(minimum, maximum, minimum / 10.0, maximum / 10.0);
    widget->setText(QStringLiteral("%"));
}

// An invalid value leaves the field as it is. Signals are blocked while the value is set,
// otherwise valueChanged would send the model's own value back to it. The earlier blocking state
// is restored, not simply cleared, so a caller that had already blocked the widget stays in
// charge.
void showDragValue(DragValWidget *widget, const QVariant &value)
{
    if (!value.isValid())
        return;
    const bool blocked = widget->blockSignals(true);
    widget->setValue(value.toInt());
    widget->blockSignals(blocked);
}

// Follows the same rules as showDragValue. Any number other than zero switches the box on, and a
// stored bool works too, since true converts to 1.
void showSwitch(QCheckBox *box, const QVariant &value)
{
    if (!value.isValid())
        return;
    const bool blocked = box->blockSignals(true);
    box->setChecked(value.toInt() != 0);
    box->blockSignals(blocked);
}

} // namespace

void Ui::ColourReplacePropertiesWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ColourReplacePropertiesWidget"));
    form->resize(352, 156);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // All rows sit in this inner widget. Its grid has no margins, so the space around the rows
    // comes from the outer layout alone.
    container = replaceWidget<QWidget>(form, "container");
    gridLayout->addWidget(container, 0, 0);
    gridLayout_2 = new QGridLayout(container);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setContentsMargins(0, 0, 0, 0);

    fromLabel = PanelForm::rowLabel(container, "fromLabel");
    gridLayout_2->addWidget(fromLabel, 0, 0);
    horizontalLayout_6 = replaceRow("horizontalLayout_6");
    sourceColourButton = replaceColourButton(container, "sourceColourButton");
    horizontalLayout_6->addWidget(sourceColourButton);
    pickSourceFromVideoButton = replaceWidget<VortanToolButton>(container, "pickSourceFromVideoButton");
    horizontalLayout_6->addWidget(pickSourceFromVideoButton);
    sourceToTargetButton = replaceWidget<QToolButton>(container, "sourceToTargetButton");
    horizontalLayout_6->addWidget(sourceToTargetButton);
    // The spacer takes the spare width, which keeps the buttons on the left and moves the "To"
    // label to the right, next to the target colour.
    horizontalLayout_6->addItem(PanelForm::horizontalSpacer());
    toLabel = PanelForm::rowLabel(container, "toLabel");
    horizontalLayout_6->addWidget(toLabel);
    // The source row spans columns 2 and 3, which puts the target row into column 4, in line with
    // the controls on the right-hand side.
    gridLayout_2->addLayout(horizontalLayout_6, 0, 2, 1, 2);
    horizontalLayout_4 = replaceRow("horizontalLayout_4");
    targetColourButton = replaceColourButton(container, "targetColourButton");
    horizontalLayout_4->addWidget(targetColourButton);
    pickTargetFromVideoButton = replaceWidget<VortanToolButton>(container, "pickTargetFromVideoButton");
    horizontalLayout_4->addWidget(pickTargetFromVideoButton);
    targetToSourceButton = replaceWidget<QToolButton>(container, "targetToSourceButton");
    horizontalLayout_4->addWidget(targetToSourceButton);
    horizontalLayout_4->addItem(PanelForm::horizontalSpacer());
    gridLayout_2->addLayout(horizontalLayout_4, 0, 4);

    colourToleranceLabel = PanelForm::rowLabel(container, "colourToleranceLabel");
    gridLayout_2->addWidget(colourToleranceLabel, 1, 0);
    colourToleranceEdit = replaceWidget<DragValWidget>(container, "colourToleranceEdit");
    gridLayout_2->addWidget(colourToleranceEdit, 1, 2);
    hueEnableLabel = PanelForm::rowLabel(container, "hueEnableLabel");
    gridLayout_2->addWidget(hueEnableLabel, 1, 3);
    hueEnableEdit = replaceWidget<QCheckBox>(container, "hueEnableEdit");
    gridLayout_2->addWidget(hueEnableEdit, 1, 4);

    brightnessToleranceLabel = PanelForm::rowLabel(container, "brightnessToleranceLabel");
    gridLayout_2->addWidget(brightnessToleranceLabel, 2, 0);
    brightnessToleranceEdit = replaceWidget<DragValWidget>(container, "brightnessToleranceEdit");
    gridLayout_2->addWidget(brightnessToleranceEdit, 2, 2);
    saturationEnableLabel = PanelForm::rowLabel(container, "saturationEnableLabel");
    gridLayout_2->addWidget(saturationEnableLabel, 2, 3);
    saturationEnableEdit = replaceWidget<QCheckBox>(container, "saturationEnableEdit");
    gridLayout_2->addWidget(saturationEnableEdit, 2, 4);

    brightnessEnableLabel = PanelForm::rowLabel(container, "brightnessEnableLabel");
    gridLayout_2->addWidget(brightnessEnableLabel, 3, 3);
    brightnessEnableEdit = replaceWidget<QCheckBox>(container, "brightnessEnableEdit");
    gridLayout_2->addWidget(brightnessEnableEdit, 3, 4);

    softnessLabel = PanelForm::rowLabel(container, "softnessLabel");
    gridLayout_2->addWidget(softnessLabel, 4, 0);
    softnessEdit = replaceWidget<DragValWidget>(container, "softnessEdit");
    gridLayout_2->addWidget(softnessEdit, 4, 2);
    strengthLabel = PanelForm::rowLabel(container, "strengthLabel");
    gridLayout_2->addWidget(strengthLabel, 4, 3);
    horizontalLayout_2 = replaceRow("horizontalLayout_2");
    strengthEdit = replaceWidget<DragValWidget>(container, "strengthEdit");
    horizontalLayout_2->addWidget(strengthEdit);
    // Without the spacer the field would have column 4 to itself and could be stretched across it;
    // the method box below is treated the same way.
    horizontalLayout_2->addItem(PanelForm::horizontalSpacer());
    gridLayout_2->addLayout(horizontalLayout_2, 4, 4);

    viewMatteLabel = PanelForm::rowLabel(container, "viewMatteLabel");
    gridLayout_2->addWidget(viewMatteLabel, 5, 0);
    viewMatteEdit = replaceWidget<QCheckBox>(container, "viewMatteEdit");
    viewMatteEdit->setLayoutDirection(Qt::LeftToRight);
    gridLayout_2->addWidget(viewMatteEdit, 5, 2);
    methodLabel = PanelForm::rowLabel(container, "methodLabel");
    gridLayout_2->addWidget(methodLabel, 5, 3);
    horizontalLayout = replaceRow("horizontalLayout");
    methodEdit = replaceWidget<QComboBox>(container, "methodEdit");
    horizontalLayout->addWidget(methodEdit);
    horizontalLayout->addItem(PanelForm::horizontalSpacer());
    gridLayout_2->addLayout(horizontalLayout, 5, 4);
    retranslateUi(form);
}

// The check boxes get no text of their own because their captions are separate labels in the
// column before them. The method entries are filled in by the constructor and renewed in
// retranslate.
void Ui::ColourReplacePropertiesWidget::retranslateUi(QWidget *)
{
    fromLabel->setText(replaceText("From"));
    sourceColourButton->setText(QString());
    pickSourceFromVideoButton->setText(replaceText("..."));
    sourceToTargetButton->setText(replaceText("->"));
    toLabel->setText(replaceText("To"));
    targetColourButton->setText(QString());
    pickTargetFromVideoButton->setText(replaceText("..."));
    targetToSourceButton->setText(replaceText("<-"));
    colourToleranceLabel->setText(replaceText("Colour Tolerance"));
    hueEnableLabel->setText(replaceText("Apply to Hue"));
    hueEnableEdit->setText(QString());
    brightnessToleranceLabel->setText(replaceText("Brightness Tolerance"));
    saturationEnableLabel->setText(replaceText("Apply to Saturation"));
    saturationEnableEdit->setText(QString());
    brightnessEnableLabel->setText(replaceText("Apply to Brightness"));
    brightnessEnableEdit->setText(QString());
    softnessLabel->setText(replaceText("Softness"));
    strengthLabel->setText(replaceText("Strength"));
    viewMatteLabel->setText(replaceText("View Matte"));
    viewMatteEdit->setText(QString());
    methodLabel->setText(replaceText("Method"));
}

ColourReplacePropertiesWidget::ColourReplacePropertiesWidget(
    const std::shared_ptr<PlatformConfiguration> &configuration, StateMachine *machine, QWidget *parent)
    : StackingPropertiesWidgetContainer(parent), m_machine(machine)
{
    // This comes first because everything below uses the controls that m_ui points to.
    setContentWidget(new UiPayload<Ui::ColourReplacePropertiesWidget>(&m_ui));

    for (QToolButton *button :
         std::initializer_list<QToolButton *>{m_ui.pickSourceFromVideoButton, m_ui.sourceToTargetButton,
                                              m_ui.pickTargetFromVideoButton, m_ui.targetToSourceButton})
        button->setAutoRaise(true);

    // The lower limits differ: the tolerances start at 10.0 %, softness at 6.0 % and strength at
    // 0.0 %.
    setUpPercent(m_ui.colourToleranceEdit, 100, 1000);
    setUpPercent(m_ui.brightnessToleranceEdit, 100, 1000);
    setUpPercent(m_ui.softnessEdit, 60, 1000);
    setUpPercent(m_ui.strengthEdit, 0, 1000);

    // Adding the first entry to an empty combo box makes it current and emits currentIndexChanged.
    // methodChanged is not connected yet, so this does not write method 0 to the model.
    for (const ReplaceMethodEntry &entry : replaceMethodEntries)
        m_ui.methodEdit->addItem(replaceText(entry.text), entry.method);

    // Without a configuration the panel is bound to no model, and refreshProperties then does
    // nothing. The model is bound before the actions are fetched below and before the controls are
    // connected, so filling in its first values cannot count as user input.
    setModel(configuration ? configuration->propertyModel(PropertyIds::ColourReplace) : nullptr);
    if (QAction *reset = propertyAction(1))
        addAction(reset);
    // Action numbers are separate from the property numbers above: action 4 belongs to the
    // source-to-target button, while property 4 is the colour tolerance. A tool button takes its
    // text, icon and enabled state from its default action and triggers it when clicked, so these
    // four buttons need no slots here.
    m_ui.pickSourceFromVideoButton->setDefaultAction(propertyAction(2));
    m_ui.pickTargetFromVideoButton->setDefaultAction(propertyAction(3));
    m_ui.sourceToTargetButton->setDefaultAction(propertyAction(4));
    m_ui.targetToSourceButton->setDefaultAction(propertyAction(5));

    // From here on a change in a control reaches the model, so code that only prepares controls
    // belongs above these connections.
    connect(m_ui.sourceColourButton, &QPushButton::clicked, this, &ColourReplacePropertiesWidget::openSourcePicker);
    connect(m_ui.targetColourButton, &QPushButton::clicked, this, &ColourReplacePropertiesWidget::openTargetPicker);
    connect(m_ui.colourToleranceEdit, &DragValWidget::valueChanged, this,
            &ColourReplacePropertiesWidget::colourToleranceChanged);
    connect(m_ui.brightnessToleranceEdit, &DragValWidget::valueChanged, this,
            &ColourReplacePropertiesWidget::brightnessToleranceChanged);
    connect(m_ui.softnessEdit, &DragValWidget::valueChanged, this, &ColourReplacePropertiesWidget::softnessChanged);
    connect(m_ui.strengthEdit, &DragValWidget::valueChanged, this, &ColourReplacePropertiesWidget::strengthChanged);
    connect(m_ui.hueEnableEdit, &QCheckBox::stateChanged, this, &ColourReplacePropertiesWidget::hueEnabledChanged);
    connect(m_ui.saturationEnableEdit, &QCheckBox::stateChanged, this,
            &ColourReplacePropertiesWidget::saturationEnabledChanged);
    connect(m_ui.brightnessEnableEdit, &QCheckBox::stateChanged, this,
            &ColourReplacePropertiesWidget::brightnessEnabledChanged);
    connect(m_ui.viewMatteEdit, &QCheckBox::stateChanged, this, &ColourReplacePropertiesWidget::viewMatteChanged);
    connect(m_ui.methodEdit, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ColourReplacePropertiesWidget::methodChanged);

    // Focus runs through both colours first, then down the tolerances and softness, then through
    // the "Apply to" switches, and so does not follow the grid row by row.
    QWidget *order[] = {m_ui.sourceColourButton,
                        m_ui.pickSourceFromVideoButton,
                        m_ui.sourceToTargetButton,
                        m_ui.targetColourButton,
                        m_ui.pickTargetFromVideoButton,
                        m_ui.targetToSourceButton,
                        m_ui.colourToleranceEdit,
                        m_ui.brightnessToleranceEdit,
                        m_ui.softnessEdit,
                        m_ui.hueEnableEdit,
                        m_ui.saturationEnableEdit,
                        m_ui.brightnessEnableEdit,
                        m_ui.strengthEdit,
                        m_ui.viewMatteEdit};
    // Starts at 1 because each step links an entry to the one before it; the 14 entries give 13
    // links.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The child widgets are deleted by the QWidget destructor, after this class's members are gone.
// Cutting their connections now keeps a late signal from reaching a slot that would use those
// members.
ColourReplacePropertiesWidget::~ColourReplacePropertiesWidget()
{
    disconnectChildren();
}

// The returned function can be kept and called long after this one has returned. Each successful
// call makes a new panel without a parent, so the caller has to take ownership of it.
PropertyEditorsWidget::EditorFactory ColourReplacePropertiesWidget::editorFactory(StateMachine *machine)
{
    // The guarded pointer turns null if the machine is destroyed before the function is called.
    // The panel is then still built, and hideEvent skips its message.
    const QPointer<StateMachine> guarded(machine);
    return [guarded](const std::shared_ptr<PlatformConfiguration> &configuration,
                     PropertyId id) -> PropertiesWidgetContainer * {
        // Null tells the caller that there is no panel for this property, either for lack of a
        // configuration or because the configuration has no such model.
        if (!configuration || !configuration->propertyModel(id))
            return nullptr;
        return new ColourReplacePropertiesWidget(configuration, guarded.data());
    };
}

// The entries are renamed in place rather than cleared and added again. That keeps the current
// choice and emits no index change, so a new language does not write to the model.
void ColourReplacePropertiesWidget::retranslate()
{
    StackingPropertiesWidgetContainer::retranslate();
    for (const ReplaceMethodEntry &entry : replaceMethodEntries) {
        // Looks the entry up by its method number, so this does not depend on the order in the
        // box.
        const int index = m_ui.methodEdit->findData(entry.method);
        if (index >= 0)
            m_ui.methodEdit->setItemText(index, replaceText(entry.text));
    }
}

// Reads all eleven values, 4 to 14, again; each one is shown by updatePropertyValue. Nothing is
// written to the model on the way.
void ColourReplacePropertiesWidget::refreshProperties()
{
    if (!model())
        return;
    for (int id = ReplaceColourToleranceId; id <= ReplaceMethodId; ++id)
        refreshPropertyValue(id);
}

// A pick from the video that was started here should not go on once its panel is out of sight. The
// event is posted at each hide, whether or not a pick is running, and only if there is a machine.
void ColourReplacePropertiesWidget::hideEvent(QHideEvent *event)
{
    StackingPropertiesWidgetContainer::hideEvent(event);
    if (m_machine)
        m_machine->post(StateMachine::finishColourPickerEvent);
}

// The base class handles the value first, then the control of that property shows it. Numbers
// without a case end there.
void ColourReplacePropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    StackingPropertiesWidgetContainer::updatePropertyValue(property, value);
    switch (property) {
    case ReplaceColourToleranceId:
        showDragValue(m_ui.colourToleranceEdit, value);
        break;
    case ReplaceBrightnessToleranceId:
        showDragValue(m_ui.brightnessToleranceEdit, value);
        break;
    case ReplaceSoftnessId:
        showDragValue(m_ui.softnessEdit, value);
        break;
    case ReplaceStrengthId:
        showDragValue(m_ui.strengthEdit, value);
        break;
    case ReplaceSourceColourId:
        showColour(m_ui.sourceColourButton, m_sourcePicker, value);
        break;
    case ReplaceTargetColourId:
        showColour(m_ui.targetColourButton, m_targetPicker, value);
        break;
    case ReplaceHueId:
        showSwitch(m_ui.hueEnableEdit, value);
        break;
    case ReplaceSaturationId:
        showSwitch(m_ui.saturationEnableEdit, value);
        break;
    case ReplaceBrightnessId:
        showSwitch(m_ui.brightnessEnableEdit, value);
        break;
    case ReplaceViewMatteId:
        showSwitch(m_ui.viewMatteEdit, value);
        break;
    case ReplaceMethodId:
        if (value.isValid()) {
            const bool blocked = m_ui.methodEdit->blockSignals(true);
            // The box is set by method number, not by position. An unknown number makes findData
            // return -1, which leaves the box with no choice instead of showing a wrong one.
            m_ui.methodEdit->setCurrentIndex(m_ui.methodEdit->findData(value.toInt()));
            m_ui.methodEdit->blockSignals(blocked);
        }
        break;
    default:
        break;
    }
}

// An invalid value is shown as a colour here, whereas the number fields and switches keep what
// they had. The 64-bit form carries 16 bits per channel, so the button and the picker get the
// colour without rounding to 8 bits.
void ColourReplacePropertiesWidget::showColour(ColourButton *button, const PopoverHandle &picker, const QVariant &value)
{
    // A value that is no colour shows as opaque black.
    QColor colour = value.value<QColor>();
    if (!colour.isValid())
        colour = QColor(0, 0, 0);
    const QRgba64 components = colour.rgba64();
    button->setColour(components);
    // The cast gives null when the handle has no content or the content is another widget; then
    // only the button is updated.
    if (auto *open = qobject_cast<ColourPickerWidget *>(picker.content())) {
        // The flag makes setSourceColour and setTargetColour return early while the picker is
        // being set. Unlike blocked signals, it leaves the picker's signals working for its other
        // listeners. It covers only what is reported during the setColour call, so it has to be
        // cleared right after.
        m_showingColour = true;
        open->setColour(components);
        m_showingColour = false;
    }
}

// The handle is kept so that showColour can find the open picker. A colour picked there goes to
// setSourceColour and the model, and when the model reports it back, m_showingColour ends the
// round.
void ColourReplacePropertiesWidget::openSourcePicker()
{
    m_sourcePicker = openPicker(m_ui.sourceColourButton, &ColourReplacePropertiesWidget::setSourceColour);
}

void ColourReplacePropertiesWidget::openTargetPicker()
{
    m_targetPicker = openPicker(m_ui.targetColourButton, &ColourReplacePropertiesWidget::setTargetColour);
}

// Serves both colours: the button is the anchor, and send is the member function that takes each
// colour reported by the picker. It is captured by value, so it stays valid after this function
// has returned.
PopoverHandle ColourReplacePropertiesWidget::openPicker(ColourButton *button,
                                                        void (ColourReplacePropertiesWidget::*send)(QRgba64))
{
    // The shared picker may outlive the panel.
    const QPointer<ColourReplacePropertiesWidget> panel(this);
    return showColourPicker(button, Qt::BottomEdge,
                            [panel, send](const QRgba64 &colour) {
                                if (panel)
                                    (panel->*send)(colour);
                            },
                            {}, {});
}

void ColourReplacePropertiesWidget::setSourceColour(QRgba64 colour)
{
    // The model's own colour shown in the picker is not sent back to it.
    if (m_showingColour)
        return;
    setModelValue(ReplaceSourceColourId, QColor::fromRgba64(colour));
}

void ColourReplacePropertiesWidget::setTargetColour(QRgba64 colour)
{
    // The model's own colour shown in the picker is not sent back to it.
    if (m_showingColour)
        return;
    setModelValue(ReplaceTargetColourId, QColor::fromRgba64(colour));
}

// The switches send a bool. Only the fully checked state is true; a partial state would count as
// off.
void ColourReplacePropertiesWidget::sendSwitch(int property, int state)
{
    setModelValue(property, state == Qt::Checked);
}

void ColourReplacePropertiesWidget::hueEnabledChanged(int state)
{
    sendSwitch(ReplaceHueId, state);
}

void ColourReplacePropertiesWidget::saturationEnabledChanged(int state)
{
    sendSwitch(ReplaceSaturationId, state);
}

void ColourReplacePropertiesWidget::brightnessEnabledChanged(int state)
{
    sendSwitch(ReplaceBrightnessId, state);
}

void ColourReplacePropertiesWidget::viewMatteChanged(int state)
{
    sendSwitch(ReplaceViewMatteId, state);
}

// Sends the number stored with the entry, not its index. An index of -1 would read as method 0,
// which is why updatePropertyValue blocks the signals when it may clear the choice.
void ColourReplacePropertiesWidget::methodChanged(int index)
{
    setModelValue(ReplaceMethodId, m_ui.methodEdit->itemData(index).toInt());
}

// The value is already in the model's tenths of a percent, as in the three slots that follow: a
// field showing 25.5 % sends 255.
void ColourReplacePropertiesWidget::colourToleranceChanged(int value)
{
    setModelValue(ReplaceColourToleranceId, value);
}

void ColourReplacePropertiesWidget::brightnessToleranceChanged(int value)
{
    setModelValue(ReplaceBrightnessToleranceId, value);
}

void ColourReplacePropertiesWidget::softnessChanged(int value)
{
    setModelValue(ReplaceSoftnessId, value);
}

void ColourReplacePropertiesWidget::strengthChanged(int value)
{
    setModelValue(ReplaceStrengthId, value);
}
