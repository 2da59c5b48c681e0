/*
 * Enters the session archive's object and value classes in the process-wide class registry, under
 * the type codes that their streams carry. The public function runs the registration through a
 * once flag, so it can be called from several places and threads.
 */
#include "session_archive/SessionArchiveClasses.h"

#include "session_archive/SessionFixtureLibraryData.h"
#include "session_archive/SessionNotificationEventData.h"
#include "session_archive/SessionNotificationsSettings.h"

#include "archive/ClassRegistry.h"

#include <mutex>

namespace {

void registerClasses()
{
    Archive::ClassRegistry &registry = Archive::ClassRegistry::instance();
    registry.registerObjectClass<SessionFixtureLibraryData>(SessionFixtureLibraryData::staticTypeId(),
                                                            QStringLiteral("SessionFixtureLibraryData"));
    // The code must be the one SessionFixtureLibraryData::write puts around each pack header. The
    // registered name differs from the C++ alias, so renaming the alias must not change the
    // string.
    registry.registerValueClass<FixtureLibraryPackData>(SessionFixtureLibraryData::PackDataCode,
                                                        QStringLiteral("FixtureLibraryData"));
    registry.registerObjectClass<SessionNotificationEventData>(SessionNotificationEventData::staticTypeId(),
                                                               QStringLiteral("SessionNotificationEventData"));
    registry.registerValueClass<FixtureLibraryDetail>(SessionFixtureLibraryData::LibraryDetailCode,
                                                      QStringLiteral("FixtureLibraryDetail"));
    registry.registerValueClass<FixtureTemplateCache>(SessionFixtureLibraryData::TemplateCacheCode,
                                                      QStringLiteral("FixtureTemplateCache"));
    registry.registerValueClass<ManufacturersCache>(SessionFixtureLibraryData::ManufacturersCacheCode,
                                                    QStringLiteral("ManufacturersCache"));
    registry.registerObjectClass<SessionNotificationsSettings>(SessionNotificationsSettings::staticTypeId(),
                                                               QStringLiteral("SessionNotificationsSettings"));
}

} // namespace

void registerSessionArchiveClasses()
{
    // The flag needs no run-time construction, so the call also works during static
    // initialisation. If a registration throws, the flag stays unset and the next call runs them
    // all again.
    static std::once_flag registered;
    std::call_once(registered, registerClasses);
}
