/*
 * Builds a form of a check box, a mode combo box, one spin box and a read-only light time, and
 * keeps it in step with a property model. Edits leave through the handlers made in connectEditors,
 * and model values come back through updatePropertyValue. One spin box serves two properties, so
 * the mode held by the model, not the combo box, decides which property an edit goes to and which
 * incoming value is shown. A mode change therefore sets the spin box up again and reloads its
 * value from the model.
 */
#include "video_panels/QuentEyeWidget.h"

#include "video_panels/QuentEditorSupport.h"

#include <QLocale>
#include <QSignalBlocker>

namespace {

QLabel *quentEyeLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

void Ui::QuentEyeWidget::setupUi(QWidget *form)
{
    // A name that the caller has already given the form is kept.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("QuentEyeWidget"));
    verticalLayout = new QVBoxLayout(form);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    insertLayout = new QGridLayout;
    insertLayout->setObjectName(QStringLiteral("insertLayout"));
    insertLayout->setContentsMargins(0, 0, 0, 0);
    // Column 1 takes the spare width, so the label column stays as narrow as its text or the
    // minimum that setLabelColumnWidth gives it.
    insertLayout->setColumnStretch(1, 1);
    insertDarkTimeLabel = quentEyeLabel(form, "insertDarkTimeLabel");
    insertDarkTime = new QCheckBox(form);
    insertDarkTime->setObjectName(QStringLiteral("insertDarkTime"));
    insertLayout->addWidget(insertDarkTimeLabel, 0, 0);
    insertLayout->addWidget(insertDarkTime, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    verticalLayout->addLayout(insertLayout);

    // The dark time rows have a widget of their own, so that one setVisible call in
    // updatePropertyValue hides or shows them together.
    darkTimeContainer = new QWidget(form);
    darkTimeContainer->setObjectName(QStringLiteral("darkTimeContainer"));
    darkTimeLayout = new QGridLayout(darkTimeContainer);
    darkTimeLayout->setObjectName(QStringLiteral("darkTimeLayout"));
    darkTimeLayout->setContentsMargins(0, 0, 0, 0);
    darkTimeLayout->setColumnStretch(1, 1);
    darkTimeModeLabel = quentEyeLabel(darkTimeContainer, "darkTimeModeLabel");
    darkTimeMode = new QComboBox(darkTimeContainer);
    darkTimeMode->setObjectName(QStringLiteral("darkTimeMode"));
    darkTimeLabel = quentEyeLabel(darkTimeContainer, "darkTimeLabel");
    darkTimeSpinBox = new QDoubleSpinBox(darkTimeContainer);
    darkTimeSpinBox->setObjectName(QStringLiteral("darkTimeSpinBox"));
    lightTimeLabel = quentEyeLabel(darkTimeContainer, "lightTimeLabel");
    lightTime = new QLabel(darkTimeContainer);
    lightTime->setObjectName(QStringLiteral("lightTime"));
    darkTimeLayout->addWidget(darkTimeModeLabel, 0, 0);
    darkTimeLayout->addWidget(darkTimeMode, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    darkTimeLayout->addWidget(darkTimeLabel, 1, 0);
    darkTimeLayout->addWidget(darkTimeSpinBox, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    darkTimeLayout->addWidget(lightTimeLabel, 2, 0);
    darkTimeLayout->addWidget(lightTime, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
    verticalLayout->addWidget(darkTimeContainer);

    // Only the labels get their text here; the names of the two modes are set by
    // QuentEyeWidget::retranslate.
    retranslateUi(form);
}

void Ui::QuentEyeWidget::retranslateUi(QWidget *)
{
    const auto text = [](const char *source) { return QCoreApplication::translate("QuentEyeWidget", source); };
    insertDarkTimeLabel->setText(text("Insert Dark Time"));
    darkTimeModeLabel->setText(text("Dark Time Mode"));
    darkTimeLabel->setText(text("Dark Time"));
    lightTimeLabel->setText(text("Light Time"));
}

QuentEyeWidget::QuentEyeWidget(QWidget *parent) : TranslatableWidget(parent)
{
    // The combo box is filled before its signal is connected: adding the first item moves the
    // current index from -1 to 0, which would otherwise be sent to the model as an edit.
    initialiseEditors();
    connectEditors();
    setTabOrder(insertDarkTime, darkTimeMode);
    setTabOrder(darkTimeMode, darkTimeSpinBox);
}

void QuentEyeWidget::initialiseEditors()
{
    // The items carry only their mode as data; retranslate finds them by that data and gives them
    // a name.
    darkTimeMode->addItem(QString(), QVariant::fromValue(DarkTimeMode::Time));
    darkTimeMode->addItem(QString(), QVariant::fromValue(DarkTimeMode::Percentage));
    // One edit when typing ends or a step is taken, never one per keystroke.
    darkTimeSpinBox->setKeyboardTracking(false);
    // Milliseconds are the starting unit, which is also what the edit handler assumes while the
    // model gives no mode.
    configureDarkTimeSpinBox(int(DarkTimeMode::Time));
}

void QuentEyeWidget::connectEditors()
{
    connect(insertDarkTime, &QCheckBox::toggled, this, [this](bool on) { editModelValue(InsertDarkTimeProperty, on); });
    connect(darkTimeMode, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        // Index -1 means that nothing is selected, and its empty data must not reach the model as
        // a mode.
        if (index >= 0)
            editModelValue(DarkTimeModeProperty, darkTimeMode->itemData(index));
    });
    connect(darkTimeSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double value) {
        // The mode is read from the model at the moment of the edit. With 2.5 in the spin box,
        // time mode (or no mode) writes MsAsDouble(2.5) to DarkTimeMsProperty, while percentage
        // mode writes the plain 2.5 to DarkTimePercentProperty.
        const std::optional<int> mode = QuentEditorSupport::enumNumber<DarkTimeMode>(modelValue(DarkTimeModeProperty));
        if (!mode || *mode == int(DarkTimeMode::Time))
            editModelValue(DarkTimeMsProperty, QVariant::fromValue(QuentSettings::MsAsDouble(value)));
        else if (*mode == int(DarkTimeMode::Percentage))
            editModelValue(DarkTimePercentProperty, value);
    });
}

// A number that is neither mode leaves the spin box as it was.
void QuentEyeWidget::configureDarkTimeSpinBox(int mode)
{
    // Changing the decimals or the range can round or clamp the old value. Without the blocker,
    // 12.345 left from time mode would be rounded to 12.3 on the switch to percentage and written
    // to the model as an edit.
    const QSignalBlocker blocker(darkTimeSpinBox);
    if (mode == int(DarkTimeMode::Time)) {
        darkTimeSpinBox->setRange(0, 100);
        darkTimeSpinBox->setSingleStep(0.1);
        darkTimeSpinBox->setDecimals(3);
        darkTimeSpinBox->setSuffix(QStringLiteral("ms"));
        // The value goes in last, because setValue rounds and clamps to the decimals and range in
        // force: 0.125 survives with three decimals but not with one.
        darkTimeSpinBox->setValue(QuentEditorSupport::milliseconds(modelValue(DarkTimeMsProperty)));
    } else if (mode == int(DarkTimeMode::Percentage)) {
        darkTimeSpinBox->setRange(0, 100);
        darkTimeSpinBox->setSingleStep(0.1);
        darkTimeSpinBox->setDecimals(1);
        darkTimeSpinBox->setSuffix(QStringLiteral("%"));
        darkTimeSpinBox->setValue(modelValue(DarkTimePercentProperty).toDouble());
    }
}

// Takes no arguments and reads both the light time and the mode from the model, since a change of
// either one can show or hide the row.
void QuentEyeWidget::updateLightTime()
{
    using namespace QuentEditorSupport;
    const QVariant light = modelValue(LightTimeProperty);
    // Only the model's own type carries a light time; an empty one means no known frame rate.
    std::optional<double> value;
    if (light.userType() == qMetaTypeId<std::optional<QuentSettings::MsAsDouble>>() ||
        light.userType() == qMetaTypeId<QuentSettings::MsAsDouble>())
        value = optionalMilliseconds(light);
    const bool shown = enumNumberOrZero<DarkTimeMode>(modelValue(DarkTimeModeProperty)) == int(DarkTimeMode::Time) &&
        value.has_value();
    // The number follows the default locale with three decimals, so 5.25 reads "5.250ms" where the
    // decimal separator is a point.
    lightTime->setText(shown ? QLocale().toString(*value, 'f', 3) + QStringLiteral("ms") : QString());
    lightTimeLabel->setVisible(shown);
    lightTime->setVisible(shown);
}

void QuentEyeWidget::updatePropertyValue(int property, const QVariant &value)
{
    using namespace QuentEditorSupport;
    switch (property) {
    case InsertDarkTimeProperty:
        setCheckBoxValue(insertDarkTime, value);
        // A value that does not convert to true, an invalid one included, hides the dark time
        // rows.
        darkTimeContainer->setVisible(value.toBool());
        break;
    case DarkTimeModeProperty:
        selectComboData(darkTimeMode, enumData<DarkTimeMode>(value));
        // The dark time itself need not change with the mode, so the spin box fetches the value of
        // the new mode here instead of waiting for an update.
        configureDarkTimeSpinBox(enumNumberOrZero<DarkTimeMode>(value));
        updateLightTime();
        break;
    case DarkTimeMsProperty: {
        const std::optional<int> mode = enumNumber<DarkTimeMode>(modelValue(DarkTimeModeProperty));
        // In percentage mode the milliseconds are ignored; configureDarkTimeSpinBox reads them
        // from the model when the mode returns to time.
        if (mode && *mode != int(DarkTimeMode::Time))
            break;
        const QSignalBlocker blocker(darkTimeSpinBox);
        darkTimeSpinBox->setValue(milliseconds(value));
        break;
    }
    case LightTimeProperty:
        updateLightTime();
        break;
    case DarkTimePercentProperty: {
        const std::optional<int> mode = enumNumber<DarkTimeMode>(modelValue(DarkTimeModeProperty));
        // A missing mode is turned away here but accepted for milliseconds, so exactly one of the
        // two properties feeds the spin box in that case.
        if (!mode || *mode != int(DarkTimeMode::Percentage))
            break;
        const QSignalBlocker blocker(darkTimeSpinBox);
        darkTimeSpinBox->setValue(value.toDouble());
        break;
    }
    default:
        break;
    }
}

void QuentEyeWidget::onModelChanged()
{
    // Without a model the editors keep what they last showed.
    if (!model())
        return;
    // The mode comes before both dark time values, so that the spin box already has the right
    // range and decimals when they are written.
    for (int property :
         {InsertDarkTimeProperty, DarkTimeModeProperty, DarkTimeMsProperty, DarkTimePercentProperty, LightTimeProperty})
        refreshPropertyValue(property);
}

void QuentEyeWidget::retranslate()
{
    const std::pair<DarkTimeMode, const char *> modes[] = {{DarkTimeMode::Time, "Time"},
                                                           {DarkTimeMode::Percentage, "Percentage"}};
    for (const auto &[mode, name] : modes) {
        const int index = darkTimeMode->findData(QVariant::fromValue(mode));
        if (index >= 0)
            darkTimeMode->setItemText(index, QCoreApplication::translate("QuentEyeWidget", name));
    }
}

std::vector<QGridLayout *> QuentEyeWidget::labelGrids() const
{
    // The two grids lay out their columns independently, so their labels line up only when both
    // get the same column width.
    return {insertLayout, darkTimeLayout};
}

int QuentEyeWidget::labelColumnWidth()
{
    return QuentEditorSupport::labelColumnWidth(labelGrids());
}

void QuentEyeWidget::setLabelColumnWidth(int width)
{
    QuentEditorSupport::setLabelColumnWidth(labelGrids(), width);
}
