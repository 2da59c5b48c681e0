/*
 * Ties one spin box to the fade time of the blackout model. Values from the model reach the box
 * through updatePropertyValue, and finished edits go back through the handler connected in the
 * constructor. The box and label pointers start out null, so the content has to be installed
 * before anything here touches them.
 */
#include "video_panels/BlackoutPropertiesWidget.h"

#include "appengine/selection/PropertyId.h"
#include "platform_configurations/PlatformConfiguration.h"

BlackoutPropertiesWidget::BlackoutPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                                   QWidget *parent)
    : StackingPropertiesWidgetContainer(parent)
{
    setObjectName(QStringLiteral("BlackoutPropertiesWidget"));
    setContentWidget(new UiPayload<Ui::BlackoutPropertiesWidget>(this));
    blackoutFadeTimeSpinBox->setSuffix(QStringLiteral("s"));
    blackoutFadeTimeSpinBox->setDecimals(1);
    blackoutFadeTimeSpinBox->setMinimum(0.0);
    blackoutFadeTimeSpinBox->setMaximum(10.0);
    blackoutFadeTimeSpinBox->setSingleStep(0.1);
    // Editing also finishes when the box merely loses focus (as when a stack leader takes over and
    // the content is disabled): only a changed value is an edit.
    connect(blackoutFadeTimeSpinBox, &QDoubleSpinBox::editingFinished, this, [this] {
        const double value = blackoutFadeTimeSpinBox->value();
        const QVariant current = modelValue(FadeTimeProperty);
        // Both numbers are compared as the box would print them. A float 0.3 widened to double is
        // not equal to 0.3, yet both read "0.3" at one decimal. Likewise a model value of 2.34
        // shown as 2.3 is not overwritten when focus leaves. An invalid model value counts as a
        // change.
        if (!current.isValid() ||
            blackoutFadeTimeSpinBox->textFromValue(double(current.toFloat())) !=
                blackoutFadeTimeSpinBox->textFromValue(value))
            setModelValue(FadeTimeProperty, value);
    });
    // Bound last, when range and decimals are set, because setValue rounds and clamps to them.
    if (configuration)
        setModel(configuration->propertyModel(PropertyIds::Blackout));
}

BlackoutPropertiesWidget::~BlackoutPropertiesWidget()
{
    disconnectChildren();
}

void BlackoutPropertiesWidget::refreshProperties()
{
    if (!model())
        return;
    refreshPropertyValue(FadeTimeProperty);
    refreshPropertyFlags(FadeTimeProperty);
}

void BlackoutPropertiesWidget::updatePropertyValue(int property, const QVariant &value)
{
    StackingPropertiesWidgetContainer::updatePropertyValue(property, value);
    if (property == FadeTimeProperty) {
        // Keeps the box from signalling a change that came from the model itself.
        const QSignalBlocker blocker(blackoutFadeTimeSpinBox);
        blackoutFadeTimeSpinBox->setValue(double(value.toFloat()));
    }
}

void BlackoutPropertiesWidget::updatePropertyFlags(int property, AbstractPropertyModel::Flags flags)
{
    if (property != FadeTimeProperty)
        return;
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    blackoutFadeTimeLabel->setVisible(visible);
    blackoutFadeTimeSpinBox->setVisible(visible);
}
