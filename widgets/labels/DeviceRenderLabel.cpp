/*
 * Shows the processor picture that belongs to the current platform configuration.
 */
#include "widgets/labels/DeviceRenderLabel.h"

#include "platform_configurations/PlatformConfiguration.h"
#include "platform_configurations/PlatformDefinition.h"
#include "widgets/style/ZentavoStyle.h"

DeviceRenderLabel::DeviceRenderLabel(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("deviceRenderLabel"));
    updatePixmap();
}

void DeviceRenderLabel::setPlatform(const std::shared_ptr<PlatformConfiguration> &configuration)
{
    // Without a configuration or definition the outline picture is shown.
    int model = OutlineModel;
    bool variant = true;
    if (configuration && configuration->definition()) {
        model = int(configuration->definition()->platformType());
        variant = configuration->variant();
    }
    // An unchanged platform keeps its pixmap.
    if (model == m_platformModel && variant == m_variant)
        return;
    m_platformModel = model;
    m_variant = variant;
    updatePixmap();
}

void DeviceRenderLabel::updatePixmap()
{
    // A variant shows the outline whatever its platform type; without a style instance the pixmap
    // stays as it is.
    if (ZentavoStyle *style = ZentavoStyle::instance())
        setPixmap(style->processorRender(m_variant ? OutlineModel : m_platformModel));
}
