/*
 * Supplies the settings, the directory table and the version lookup of the project database. The
 * ids in the table are the ones an ArrayVersionMap holds, and directoryVersion turns such a map
 * back into one stream version for one id. No state is kept between calls.
 */
#include "main/ProjectDatabase.h"

#include "zentavo_objects/FileType.h"
#include "zentavo_objects/ProjectStreamVersion.h"

Archive::DatabaseSettings projectDatabaseSettings()
{
    Archive::DatabaseSettings settings;
    settings.name = QStringLiteral("Corvane");
    settings.singleFile = false;
    settings.binary = true;
    settings.binarySuffix = fileTypeExtension(FileType::Project);
    settings.textSuffix = fileTypeExtension(FileType::ProjectText);
    // Must stay the same name as in indexFileIn of ProjectLifecycle.cpp; with another,
    // folderNewerThanFile would find no index there and answer false.
    settings.indexFileName = QStringLiteral(".corvane_project");
    settings.streamVersion = ProjectStreamVersion;
    settings.autoSaveDelayMs = 5000;
    settings.autoSaveMaxDelayMs = 60000;
    return settings;
}

std::vector<Archive::ArrayDefinition> projectDirectoryTable()
{
    // Rows are not sorted by id (20 stands before 18, 12 before 5) and ids 7 and 13 are free, so a
    // row's position says nothing about its id.
    return {
        {0, ProjectContentStorage, QStringLiteral("misc"), 21},
        {1, ProjectContentStorage, QStringLiteral("fixture_template"), 128},
        {2, ProjectContentStorage, QStringLiteral("fixture"), 2200},
        {3, ProjectContentStorage, QStringLiteral("group"), 200},
        {4, ProjectContentStorage, QStringLiteral("preset"), 129},
        {10, ProjectContentStorage, QStringLiteral("layer"), 999},
        {16, ProjectContentStorage, QStringLiteral("colour_lut_data"), 1},
        {20, ProjectContentStorage, QStringLiteral("spectral_preview_params"), 2048},
        {18, ProjectContentStorage, QStringLiteral("frame_store"), 24},
        {19, ProjectContentPerObjectStorage, QStringLiteral("frame_store_data"), 24},
        {12, RunTimeStateStorage, QStringLiteral("mirel_items"), 2200},
        {5, RunTimeStateStorage, QStringLiteral("control"), 512},
        {6, RunTimeStateStorage, QStringLiteral("panel"), 2048},
        {8, RunTimeStateStorage, QStringLiteral("video_input"), 20},
        {9, RunTimeStateStorage, QStringLiteral("misc_state"), 22},
        {11, RunTimeStateStorage, QStringLiteral("usage_tracker"), 5},
        {14, RunTimeStateStorage, QStringLiteral("fixture_template_state"), 128},
        {15, RunTimeStateStorage, QStringLiteral("output_colorimetry"), 128},
        {17, RunTimeStateStorage, QStringLiteral("calvio_profiles"), 512},
        {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0},
    };
}

uint16_t directoryVersion(const ArrayVersionMap &versions, Archive::ArrayId arrayId)
{
    // The map iterates by ascending version. With {40: {1}, 52: {1, 2}}, id 1 gives 40, id 2 gives
    // 52 and id 3 gives ProjectStreamVersion.
    for (const auto &[version, arrays] : versions) {
        if (arrays.count(arrayId))
            return version;
    }
    return ProjectStreamVersion;
}
