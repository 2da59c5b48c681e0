#pragma once
// The clipboard payloads of fixtures and groups made from the committed project (layout in
// ClipboardPayload.h), with the header of this process: the running program's version and its
// process id.
//
// Main thread (it reads the committed project and the canvas geometry).

#include "models/ClipboardPayload.h"

class Bitvector;

namespace ClipboardPayload {

Header currentHeader();

// The records of the committed fixtures whose ids are set, ascending, with the links among them
// (link -1 up to the template's link count - 1). With asStored false the positions and rotations
// are those the canvas shows, with the fixture's group placement in the edit preset applied.
ClipboardFixtures clipboardFixturesOf(const Bitvector &fixtureIds, bool asStored);
void writeClipboardFixtures(QDataStream &stream, const Bitvector &fixtureIds, bool asStored);

// The payload of the fixtures, with the bounds of their outlines without group placements.
QByteArray copyFixtures(const Bitvector &fixtureIds);
// The payload of the groups (200 bits): every member fixture once, as stored, the group records
// ascending with their placements in the edit preset, and the bounds with the placements.
QByteArray copyGroups(const Bitvector &groupIds);

// The link slots besides -1 of the template of a key, as the project or the fixture library holds
// it; -1 when neither does.
int templateLinkCount(const FixTemplateKey &key);

} // namespace ClipboardPayload
