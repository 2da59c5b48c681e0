#pragma once
// The layout of the one project database ("Corvane") that the application object creates during
// its initialisation and keeps for the whole process: its settings, its directory table with the
// exact capacities, and the stream version at which each directory of a project was read.

#include "archive/ArchiveTypes.h"
#include "archive/ArrayDefinition.h"
#include "archive/DatabaseSettings.h"
#include "zentavo_objects/NewProjectData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class PlatformDefinition;

// Storage words of the directory table: project content saved with the project, the same with
// one object per file, and run-time state that is never saved and rebuilt by every load.
constexpr uint32_t ProjectContentStorage = 0x80000000u;
constexpr uint32_t ProjectContentPerObjectStorage = 0x80000001u;
constexpr uint32_t RunTimeStateStorage = 0x3FFFFFFFu;

Archive::DatabaseSettings projectDatabaseSettings();
// The 19 directories in their order, ended by the end-of-table row.
std::vector<Archive::ArrayDefinition> projectDirectoryTable();

// Stream version -> the directories whose objects were read at it (filled by the read).
using ArrayVersionMap = std::map<uint16_t, std::set<Archive::ArrayId>>;
// The first version, in ascending order, whose set holds the directory; the current stream
// version when none does (nothing was read for it, as in a new project).
uint16_t directoryVersion(const ArrayVersionMap &versions, Archive::ArrayId arrayId);

// What the read of a project file hands to the load.
struct DatabaseOpenParameters
{
    ArrayVersionMap arrayVersions;
};

// The hardware a project is loaded for: checkFlag goes to the compatibility check; liveProject
// builds the run-time state objects and runs the fix-ups.
struct PlatformInfo
{
    bool checkFlag = false;
    bool liveProject = true;
    std::shared_ptr<const PlatformDefinition> definition;
};
