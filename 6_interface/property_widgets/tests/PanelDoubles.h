#pragma once
// What the tests of the property editors column and of the pipeline strip share: a platform
// configuration without models whose registry names the ids that have one, and a panel of a
// given width that counts how often it was shown and hidden.

#include "property_widgets/PropertiesWidgetContainer.h"

#include "appengine/selection/PropertyId.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "platform_definitions/VarroPlatformDefinition.h"

#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace panel_doubles {

// A configuration without models whose registry holds (null) entries for the given ids.
class RegistryConfiguration : public PlatformConfiguration
{
public:
    RegistryConfiguration(const ZentavoAppEngine &engine, PlatformModelFactory &factory, const std::vector<int> &ids)
        : PlatformConfiguration(false, false, engine, factory, std::make_shared<VarroPlatformDefinition>(), nullptr)
    {
        for (int id : ids)
            registerPropertyModel(id, nullptr);
    }
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override { return {}; }
    PipelineTileGroup getPipelineSystemGroup() const override { return {}; }
};

// A panel of a given width that counts how often it was shown and hidden.
class PanelDouble : public PropertiesWidgetContainer
{
public:
    PanelDouble(PropertyId id, int width) : m_title(QStringLiteral("Panel %1").arg(id))
    {
        setObjectName(QStringLiteral("panel%1").arg(id));
        auto *content = new QWidget;
        content->setMinimumSize(width, 60);
        content->setLayout(new QVBoxLayout);
        setContentWidget(content);
    }
    QString title() const override { return m_title; }

    int shows = 0;
    int hides = 0;

protected:
    void showEvent(QShowEvent *event) override
    {
        ++shows;
        PropertiesWidgetContainer::showEvent(event);
    }
    void hideEvent(QHideEvent *event) override
    {
        ++hides;
        PropertiesWidgetContainer::hideEvent(event);
    }

private:
    QString m_title;
};

} // namespace panel_doubles
