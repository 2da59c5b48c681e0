#pragma once
// What reading an old project passes on to the project loader:
//  - legacyCanvasBackgroundImage: the encoded canvas background of streams before version 126,
//    which the loader moves into the project's ArchiveImageData;
//  - legacyVideoImage: the image that video properties of versions 61 to 125 hold, which the
//    loader stores as a frame of the frame store;
//  - legacyGroupPlacements: the placements that groups of streams up to version 6 held
//    themselves, by group id, which the presets of the same stream take over.
//
// Each thread has its own set. A project is read and taken over on one thread (the main thread
// opens projects), so an old stream read on another thread (a project peeked at by a worker) can
// neither leak into the project being opened nor race with it. The loader calls beginLegacyLoad
// on its thread before it reads a project stream, so that nothing of an earlier project is left,
// and empties each buffer it has used.

#include "zentavo_objects/PositionPreset.h"

#include <QByteArray>
#include <QtGlobal>

#include <map>

// Empties the calling thread's buffers and placements.
void beginLegacyLoad();

QByteArray &legacyCanvasBackgroundImage();
QByteArray &legacyVideoImage();
std::map<quint32, GroupPlacement> &legacyGroupPlacements();
