/*
 * Maps a platform definition and a variant flag to a picture supplied by the application style,
 * and remembers both to skip needless reloads.
 */
#include "widgets/labels/DeviceRenderLabel.h"

#include "platform_definitions/PlatformDefinition.h"
#include "widgets/style/ZentavoStyle.h"

DeviceRenderLabel::DeviceRenderLabel(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("deviceRenderLabel"));
    updatePixmap();
}

void DeviceRenderLabel::setPlatform(const std::shared_ptr<const PlatformDefinition> &definition, bool variant)
{
    const int model = definition ? int(definition->platformType()) : OutlineModel;
    // A missing definition is stored as outline plus variant, so repeated null calls compare equal
    // whatever flag they pass.
    variant = definition ? variant : true;
    if (model == m_platformModel && variant == m_variant)
        return;
    m_platformModel = model;
    m_variant = variant;
    updatePixmap();
}

void DeviceRenderLabel::updatePixmap()
{
    // Without a style instance the current picture stays; the stored model and flag still apply at
    // the next call.
    if (ZentavoStyle *style = ZentavoStyle::instance())
        setPixmap(style->processorRender(m_variant ? OutlineModel : m_platformModel));
}
