#pragma once
// The fixture library of a test program: one for the process, made and registered on first use,
// since its registration cannot be repeated. Its folders are an empty temporary folder; tests
// insert the templates they need into its cache.
//
// Main thread.

#include "fixture_library/DiskFixtureLibrary.h"
#include "fixture_library/FixtureLibrary.h"

#include <QTemporaryDir>

namespace remote_test {

inline DiskFixtureLibrary &processFixtureLibrary()
{
    static QTemporaryDir folder;
    static DiskFixtureLibrary *made = [] {
        auto *library = new DiskFixtureLibrary(folder.path(), folder.path(), 2, [] {});
        FixtureLibrary::setInstance(library);
        return library;
    }();
    return *made;
}

} // namespace remote_test
