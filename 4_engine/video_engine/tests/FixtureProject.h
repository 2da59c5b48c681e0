/*
 * Fills a test database as it is constructed, going from single objects to the template, then to
 * the fixtures that refer to the template, and last to the object that configures those fixtures.
 * The arrays are settled when the database member is built, so a derived project hands its further
 * arrays down as definitions and adds its objects once the base constructor has run. Later changes
 * go through moveFixture, which commits an edit and returns the matching signal for the caller to
 * pass on. The unit links at the end stand apart and touch no database.
 */
#pragma once
// A project of panel fixtures of one 16 x 16 template, 100 to a row, fixture n at node 0x10000 + n
// configured on output n % 8, with the objects the panel processor reads; moveFixture moves
// fixture 0 by a pixel in one commit. EngineProject adds what the video engine reads besides, and
// eightPortUnitLinks are the unit links of a Brisal unit with eight panel ports.
// Shared by the tests and the benchmarks of the video engine.

#include "video_engine/NerinPanelProcessor.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateState.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlState.h"
#include "zentavo_objects/OutputColorimetry.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/PanelOutputState.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/ArrayChangeSignal.h"
#include "archive/ArrayObjectChange.h"
#include "archive/EditTransaction.h"

#include <vector>

struct FixtureProject
{
    // A count of 0 is accepted: the transaction then commits nothing and the configured set stays
    // empty, but moveFixture needs at least one fixture.
    explicit FixtureProject(quint32 fixtureCount, const std::vector<Archive::ArrayDefinition> &furtherArrays = {})
        : database(withLayers(furtherArrays))
    {
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        database.add(MISC_ARRAY_ID, std::make_unique<VideoProperties>(), videoPropertiesRef.objectId);
        auto preset = std::make_unique<EditPreset>();
        preset->colourPreset = std::make_unique<ColourPreset>();
        preset->positionPreset = std::make_unique<PositionPreset>();
        database.add(PRESET_ARRAY_ID, std::move(preset), 0);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoTimingState>(), videoTimingStateRef.objectId);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<OutputColorimetryState>(),
                     outputColorimetryStateRef.objectId);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<PanelOutputState>(), panelOutputStateRef.objectId);
        database.add(USAGE_TRACKER_ARRAY_ID, std::make_unique<GroupUsageTracker>(), groupUsageTrackerRef.objectId);
        database.add(LAYER_ARRAY_ID, std::make_unique<Layer>(), 0);

        auto panelType = std::make_unique<FixtureTemplate>();
        panelType->key = FixTemplateKey(1, 1, 300);
        panelType->setDimensions(16, 16, 8.0, 8.0);
        for (const quint16 pid : {211, 212, 215, 217, 222, 226}) {
            Parameter definition;
            definition.pid = PID(pid, 0);
            definition.size = 2;
            panelType->addParameter(definition, false);
        }
        // The id is kept because the colorimetry object, the usage tracker and each fixture refer
        // to it, so the template has to be added before them.
        const quint32 templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(panelType));
        // The key 1, 1, 300 also stands in the template and the usage tracker; change them
        // together.
        database.add(FIXTURE_TEMPLATE_STATE_ARRAY_ID, std::make_unique<FixtureTemplateState>(FixTemplateKey(1, 1, 300)),
                     0);
        // Built from the stored template, since panelType was moved from when it was added.
        database.add(OUTPUT_COLORIMETRY_ARRAY_ID,
                     std::make_unique<OutputColorimetry>(
                         *Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId).as<FixtureTemplate>()),
                     0);
        auto usage = std::make_unique<FixtureUsageTracker>();
        usage->templateUsage[FixTemplateKey(1, 1, 300)].templateObjectId = templateId;
        usage->templateIndices[FixTemplateKey(1, 1, 300)] = 0;
        database.add(USAGE_TRACKER_ARRAY_ID, std::move(usage), fixtureUsageTrackerRef.objectId);

        auto configured = std::make_unique<ConfiguredFixtures>();
        {
            // All fixtures go into one transaction, and the block ends its lifetime before the
            // configured set is added below.
            Archive::EditTransaction transaction;
            for (quint32 id = 0; id < fixtureCount; ++id) {
                auto fixture = std::make_unique<Fixture>(templateId);
                // The integer division gives the row: fixture 205 stands in column 5 of row 2, at
                // (80, 32).
                fixture->position = QPointF(16.0 * (id % 100), 16.0 * (id / 100));
                fixture->nodeAddress = 0x10000 + id;
                fixture->layerId = 0;
                // The id is passed in a variable of its own, so the loop counter is untouched
                // whatever the call does with it.
                Archive::ObjectId given = id;
                Archive::addObject(FIXTURE_ARRAY_ID, given, Archive::ObjectPtr(std::move(fixture)));
                ConfiguredFixtures::Entry entry;
                entry.fixtureClass = 0;
                // Outputs are dealt in turn: of 20 fixtures, outputs 0 to 3 get three each and
                // outputs 4 to 7 get two.
                entry.interface = Panel::Interface(qint32(id % 8), 0);
                configured->setFixture(id, entry);
            }
            transaction.commit();
        }
        database.add(MISC_STATE_ARRAY_ID, std::move(configured), configuredFixturesRef.objectId);
    }

    // Reads the preset the constructor added under id 0, which has to be the object editPresetRef
    // names.
    const Preset &preset() const { return *Archive::getObject(editPresetRef).as<Preset>(); }

    // Moves fixture 0 by a pixel; the change as the fixture array delivers it.
    Archive::ArrayChangeSignal moveFixture()
    {
        const Archive::ObjectRef ref(Archive::CURRENT_DATABASE, FIXTURE_ARRAY_ID, 0);
        // Read before the edit, so that it still holds the old position when the change is put
        // together.
        const Archive::ConstObjectPtr before = Archive::getObject(ref);
        {
            Archive::EditTransaction transaction;
            auto *fixture = Archive::editObject(ref).as<Fixture>();
            // Even calls step right and odd ones back, so x runs 1, 0, 1 and the fixture never
            // drifts however often a benchmark calls this.
            fixture->position.rx() += moves++ % 2 == 0 ? 1.0 : -1.0;
            transaction.commit();
        }
        // The set holds a single change for object 0, with the committed fixture first and the
        // earlier one second.
        auto set = std::make_shared<Archive::ArrayChangeSet>();
        set->insert(Archive::ArrayObjectChange{0, Archive::getObject(ref), before});
        return Archive::ArrayChangeSignal(database.id(), FIXTURE_ARRAY_ID, set);
    }

    // Static because it runs in the initialiser of the database member, before the rest of the
    // object exists. It takes the list by value and appends the two arrays the constructor always
    // fills.
    static std::vector<Archive::ArrayDefinition> withLayers(std::vector<Archive::ArrayDefinition> arrays)
    {
        arrays.push_back({LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 64});
        arrays.push_back({FIXTURE_TEMPLATE_STATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template_state"), 128});
        return arrays;
    }

    object_test::ProjectTestDatabase database;
    int moves = 0;
};

// The fixture project with the live-control profile and state, the video mode, the frame store's
// array and one trunk of the panel network, as the video engine starts on them.
struct EngineProject : FixtureProject
{
    // The two further arrays have to be named here, as the base builds the database before this
    // body runs.
    explicit EngineProject(quint32 fixtureCount)
        : FixtureProject(fixtureCount,
                         {{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512},
                          {FRAME_STORE_METADATA_ARRAY_ID, 0x80000000u, QStringLiteral("frame_store_metadata"), 64}})
    {
        database.add(MISC_ARRAY_ID, std::make_unique<LiveControlProfile>(), liveControlProfileRef.objectId);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<LiveControlState>(), liveControlStateRef.objectId);
        auto network = std::make_unique<PanelNetworkState>(0);
        network->trunks[0].distributionMode = 0;
        database.add(MISC_STATE_ARRAY_ID, std::move(network), panelNetworkStateRef.objectId);
    }
};

inline NerinUnitLinks eightPortUnitLinks()
{
    // The setters drop their arguments, so a test cannot learn from these links what was set. The
    // port ids are not unique: 5 stands second and fifth.
    NerinUnitLinks links;
    links.panelPortIds = [] { return std::vector<quint16>{0x203, 5, 3, 4, 5, 6, 7, 8}; };
    links.macAddresses = [] { return std::vector<MacAddress>{}; };
    links.ioCardType = [] { return quint8(1); };
    links.setRedundancy = [](quint8) {};
    links.setTrunkDistributionMode = [](int, int) {};
    return links;
}
