/*
 * Builds the pipeline tiles that need more than the inherited constructor, storing the extra key
 * or pointer each is given, and derives a video input's label from its key.
 */
#include "appengine/pipeline/PipelineTiles.h"

VideoInputTile::VideoInputTile(const VideoInputKey &key, PropertyWidgetList *propertyWidgets)
    : StackingTile(propertyWidgets), m_key(key)
{ }

QString VideoInputTile::label() const
{
    switch (m_key.kind) {
    case VideoInputKey::Dvi:
        return QStringLiteral("DVI");
    case VideoInputKey::Sdi:
        // The index counts from the letter A, so 0 gives "SDI A" and 2 gives "SDI C".
        return QStringLiteral("SDI ") + QChar(QLatin1Char('A').unicode() + m_key.index);
    case VideoInputKey::Hdmi:
        return QStringLiteral("HDMI");
    default:
        // Kinds without a label of their own show the key's general text.
        return videoInputKeyText(m_key);
    }
}

ScalerTile::ScalerTile(CanvasActiveArea *activeArea, PropertyWidgetList *propertyWidgets)
    : PipelineTile(propertyWidgets), m_activeArea(activeArea)
{ }

TestPatternTile::TestPatternTile(PropertyWidgetList *propertyWidgets, PlatformConfiguration *configuration)
    : StackingTile(propertyWidgets), m_configuration(configuration)
{ }

NetworkTile::NetworkTile(PropertyWidgetList *propertyWidgets, PlatformConfiguration *configuration)
    : PipelineTile(propertyWidgets), m_configuration(configuration)
{ }
