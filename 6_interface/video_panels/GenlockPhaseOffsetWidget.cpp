/*
 * Edits one phase offset as an angle, a fraction or lines and pixels, over the output property
 * model. Edits leave through setModelValue and stepModelValue; the display changes when
 * updatePropertyValue is called, with signals blocked around the combo and the ranges so that
 * showing a value is not taken for an edit. The number of the kind serves as combo index and as
 * page index, so setupWidgets has to add entries and pages in that order. The timing size picks
 * the inner absolute page and bounds the lines and pixels.
 */
#include "video_panels/GenlockPhaseOffsetWidget.h"

#include "video_panels/StepperSpinBox.h"

#include "vortan_widgets/DoubleSpinBoxWithFineControl.h"
#include "zentavo_objects/PhaseOffsetType.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>

namespace {

// The limit is applied to both signs, so 360 gives -360 to 360. With keyboard tracking off,
// valueChanged comes when typing ends: entering 90 does not write 9 first. The box has no parent
// until a layout takes it.
DoubleSpinBoxWithFineControl *genlockPhaseOffsetDecimalEditor(double limit, int decimals, const QString &suffix)
{
    auto *box = new DoubleSpinBoxWithFineControl;
    box->setRange(-limit, limit);
    box->setDecimals(decimals);
    box->setSingleStep(1.0);
    box->setSuffix(suffix);
    box->setKeyboardTracking(false);
    return box;
}

// The layout makes the page the parent of the editor, and the stretch takes the spare width so
// that the editor keeps to the left.
QWidget *genlockPhaseOffsetPage(QWidget *editor)
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor);
    layout->addStretch(1);
    return page;
}

// The kind of a value; 0 (None) when it is invalid or no kind.
int genlockPhaseOffsetType(const QVariant &value)
{
    if (!value.isValid() || !value.canConvert<PhaseOffsetType>())
        return 0;
    return int(value.value<PhaseOffsetType>());
}

} // namespace

GenlockPhaseOffsetWidget::GenlockPhaseOffsetWidget(QWidget *parent) : TranslatableWidget(parent)
{
    // The widgets must exist before retranslate, which sets texts on the labels without checking
    // them.
    setupWidgets();
    retranslate();
}

void GenlockPhaseOffsetWidget::setupWidgets()
{
    m_angleEditor = genlockPhaseOffsetDecimalEditor(360.0, 6, QStringLiteral("°"));
    m_angleEditor->setObjectName(QStringLiteral("phaseOffsetAngleSpinBox"));
    m_fractionEditor = genlockPhaseOffsetDecimalEditor(100.0, 5, QStringLiteral("%"));
    m_fractionEditor->setObjectName(QStringLiteral("phaseOffsetFractionSpinBox"));
    connect(m_angleEditor, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double angle) { setModelValue(AngleProperty, angle); });
    connect(m_fractionEditor, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double fraction) { setModelValue(FractionProperty, fraction); });

    m_linesEditor = new StepperSpinBox;
    m_linesEditor->setObjectName(QStringLiteral("phaseOffsetLinesSpinBox"));
    m_pixelsEditor = new StepperSpinBox;
    m_pixelsEditor->setObjectName(QStringLiteral("phaseOffsetPixelsSpinBox"));
    // Each of the two editors reports in two ways: valueChanged writes the number itself,
    // valueStepped hands a count of steps to the model. The property id is captured by value
    // because it is local to the loop.
    for (StepperSpinBox *editor : {m_linesEditor, m_pixelsEditor}) {
        editor->setKeyboardTracking(false);
        const int property = editor == m_linesEditor ? LinesProperty : PixelsProperty;
        connect(editor, qOverload<int>(&QSpinBox::valueChanged), this,
                [this, property](int value) { setModelValue(property, value); });
        connect(editor, &StepperSpinBox::valueStepped, this,
                [this, property](int steps) { stepModelValue(property, steps); });
    }

    m_notLockedLabel = new QLabel;
    m_linesLabel = new QLabel;
    m_pixelsLabel = new QLabel;
    m_linesAndPixels = new QWidget;
    auto *row = new QHBoxLayout(m_linesAndPixels);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_linesEditor);
    row->addWidget(m_linesLabel);
    row->addWidget(m_pixelsEditor);
    row->addWidget(m_pixelsLabel);
    row->addStretch(1);
    // showModePage picks these by index: 0 is the "Not locked" text, 1 the pair of editors.
    m_absoluteStack = new QStackedWidget;
    m_absoluteStack->addWidget(m_notLockedLabel);
    m_absoluteStack->addWidget(m_linesAndPixels);

    m_typeCombo = new QComboBox;
    m_typeCombo->setObjectName(QStringLiteral("phaseOffsetTypeComboBox"));
    // The order has to match the numbers of the kinds, since updatePropertyValue selects an entry
    // by using the kind as index.
    enumCombos.push_back(new EnumCombo<PhaseOffsetType>(
        m_typeCombo,
        {PhaseOffsetType::None, PhaseOffsetType::Angle, PhaseOffsetType::Fraction, PhaseOffsetType::Absolute},
        phaseOffsetTypeName));
    // The index is -1 when the selection is cleared, and there is no kind to write then. The
    // written value is the entry's data, not its index.
    connect(m_typeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index >= 0)
            setModelValue(TypeProperty, m_typeCombo->itemData(index, Qt::UserRole));
    });

    // One page per kind, indexed by the number of the kind; None gets an empty widget so that the
    // following pages keep their index.
    m_modeStack = new QStackedWidget;
    m_modeStack->addWidget(new QWidget);
    m_modeStack->addWidget(genlockPhaseOffsetPage(m_angleEditor));
    m_modeStack->addWidget(genlockPhaseOffsetPage(m_fractionEditor));
    m_modeStack->addWidget(m_absoluteStack);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_typeCombo);
    layout->addWidget(m_modeStack);
    layout->addStretch(1);
    setTabOrder(m_typeCombo, m_modeStack);
}

void GenlockPhaseOffsetWidget::showModePage(int type, bool locked)
{
    // A kind without a page shows the empty one.
    if (type < 0 || type >= m_modeStack->count())
        type = 0;
    // The inner stack matters only on the absolute page, so for the other kinds it stays as it
    // was.
    if (type == int(PhaseOffsetType::Absolute))
        m_absoluteStack->setCurrentIndex(locked ? 1 : 0);
    m_modeStack->setCurrentIndex(type);
}

// Bounds the pair so that lines and pixels never pull in opposite directions and the sum stays
// inside one frame. With a timing of 2200 x 1125, 0 lines allow -2199 to 2199 pixels, 5 lines
// allow 0 to 2199, -5 lines allow -2199 to 0, and a full 1125 lines leave only 0.
void GenlockPhaseOffsetWidget::updateRanges(const QSize &timing, int lines)
{
    const int width = timing.width();
    const int height = timing.height();
    // A narrower range can change the value in a box; without the blockers that clipping would be
    // written to the model as an edit.
    const QSignalBlocker linesBlocker(m_linesEditor);
    const QSignalBlocker pixelsBlocker(m_pixelsEditor);
    m_linesEditor->setRange(-height, height);
    m_pixelsEditor->setRange(-height < lines && lines <= 0 ? 1 - width : 0,
                             0 <= lines && lines < height ? width - 1 : 0);
}

void GenlockPhaseOffsetWidget::updatePropertyValue(int property, const QVariant &value)
{
    switch (property) {
    case TypeProperty: {
        const int type = genlockPhaseOffsetType(value);
        {
            // A kind past the end of the list clears the selection; blocked, so that following the
            // model does not write the kind back.
            const QSignalBlocker blocker(m_typeCombo);
            m_typeCombo->setCurrentIndex(type < m_typeCombo->count() ? type : -1);
        }
        showModePage(type, modelValue(TimingProperty).isValid());
        break;
    }
    case AngleProperty:
        setSpinBoxValue(m_angleEditor, value);
        break;
    case FractionProperty:
        setSpinBoxValue(m_fractionEditor, value);
        break;
    case LinesProperty: {
        const QVariant timing = modelValue(TimingProperty);
        updateRanges(timing.isValid() ? timing.toSize() : QSize(-1, -1), value.toInt());
        // After the ranges, so that a stale range does not clip the value shown.
        setSpinBoxValue(m_linesEditor, value);
        break;
    }
    case PixelsProperty:
        setSpinBoxValue(m_pixelsEditor, value);
        break;
    case TimingProperty: {
        // The page depends on the kind and on the timing, so a change of either comes through
        // showModePage; here the new timing is the argument and the kind is read from the model.
        showModePage(genlockPhaseOffsetType(modelValue(TypeProperty)), value.isValid());
        updateRanges(value.isValid() ? value.toSize() : QSize(-1, -1), modelValue(LinesProperty).toInt());
        // The new ranges may have clipped the shown values: show the model's again.
        setSpinBoxValue(m_linesEditor, modelValue(LinesProperty));
        setSpinBoxValue(m_pixelsEditor, modelValue(PixelsProperty));
        break;
    }
    default:
        break;
    }
}

void GenlockPhaseOffsetWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    if (property == LinesProperty)
        m_linesEditor->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
    else if (property == PixelsProperty)
        m_pixelsEditor->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
}

void GenlockPhaseOffsetWidget::onModelChanged()
{
    // Without a model the pages keep what they show.
    if (!model())
        return;
    // Lines come before pixels because the pixel range is derived from the line count. The timing
    // needs no entry of its own: the cases for the kind and the lines read it from the model.
    for (const int property : {TypeProperty, AngleProperty, FractionProperty, LinesProperty, PixelsProperty})
        refreshPropertyValue(property);
    refreshPropertyFlags(LinesProperty);
    refreshPropertyFlags(PixelsProperty);
}

void GenlockPhaseOffsetWidget::retranslate()
{
    m_linesLabel->setText(QCoreApplication::translate("GenlockPhaseOffsetWidget", "lines"));
    m_pixelsLabel->setText(QCoreApplication::translate("GenlockPhaseOffsetWidget", "pixels"));
    m_notLockedLabel->setText(QCoreApplication::translate("GenlockPhaseOffsetWidget", "Not locked"));
}
