#pragma once
// The settings stores of the tests: every QSettings of the test program, the application's
// default store included, lies in one temporary folder of the process.

#include <QSettings>
#include <QString>

namespace appengine_testing {

// Points the default store (organisation "CorvaneTests", application "appengine_tests") and
// every named store below a temporary folder; safe to call many times, effective once.
void useTemporarySettingsStores();

// The whole store as "key=value" lines in key order, so one failure shows all of it.
QString storeContents(QSettings &store);

} // namespace appengine_testing
