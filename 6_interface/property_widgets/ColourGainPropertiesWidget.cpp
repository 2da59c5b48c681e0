/*
 * Builds four alike rows of label, slider and percentage box and ties them to four consecutive
 * property ids, so a row's place in the array is its id less 21. An edit on either control passes
 * through the row's helper to the model as a slider position, and model values return through
 * updatePropertyValue to the same helper. Flags travel apart from values: they decide whether a
 * row can be edited and what state its label shows. When the model changes, onModelChanged reads
 * both again for the four rows.
 */
#include "property_widgets/ColourGainPropertiesWidget.h"

#include "widgets/labels/ControlledPropertyLabel.h"
#include "widgets/style/ZentavoStyle.h"

#include "vortan_widgets/SliderSpinBoxHelper.h"
#include "vortan_widgets/VortanSlider.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>

namespace {

// Row n edits property 21 + n, so the row order in the constructor must follow the model's ids:
// red is row 1 and property 22.
constexpr int firstGainProperty = 21;
constexpr int gainFullScale = 65535;
// These two bits are tested on the flags as a plain number and reach the label alone; whether a
// row can be edited depends on the Enabled flag.
constexpr uint gainControlledFlag = 0x1000;
constexpr uint gainActiveFlag = 0x2000;

QString gainText(const char *source)
{
    return QCoreApplication::translate("ColourGainPropertiesWidget", source);
}

} // namespace

void Ui::ColourGainPropertiesWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("ColourGainPropertiesWidget"));
    colourGainPropertiesLayout = new QGridLayout(form);
    colourGainPropertiesLayout->setObjectName(QStringLiteral("colourGainPropertiesLayout"));
    // A row holds the addresses of the form's pointers, so the loop can create a widget and store
    // it in its named member in one step.
    struct Row
    {
        const char *name;
        ControlledPropertyLabel **label;
        VortanSlider **slider;
        QDoubleSpinBox **spinBox;
    };
    const Row rows[] = {
        {"intensityGain", &intensityGainLabel, &intensityGainSlider, &intensityGainSpinBox},
        {"redGain", &redGainLabel, &redGainSlider, &redGainSpinBox},
        {"greenGain", &greenGainLabel, &greenGainSlider, &greenGainSpinBox},
        {"blueGain", &blueGainLabel, &blueGainSlider, &blueGainSpinBox},
    };
    QWidget *previous = nullptr;
    int rowIndex = 0;
    for (const Row &row : rows) {
        const QString name = QString::fromLatin1(row.name);
        *row.label = new ControlledPropertyLabel(form);
        (*row.label)->setObjectName(name + QStringLiteral("Label"));
        (*row.label)->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
        *row.slider = new VortanSlider(form);
        (*row.slider)->setObjectName(name + QStringLiteral("Slider"));
        (*row.slider)->setOrientation(Qt::Horizontal);
        *row.spinBox = new QDoubleSpinBox(form);
        (*row.spinBox)->setObjectName(name + QStringLiteral("SpinBox"));
        colourGainPropertiesLayout->addWidget(*row.label, rowIndex, 0);
        colourGainPropertiesLayout->addWidget(*row.slider, rowIndex, 1);
        colourGainPropertiesLayout->addWidget(*row.spinBox, rowIndex, 2);
        // Linking the last box to the next slider makes one chain: intensity slider, intensity
        // box, red slider, red box and so on.
        if (previous)
            QWidget::setTabOrder(previous, *row.slider);
        QWidget::setTabOrder(*row.slider, *row.spinBox);
        previous = *row.spinBox;
        ++rowIndex;
    }
    retranslateUi(form);
}

void Ui::ColourGainPropertiesWidget::retranslateUi(QWidget *)
{
    intensityGainLabel->setText(gainText("Intensity Gain"));
    redGainLabel->setText(gainText("Red Gain"));
    greenGainLabel->setText(gainText("Green Gain"));
    blueGainLabel->setText(gainText("Blue Gain"));
}

ColourGainPropertiesWidget::ColourGainPropertiesWidget(QWidget *parent) : TranslatableWidget(parent)
{
    struct Setup
    {
        ControlledPropertyLabel *label;
        VortanSlider *slider;
        QDoubleSpinBox *spinBox;
        QColor colour;
    };
    // The entries stand in the order of m_rows, since one index picks the setup, the property id
    // and the stored row.
    const Setup setups[] = {
        {intensityGainLabel, intensityGainSlider, intensityGainSpinBox, ZentavoStyle::colours().lightGrey},
        {redGainLabel, redGainSlider, redGainSpinBox, QColor(Qt::red)},
        {greenGainLabel, greenGainSlider, greenGainSpinBox, QColor(0, 192, 0)},
        {blueGainLabel, blueGainSlider, blueGainSpinBox, QColor(Qt::blue)},
    };
    for (size_t index = 0; index < m_rows.size(); ++index) {
        const Setup &setup = setups[index];
        QPalette palette = setup.slider->palette();
        // QPalette::All sets the colour for the active, inactive and disabled groups alike.
        palette.setBrush(QPalette::All, QPalette::Highlight, setup.colour);
        setup.slider->setPalette(palette);
        setup.slider->setDefaultValue(gainFullScale);
        setup.spinBox->setSuffix(QStringLiteral("%"));
        setup.spinBox->setDecimals(2);
        // A typed number counts once it is committed, so typing 12.5 does not send the values for
        // 1 and 12 on the way.
        setup.spinBox->setKeyboardTracking(false);
        auto *helper = new SliderDoubleSpinBoxHelper(setup.slider, setup.spinBox, this);
        // The ends of both scales are tied together: position 65535 is 100 %, and a step of 0.05 %
        // is about 33 positions.
        helper->setRanges({0, gainFullScale}, {0.0, 100.0});
        helper->setResolution(0.05);
        helper->setSingleStep(0.05);
        const int property = firstGainProperty + int(index);
        // The id is captured by value, so each connection keeps the property of its own row after
        // the loop has moved on.
        connect(helper, &AbstractSliderSpinBoxHelper::valueChanged, this,
                [this, property](int position) { setModelValue(property, position); });
        m_rows[index] = {setup.label, helper};
    }
    colourGainPropertiesLayout->setContentsMargins(0, 0, 0, 0);
}

void ColourGainPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    // Ids outside the four gains are ignored: 20 gives -1 and 25 gives 4, both out of range.
    const int index = property - firstGainProperty;
    if (index >= 0 && index < int(m_rows.size()))
        setSliderHelperValue(m_rows[size_t(index)].helper, value);
}

void ColourGainPropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    const int index = property - firstGainProperty;
    if (index < 0 || index >= int(m_rows.size()))
        return;
    const GainRow &row = m_rows[size_t(index)];
    row.helper->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
    row.label->setControlState((uint(flags) & gainControlledFlag) != 0, (uint(flags) & gainActiveFlag) != 0);
}

void ColourGainPropertiesWidget::onModelChanged()
{
    // Values and flags are both read for the whole block; otherwise a row could keep showing the
    // state of the model bound before.
    for (int property = firstGainProperty; property < firstGainProperty + int(m_rows.size()); ++property)
        refreshPropertyValue(property);
    for (int property = firstGainProperty; property < firstGainProperty + int(m_rows.size()); ++property)
        refreshPropertyFlags(property);
}
