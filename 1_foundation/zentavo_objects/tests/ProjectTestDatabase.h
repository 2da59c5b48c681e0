#pragma once
// A project database with the settings, fixture template, fixture, group, preset, video input,
// state, usage tracker, output colorimetry, look-up-table and spectral preview arrays (and any
// further arrays a test asks for), current while the object lives (the database current before it
// is current again afterwards); objects are added in one committed transaction each.

#include "zentavo_objects/ColourLutData.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <memory>
#include <vector>

namespace object_test {

class ProjectTestDatabase
{
public:
    explicit ProjectTestDatabase(const std::vector<Archive::ArrayDefinition> &furtherArrays = {})
    {
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("project");
        settings.streamVersion = ProjectStreamVersion;
        std::vector<Archive::ArrayDefinition> arrays{
            {MISC_ARRAY_ID, 0x80000000u, QStringLiteral("misc"), 21},
            {FIXTURE_TEMPLATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template"), 128},
            {FIXTURE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture"), 2200},
            {GROUP_ARRAY_ID, 0x80000000u, QStringLiteral("group"), 200},
            {PRESET_ARRAY_ID, 0x80000000u, QStringLiteral("preset"), 129},
            {VIDEO_INPUT_ARRAY_ID, 0x80000000u, QStringLiteral("video_input"), 20},
            {MISC_STATE_ARRAY_ID, 0x80000000u, QStringLiteral("misc_state"), 22},
            {USAGE_TRACKER_ARRAY_ID, 0x80000000u, QStringLiteral("usage_tracker"), 5},
            {OUTPUT_COLORIMETRY_ARRAY_ID, 0x80000000u, QStringLiteral("output_colorimetry"), 128},
            {ColourLutData::TableArrayId, 0x80000000u, QStringLiteral("colour_lut_data"), 1},
            {SPECTRAL_PREVIEW_PARAMS_ARRAY_ID, 0x80000000u, QStringLiteral("spectral_preview_params"), 2048},
        };
        arrays.insert(arrays.end(), furtherArrays.begin(), furtherArrays.end());
        arrays.push_back({Archive::ArrayDefinition::EndOfTable, 0, QString(), 0});
        m_previous = Archive::currentDatabaseId();
        m_id = Archive::createDatabase(settings, arrays);
        Archive::setCurrentDatabaseId(m_id);
    }
    ~ProjectTestDatabase()
    {
        Archive::destroyDatabase(m_id);
        Archive::setCurrentDatabaseId(m_previous);
    }
    ProjectTestDatabase(const ProjectTestDatabase &) = delete;
    ProjectTestDatabase &operator=(const ProjectTestDatabase &) = delete;

    Archive::DatabaseId id() const { return m_id; }

    // Adds the object at the requested id (INVALID_OBJECT: the first free one); returns the id.
    Archive::ObjectId add(Archive::ArrayId arrayId, std::unique_ptr<Archive::ObjectBase> object,
                          Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::EditTransaction transaction(m_id);
        Archive::addObject(arrayId, id, Archive::ObjectPtr(std::move(object)), m_id);
        transaction.commit();
        return id;
    }

private:
    Archive::DatabaseId m_previous = Archive::INVALID_ID;
    Archive::DatabaseId m_id = Archive::INVALID_ID;
};

} // namespace object_test
