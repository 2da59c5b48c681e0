#pragma once
// What the Tavik family's configurations (Casko, Ferro, Dunlo) have in common: the processor
// status model, the DVI input {1, 0} with its proxy and tile, the shared pipeline models, the
// override, output and system tile groups. Each model adds its own stages and says in which order
// its models take a change. Main thread only.

#include "platform_configurations/PlatformConfiguration.h"

#include "pipeline_tiles/PipelineTiles.h"

class TavikPlatformConfiguration : public PlatformConfiguration
{
    Q_OBJECT

public:
    ~TavikPlatformConfiguration() override;

    // "System": the control tile.
    PipelineTileGroup getPipelineSystemGroup() const override;
    // The DVI input's model and tile; none for any other key.
    VideoInputModelRole *videoInputPropertyModel(const VideoInputKey &key) const override;
    PipelineTile *videoInputTile(const VideoInputKey &key) const override;

protected:
    static constexpr VideoInputKey dviKey{VideoInputKey::Dvi, 0};

    // Creates the processor status model of the variant given and, with models enabled, the DVI
    // input's model and proxy: the first models of every Tavik configuration.
    TavikPlatformConfiguration(bool variant, bool modelsEnabled, const ZentavoAppEngine &engine,
                               PlatformModelFactory &factory, std::shared_ptr<const PlatformDefinition> definition,
                               ProcessorStatusVariant statusVariant, QObject *parent);

    // After the model's own: creates the shared pipeline models, registers the DVI proxy, the
    // shared models and the empty network entry, and binds the DVI and shared tiles.
    void completeTavikModels(const ZentavoAppEngine &engine, PlatformModelFactory &factory);
    // With one input there is nothing to select: hides the DVI input's select action.
    void hideDviSelectAction();

    // "Override" and "Output" (global colour, network).
    PipelineTileGroup tavikOverrideGroup() const;
    PipelineTileGroup tavikOutputGroup() const;

    // The base steps, then the DVI input's.
    void stackingPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void stackingMemberStateChanged(const Archive::ObjectChangeSignal &change) override;

    VideoInputTile m_dviTile;
    TestPatternTile m_testPatternTile;
    FreezeTile m_freezeTile;
    BlackoutTile m_blackoutTile;
    GlobalColourTile m_globalColourTile;
    NetworkTile m_networkTile;
    ControlTile m_controlTile;
    VideoInputModelRole *m_dviModel = nullptr;
    VideoInputProxyModelRole *m_dviProxy = nullptr;
    ColourProxyModelRole *m_systemColourProxy = nullptr;
};
