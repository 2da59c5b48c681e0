#include "RedundancyNodeSupport.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "os/threads/Clock.h"
#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace redundancy_test {

namespace {

std::mutex outputMutex;

} // namespace

void say(const QString &line, bool stamped)
{
    std::lock_guard<std::mutex> lock(outputMutex);
    if (stamped)
        std::printf("%llu %s\n", static_cast<unsigned long long>(monotonicMs()), line.toUtf8().constData());
    else
        std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

Archive::DatabaseId createUnitProject(const FailoverProperties &failover, quint32 redundantLoops)
{
    ZentavoObjects::registerTypes();
    Archive::DatabaseSettings settings;
    settings.name = QStringLiteral("project");
    settings.streamVersion = ProjectStreamVersion;
    const std::vector<Archive::ArrayDefinition> arrays{
        {MISC_ARRAY_ID, 0x80000000u, QStringLiteral("misc"), 21},
        {MISC_STATE_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("misc_state"), 22},
        {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0},
    };
    const Archive::DatabaseId id = Archive::createDatabase(settings, arrays);
    Archive::setCurrentDatabaseId(id);
    Archive::EditTransaction transaction;
    Archive::ObjectId objectId = failoverPropertiesRef.objectId;
    Archive::addObject(MISC_ARRAY_ID, objectId, Archive::ObjectPtr(std::make_unique<FailoverProperties>(failover)));
    auto project = std::make_unique<ProjectProperties>();
    project->redundantNetworkLoops = redundantLoops;
    objectId = projectPropertiesRef.objectId;
    Archive::addObject(MISC_ARRAY_ID, objectId, Archive::ObjectPtr(std::move(project)));
    objectId = failoverNetworkStateRef.objectId;
    Archive::addObject(MISC_STATE_ARRAY_ID, objectId, Archive::ObjectPtr(std::make_unique<FailoverNetworkState>()));
    transaction.commit();
    return id;
}

} // namespace redundancy_test
