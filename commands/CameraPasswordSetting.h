#pragma once
// The camera-control password that a new or reset camera synchronisation record gets: one setting
// of the unit, "lumo" until the unit's settings give another at start-up. It is a credential of
// the camera connection: never put it into an undo text or a log line. Main thread only.

#include <QString>

QString defaultCameraPassword();
void setDefaultCameraPassword(const QString &password);
