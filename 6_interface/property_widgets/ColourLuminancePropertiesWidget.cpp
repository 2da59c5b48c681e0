/*
 * Edits a brightness in nits, an overdrive switch and a brightness limit without keeping a copy of
 * their values. The controls send edits with setModelValue and are filled in updatePropertyValue.
 * The slider's range and snap marks are properties too, so they follow the model like the values
 * do. The limit box depends on two things, whether its row is shown and whether the limit is on,
 * and its visibility is worked out again when either changes.
 */
#include "property_widgets/ColourLuminancePropertiesWidget.h"

#include "widgets/labels/ControlledPropertyLabel.h"
#include "widgets/style/ZentavoStyle.h"

#include "vortan_widgets/ActionCheckBox.h"
#include "vortan_widgets/SliderSpinBoxHelper.h"
#include "vortan_widgets/VortanSlider.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

// The ids run from 4 to 10 without a gap, and the loop in onModelChanged counts through them; a
// new id between or after them must fit that loop.
enum LuminanceProperty {
    LuminanceNits = 4,
    LuminanceMaxAchievable = 5,
    LuminanceRangeTop = 6,
    LuminanceCommonAchievable = 7,
    LuminanceOverdrive = 8,
    LuminanceLimitOn = 9,
    LuminanceLimitNits = 10,
};
constexpr uint luminanceControlledFlag = 0x1000;
constexpr uint luminanceActiveFlag = 0x2000;

ControlledPropertyLabel *luminanceRowLabel(QWidget *parent)
{
    auto *label = new ControlledPropertyLabel(parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

} // namespace

ColourLuminancePropertiesWidget::ColourLuminancePropertiesWidget(QWidget *parent) : TranslatableWidget(parent)
{
    setupWidgets();
    // Each call places the second widget after the first, so the pairs are given in the order the
    // focus moves.
    setTabOrder(m_luminanceSlider, m_luminanceSpinBox);
    setTabOrder(m_luminanceSpinBox, m_overdriveEdit);
    setTabOrder(m_overdriveEdit, m_brightnessLimitEdit);
    setTabOrder(m_brightnessLimitEdit, m_brightnessLimitSpinBox);
}

void ColourLuminancePropertiesWidget::setupWidgets()
{
    m_luminanceLabel = luminanceRowLabel(this);
    m_luminanceSlider = new VortanSlider(this);
    m_luminanceSlider->setObjectName(QStringLiteral("luminanceSlider"));
    m_luminanceSlider->setOrientation(Qt::Horizontal);
    QPalette palette = m_luminanceSlider->palette();
    palette.setBrush(QPalette::All, QPalette::Highlight, ZentavoStyle::colours().lightGrey);
    m_luminanceSlider->setPalette(palette);
    // A mark's label is its property id; its tool tip is the model's description of that id.
    m_luminanceSlider->setSnapToolTip(
        [this](const QVariant &label) { return model() ? model()->description(label.toInt()).toString() : QString(); });

    m_luminanceSpinBox = new QSpinBox(this);
    m_luminanceSpinBox->setObjectName(QStringLiteral("luminanceSpinBox"));
    m_luminanceSpinBox->setSuffix(QStringLiteral("Nits"));
    m_luminanceHelper = new SliderSpinBoxHelper(m_luminanceSlider, m_luminanceSpinBox, this);
    // This range holds until property 6 brings the model's own top.
    m_luminanceHelper->setRange({0, 4000});
    m_luminanceHelper->setPageStep(100);
    connect(m_luminanceHelper, &AbstractSliderSpinBoxHelper::valueChanged, this,
            [this](int nits) { setModelValue(LuminanceNits, nits); });

    m_overdriveLabel = luminanceRowLabel(this);
    m_overdriveEdit = new ActionCheckBox(this);
    m_overdriveEdit->setObjectName(QStringLiteral("overdriveEdit"));
    // Only the fully checked state sends true; a partly checked box would send false.
    connect(m_overdriveEdit, &QCheckBox::stateChanged, this,
            [this](int state) { setModelValue(LuminanceOverdrive, state == Qt::Checked); });

    m_brightnessLimitLabel = luminanceRowLabel(this);
    m_brightnessLimitEdit = new ActionCheckBox(this);
    m_brightnessLimitEdit->setObjectName(QStringLiteral("brightnessLimitEdit"));
    m_brightnessLimitSpinBox = new QSpinBox(this);
    m_brightnessLimitSpinBox->setObjectName(QStringLiteral("brightnessLimitSpinBox"));
    m_brightnessLimitSpinBox->setSuffix(QStringLiteral("Nits"));
    // The limit keeps this fixed range; property 6 narrows the luminance controls and not this
    // box.
    m_brightnessLimitSpinBox->setRange(0, 10000);
    connect(m_brightnessLimitEdit, &QCheckBox::stateChanged, this,
            [this](int state) { setModelValue(LuminanceLimitOn, state == Qt::Checked); });
    connect(m_brightnessLimitSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int nits) { setModelValue(LuminanceLimitNits, nits); });

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_luminanceLabel, 0, 0);
    grid->addWidget(m_luminanceSlider, 0, 1);
    grid->addWidget(m_luminanceSpinBox, 0, 2);
    grid->addWidget(m_overdriveLabel, 1, 0);
    grid->addWidget(m_overdriveEdit, 1, 1);
    grid->addWidget(m_brightnessLimitLabel, 2, 0);
    // Check box and limit box share one grid cell, and the stretch keeps them at the left, so
    // hiding the limit box does not move the check box.
    auto *limitRow = new QHBoxLayout;
    limitRow->addWidget(m_brightnessLimitEdit);
    limitRow->addWidget(m_brightnessLimitSpinBox);
    limitRow->addStretch(1);
    grid->addLayout(limitRow, 2, 1);
}

void ColourLuminancePropertiesWidget::setOverdriveVisible(bool visible)
{
    // Only the display changes: the overdrive value in the model stays as it is.
    m_overdriveLabel->setVisible(visible);
    m_overdriveEdit->setVisible(visible);
}

void ColourLuminancePropertiesWidget::setBrightnessLimitVisible(bool visible)
{
    m_brightnessLimitLabel->setVisible(visible);
    // The check box must be shown or hidden before the next call, which reads its hidden state to
    // decide about the limit box.
    m_brightnessLimitEdit->setVisible(visible);
    updateLimitBoxVisibility();
}

void ColourLuminancePropertiesWidget::updateLimitBoxVisibility()
{
    // The check box's own hidden state is the row's: no separate record is kept.
    m_brightnessLimitSpinBox->setVisible(!m_brightnessLimitEdit->isHidden() && modelValue(LuminanceLimitOn).toBool());
}

void ColourLuminancePropertiesWidget::retranslate()
{
    const char *context = "ColourLuminancePropertiesWidget";
    m_luminanceLabel->setText(QCoreApplication::translate(context, "Brightness"));
    m_overdriveLabel->setText(QCoreApplication::translate(context, "Enable Overdrive"));
    m_brightnessLimitLabel->setText(QCoreApplication::translate(context, "Enable Brightness Limit"));
}

void ColourLuminancePropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    switch (property) {
    case LuminanceNits:
        setSliderHelperValue(m_luminanceHelper, value);
        break;
    case LuminanceMaxAchievable:
    case LuminanceCommonAchievable:
        // The mark is labelled with its property id, so the old one can be taken out first. If
        // property 5 moves from 600 to 800 nits, the mark at 600 would otherwise stay beside the
        // new one.
        m_luminanceSlider->removeSnapValues(property);
        m_luminanceSlider->addSnapValue(value.toInt(), property);
        break;
    case LuminanceRangeTop: {
        const int top = value.toInt();
        {
            // A smaller range can push the current position down, for example from 1000 to a top
            // of 600. With the helper's signals blocked, that move is not sent to the model as if
            // the user had chosen 600.
            const QSignalBlocker blocker(m_luminanceHelper);
            // Both ranges are the same, so one slider position is one nit.
            m_luminanceHelper->setRanges({0, top}, {0, top});
        }
        // The new range may have moved the controls: they show the model's luminance again, and
        // stay empty when it has no single value.
        refreshPropertyValue(LuminanceNits);
        break;
    }
    case LuminanceOverdrive:
        setCheckBoxValue(m_overdriveEdit, value);
        break;
    case LuminanceLimitOn:
        setCheckBoxValue(m_brightnessLimitEdit, value);
        // The same rule as in updateLimitBoxVisibility, applied to the value just handed in
        // instead of one read from the model.
        m_brightnessLimitSpinBox->setVisible(!m_brightnessLimitEdit->isHidden() && value.toBool());
        break;
    case LuminanceLimitNits:
        setSpinBoxValue(m_brightnessLimitSpinBox, value);
        break;
    default:
        break;
    }
}

void ColourLuminancePropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    // Flags matter for the luminance and overdrive rows; the limit row takes no state from them.
    if (property == LuminanceNits) {
        m_luminanceHelper->setEnabled(enabled);
        m_luminanceLabel->setControlState((uint(flags) & luminanceControlledFlag) != 0,
                                          (uint(flags) & luminanceActiveFlag) != 0);
    } else if (property == LuminanceOverdrive) {
        m_overdriveEdit->setEnabled(enabled);
    }
}

void ColourLuminancePropertiesWidget::onModelChanged()
{
    // The luminance (4) is read before its range (6), so a value above the old range may not fit
    // at first. The range case reads property 4 again, which leaves the right value on show.
    for (int property = LuminanceNits; property <= LuminanceLimitNits; ++property)
        refreshPropertyValue(property);
    refreshPropertyFlags(LuminanceNits);
    refreshPropertyFlags(LuminanceOverdrive);
}
