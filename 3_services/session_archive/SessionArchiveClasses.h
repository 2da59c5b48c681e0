#pragma once
// The class registry entries of the session archive: the three archived objects (1000
// "SessionFixtureLibraryData", 1002 "SessionNotificationEventData", 1016
// "SessionNotificationsSettings") and the four value records held inside 1000 (1001
// "FixtureLibraryData", 1013 "FixtureLibraryDetail", 1014 "FixtureTemplateCache", 1015
// "ManufacturersCache"), each with a factory of a default record.
//
// Registered before main runs by the session archive's own initialiser; the first call registers
// them and later calls do nothing. Any thread, or before main.

void registerSessionArchiveClasses();
