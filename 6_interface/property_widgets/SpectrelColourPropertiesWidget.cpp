/*
 * Wraps one luminance editor in a stacking panel and keeps the two on one model: a configuration
 * is reduced to its global colour model, which setModel hands first to the base panel and then to
 * the editor.
 */
#include "property_widgets/SpectrelColourPropertiesWidget.h"

#include "property_widgets/ColourLuminancePropertiesWidget.h"

#include "appengine/selection/PropertyId.h"
#include "platform_configurations/PlatformConfiguration.h"

#include <QCoreApplication>
#include <QVBoxLayout>

SpectrelColourPropertiesWidget::SpectrelColourPropertiesWidget(QWidget *parent)
    : StackingPropertiesWidgetContainer(parent), m_luminance(new ColourLuminancePropertiesWidget)
{
    setStackingToggleEnabled(false);
    setCloseVisible(false);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(m_luminance);
    // The stretch takes the spare height, so the editor stays at the top.
    layout->addStretch(1);
    setContentWidget(content);
}

void SpectrelColourPropertiesWidget::setPlatformConfiguration(
    const std::shared_ptr<PlatformConfiguration> &configuration)
{
    setModel(configuration ? configuration->propertyModel(PropertyIds::GlobalColour) : nullptr);
}

void SpectrelColourPropertiesWidget::setModel(AbstractPropertyModel *model)
{
    // Both get the same pointer, null included.
    StackingPropertiesWidgetContainer::setModel(model);
    m_luminance->setModel(model);
}

QString SpectrelColourPropertiesWidget::title() const
{
    return QCoreApplication::translate("SpectrelColourPropertiesWidget", "Brightness");
}
