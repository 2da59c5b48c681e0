#pragma once
// The camera-control password that a new or reset camera synchronisation record gets: one setting
// of the unit, "lumo" until the unit's settings give another at start-up (the key
// DefaultCameraPasswordKey of the settings store, read by loadDefaultCameraPassword). It is a credential of
// the camera connection: never put it into an undo text or a log line. Main thread only.

#include <QString>

class QSettings;

extern const char DefaultCameraPasswordKey[];

QString defaultCameraPassword();
void setDefaultCameraPassword(const QString &password);
// Takes the default from the store's key; a store without the key, or with an empty or non-text
// value, keeps the current default.
void loadDefaultCameraPassword(const QSettings &store);
