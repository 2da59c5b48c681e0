/*
 * Edits a frame rate multiplier and shows the resulting output rate beside it. A finished edit in
 * the spin box is written to the model through editModelValue, while values and flags from the
 * model come back through the two update methods. The platform definition sets the upper limit of
 * the multiplier, and its lower limit of 1 is the setting shown as "Off".
 */
#include "video_panels/FrmPropertiesWidget.h"

#include "platform_definitions/PlatformDefinition.h"
#include "widgets/style/ZentavoStyle.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>
#include <limits>

FrmPropertiesWidget::FrmPropertiesWidget(QWidget *parent)
    : TranslatableWidget(parent),
      m_multiplierLabel(new QLabel),
      m_resultLabel(new QLabel),
      m_multiplierEditor(new QSpinBox)
{
    m_multiplierLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_multiplierEditor->setObjectName(QStringLiteral("frameRateMultiplierSpinBox"));
    // One write per finished edit: typing 10 must not pass the output through the factor 1.
    m_multiplierEditor->setKeyboardTracking(false);
    connect(m_multiplierEditor, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int factor) { editModelValue(MultiplierProperty, factor); });

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_multiplierLabel, 0, 0);
    layout->addWidget(m_multiplierEditor, 0, 1);
    layout->addWidget(m_resultLabel, 0, 2);
    // The result column takes the spare width, so the label and the editor stay together at the
    // left.
    layout->setColumnStretch(2, 1);
    retranslate();
}

void FrmPropertiesWidget::setPlatformDefinition(const std::shared_ptr<const PlatformDefinition> &definition)
{
    // A factor beyond what a spin box holds is as good as no limit.
    const quint32 maximum = definition ? std::max<quint32>(definition->maximumFrameRateMultiplier(), 1) : 1;
    // Narrowing the range clamps the value, and the resulting valueChanged would write to the
    // model. With 8 shown and a new maximum of 4, the editor goes to 4 without such a write.
    const QSignalBlocker blocker(m_multiplierEditor);
    // Without a definition, or with a maximum of 0, the range is 1 to 1 and leaves nothing to
    // choose.
    m_multiplierEditor->setRange(1, int(std::min<quint32>(maximum, std::numeric_limits<int>::max())));
}

void FrmPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    if (property == OutputFrameRateProperty) {
        // Two fixed decimals, so 59.9401 reads "= 59.94Hz".
        m_resultLabel->setText(QStringLiteral("= ") + QString::number(value.toDouble(), 'f', 2) + QStringLiteral("Hz"));
    } else if (property == MultiplierProperty) {
        setSpinBoxValue(m_multiplierEditor, value);
    }
}

void FrmPropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    if (property == OutputFrameRateProperty) {
        m_resultLabel->setVisible(flags.testFlag(AbstractPropertyModel::Visible));
        // Polished first, so that the style's own pass does not undo the text style later.
        m_resultLabel->ensurePolished();
        ZentavoStyle::applyTextStyle(
            m_resultLabel, flags.testFlag(AbstractPropertyModel::Warning) ? ZentavoStyle::Error : ZentavoStyle::Bright);
    } else if (property == MultiplierProperty) {
        // The multiplier's flag switches the whole widget, so both labels are greyed together with
        // the editor.
        setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
    }
}

void FrmPropertiesWidget::onModelChanged()
{
    // Both values and both flags are read at once, so that nothing from the previous model stays
    // on show.
    refreshPropertyValue(OutputFrameRateProperty);
    refreshPropertyValue(MultiplierProperty);
    AbstractPropertyView<QWidget>::refreshPropertyFlags(OutputFrameRateProperty);
    AbstractPropertyView<QWidget>::refreshPropertyFlags(MultiplierProperty);
}

void FrmPropertiesWidget::retranslate()
{
    m_multiplierLabel->setText(QCoreApplication::translate("FrmPropertiesWidget", "Multiplier"));
    // A spin box shows this text in place of its minimum, so once setPlatformDefinition has set
    // the range, a factor of 1 reads "Off" and 2 reads "2".
    m_multiplierEditor->setSpecialValueText(QCoreApplication::translate("FrmPropertiesWidget", "Off"));
}
