#pragma once
// The two helpers of the paste commands over fixtures copied to the clipboard (ClipboardRecords.h):
// the check of their prepare step (does this project on this platform take the fixtures, and what
// must the canvas pitch become) and the paste of their first redo, which creates the fixtures with
// their links. Main thread.

#include "command_helpers/CapacityChecks.h"
#include "command_helpers/ClipboardRecords.h"

#include "zentavo_objects/FixTemplateKey.h"

#include "os/util/Bitvector.h"

#include <QPointF>
#include <QString>
#include <QtGlobal>

#include <map>
#include <vector>

class CanvasPitchChange;
class PlatformDefinition;

// Whether every position and rotation of the records is a finite number, so that the canvas can
// place them; clipboard content comes from outside the program and is checked before anything
// else.
bool hasFiniteGeometry(const ClipboardFixtures &clipboard);
// The refusal of clipboard content that fails such a check: "The clipboard contents are not
// valid.", translated in the context "QObject".
QString invalidClipboardText();

// Reads the committed project. Per record in order, the first failure ends the check: a template
// neither the project nor the library knows, or a position that is not finite ("unknown fixture
// types"); a rotation the platform does not support or that is not finite ("rotated fixtures");
// a root node or sub-fixture without the platform's sub-fixture capability ("subfixtures"). Then
// the templates new to the project must fit the fixture template array, and the fixtures and root
// nodes the project's capacity. On success the finest pitch of the new panel and sub-fixture
// templates is offered to the pitch change record.
CheckResult checkClipboardFixtures(const std::vector<ClipboardFixture> &clipboardFixtures,
                                   CanvasPitchChange &pitchChange, const PlatformDefinition &platformDefinition);

// Inside the command's open edit transaction: creates the fixtures in clipboard order in the
// layer, at their position plus the offset with their rotation brought into (-180, 180], all at
// the next stacking order number (which then advances once), copying templates into the project
// as needed, with their parameter defaults and seam items. Links between pasted fixtures are
// made again; links to fixtures outside the clipboard are dropped. newFixtureIds (its bits
// cleared first, its size kept unless an id lies beyond it) and idMap (clipboard id -> new id,
// emptied first) receive the new fixtures. A record whose template has gone since the check is
// left out. Database failures propagate to the command.
void pasteFixtures(const ClipboardFixtures &clipboard, const QPointF &offset, quint32 layerId, Bitvector &newFixtureIds,
                   std::map<quint32, quint32> &idMap);
