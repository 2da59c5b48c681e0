#pragma once
// The project of the fixture removal and copy benchmarks: fixtures of one panel type in groups on
// one layer, chained within their groups, with 129 presets carrying the groups' gains and
// placements and their own gains for every tenth fixture, in a database with a binary file so
// that loading the same project is the anchor. Main thread.
#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/FixtureSetSnapshot.h"

#include "topology/FixtureTopology.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveDirectory.h"
#include "archive/EditTransaction.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace fixture_bench {

constexpr quint32 PresetCount = 129;

class FixtureProject
{
public:
    // fixtureCount fixtures of one panel type on one layer, fixture n in group n % groupCount and
    // feeding fixture n + groupCount; PresetCount presets with every group's gains and placement
    // and gains of their own for every tenth fixture; saved to its binary file.
    explicit FixtureProject(quint32 fixtureCount = 2200, quint32 groupCount = 200)
        : fixtures(fixtureCount), groups(groupCount)
    {
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("project");
        settings.binary = true;
        settings.binarySuffix = QStringLiteral("bin");
        settings.textSuffix = QStringLiteral("txt");
        settings.streamVersion = ProjectStreamVersion;
        id = Archive::createDatabase(settings,
                                     {{MISC_ARRAY_ID, 0x80000000u, QStringLiteral("misc"), 21},
                                      {FIXTURE_TEMPLATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template"), 128},
                                      {FIXTURE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture"), 2200},
                                      {GROUP_ARRAY_ID, 0x80000000u, QStringLiteral("group"), 200},
                                      {PRESET_ARRAY_ID, 0x80000000u, QStringLiteral("preset"), 129},
                                      {MISC_STATE_ARRAY_ID, 0x80000000u, QStringLiteral("misc_state"), 22},
                                      {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 999},
                                      {USAGE_TRACKER_ARRAY_ID, 0x80000000u, QStringLiteral("usage_tracker"), 5},
                                      {MIREL_ITEMS_ARRAY_ID, 0x80000000u, QStringLiteral("mirel_items"), 2200},
                                      {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        Archive::setCurrentDatabaseId(id);
        attach(false);
        Archive::EditTransaction transaction;
        auto panel = std::make_shared<FixtureTemplate>();
        panel->key = FixTemplateKey(1, 3, 0x1A2);
        panel->setDimensions(64, 64, 160, 160);
        Archive::ObjectId templateId = Archive::INVALID_OBJECT;
        Archive::addObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId, Archive::ObjectPtr(panel));
        auto tracker = std::make_shared<FixtureUsageTracker>();
        tracker->addTemplate(*panel);
        Archive::ObjectId layerId = Archive::INVALID_OBJECT;
        auto layer = std::make_shared<Layer>();
        Archive::addObject(LAYER_ARRAY_ID, layerId, Archive::ObjectPtr(layer));
        std::vector<std::shared_ptr<Group>> groupObjects;
        for (quint32 group = 0; group < groupCount; ++group) {
            groupObjects.push_back(std::make_shared<Group>());
            Archive::ObjectId groupId = group;
            Archive::addObject(GROUP_ARRAY_ID, groupId, Archive::ObjectPtr(groupObjects.back()));
            groups.set(group, true);
        }
        for (quint32 n = 0; n < fixtureCount; ++n) {
            auto fixture = std::make_shared<Fixture>(templateId);
            fixture->groupId = n % groupCount;
            fixture->layerId = layerId;
            fixture->position = QPointF(n * 64.0, 0);
            // Each fixture feeds the next one of its group.
            if (n + groupCount < fixtureCount)
                fixture->links[255] = n + groupCount;
            Archive::ObjectId fixtureId = n;
            Archive::addObject(FIXTURE_ARRAY_ID, fixtureId, Archive::ObjectPtr(fixture));
            addSeamItems(fixtureId, templateId);
            tracker->addFixture(*fixture);
            groupObjects[fixture->groupId]->addFixture(fixtureId);
            layer->addFixture(fixtureId);
            fixtures.set(fixtureId, true);
        }
        Archive::ObjectId trackerId = fixtureUsageTrackerRef.objectId;
        Archive::addObject(USAGE_TRACKER_ARRAY_ID, trackerId, Archive::ObjectPtr(tracker));
        auto directory = std::make_unique<ArchiveDirectory<Preset, PRESET_ARRAY_ID>>();
        for (quint32 presetId = 0; presetId < PresetCount; ++presetId) {
            auto colour = std::make_unique<ColourPreset>();
            auto positions = std::make_unique<PositionPreset>();
            for (quint32 group = 0; group < groupCount; ++group) {
                ColourGains gains;
                gains.red = quint16(group);
                colour->groupGains[group] = gains;
                positions->addGroupPlacement(group, QPointF(group, presetId), QPointF(1, 1), 0);
            }
            for (quint32 fixtureId = 0; fixtureId < fixtureCount; fixtureId += 10)
                colour->fixtureGains[fixtureId] = ColourGains();
            auto preset = std::make_unique<Preset>();
            preset->setColourPreset(colour);
            preset->setPositionPreset(positions);
            Archive::ObjectId objectId = presetId;
            Archive::addObject(PRESET_ARRAY_ID, objectId, Archive::ObjectPtr(std::move(preset)));
            if (presetId > 0)
                directory->enter(presetId, presetId);
        }
        Archive::ObjectId directoryId = presetDirectoryRef.objectId;
        Archive::addObject(MISC_ARRAY_ID, directoryId, Archive::ObjectPtr(std::move(directory)));
        transaction.commit();
        Archive::saveDatabase(true, id);
        topology.rebuild();
        setUpstreamLinkLookup([this](quint32 fixtureId) { return topology.upstreamLink(fixtureId); });
    }
    ~FixtureProject()
    {
        setUpstreamLinkLookup(nullptr);
        Archive::destroyDatabase(id);
    }

    // The load reports to the progress reporter when one is given.
    void attach(bool openExisting, ProgressReporter *progress = nullptr)
    {
        Archive::DatabaseFileSettings file;
        file.path = m_dir.filePath(QStringLiteral("project.bin"));
        file.streamVersion = ProjectStreamVersion;
        file.openExisting = openExisting;
        file.progress = progress;
        Archive::openDatabase(file, id);
    }

    Archive::DatabaseId id = Archive::INVALID_ID;
    Bitvector fixtures;
    Bitvector groups;
    // What the application keeps of the wiring; the project returns to this state every round.
    FixtureTopology topology{nullptr};

private:
    QTemporaryDir m_dir;
};

} // namespace fixture_bench
