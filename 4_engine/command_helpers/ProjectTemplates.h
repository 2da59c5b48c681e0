#pragma once
// The project's own copies of the fixture templates its fixtures use (the fixture template
// array), and the bookkeeping around them: finding a template for a key, copying a library
// template into the project on first use with its state objects, a new fixture's parameter
// defaults, dropping unused templates and putting them back, and clearing a fixture's errors.
// The usage trackers of a loaded project are rebuilt by rebuildUsageTrackers
// (zentavo_objects/UsageTrackerFill.h).
//
// All but findFixtureTemplate write to the current project and run inside the calling thread's
// open edit transaction, normally a command's; database failures (Archive::archive_exception)
// propagate to it. Main thread.

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/PID.h"
#include "zentavo_objects/UsageTrackerFill.h"

#include "archive/ObjectHandle.h"
#include "os/util/Bitvector.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class BaseFixture;
class FixtureTemplate;
class FixtureUsageTracker;

// Where templates the project does not hold come from: by default the application's fixture
// library (none registered: no template). Tests and tools install their own; an empty function
// returns to the default.
using LibraryTemplateLookup = std::function<const FixtureTemplate *(const FixTemplateKey &)>;
void setLibraryTemplateLookup(LibraryTemplateLookup lookup);

// The project's template of the key when the fixture usage tracker (as the open transaction sees
// it) records one and the committed template array holds it; its id is then stored through
// projectTemplateId (which is otherwise left as it was). Else the library's template, else null.
// The result shares ownership of the project's copy, so it stays valid after later commits.
std::shared_ptr<const FixtureTemplate> findFixtureTemplate(const FixTemplateKey &key, int *projectTemplateId);

// The project template id of the key, copying the library's template into the project when the
// project has none; -1 when neither knows the key.
int ensureProjectTemplate(const FixTemplateKey &key);
// Adds a copy of the library template under the next free id and records it in the fixture
// usage tracker; the key's state objects are created when it has none yet. Returns the new id.
int addTemplateToProject(const FixtureTemplate &libraryTemplate);
// Creates the key's FixtureTemplateState (template state array) and, under the same id, the
// OutputColorimetry built from the template; records key -> id in the tracker. Returns the id.
int addFixtureTemplateStateObjects(const FixtureTemplate &fixtureTemplate, FixtureUsageTracker &tracker);

// Gives the fixture the defaults of its template's parameters (the template as the transaction
// sees it): (204, 0) to (208, 2), then the runs (209, i) and (210, i) from instance 0, each
// ending at the first instance the template lacks and after 255.
void applyTemplateParameterDefaults(BaseFixture &fixture);
// One of them: false when the template has no such parameter.
bool applyTemplateParameterDefault(BaseFixture &fixture, const FixtureTemplate &fixtureTemplate, const PID &pid);

// Removed templates, in removal order, each with the ids Archive::restoreObject needs.
using RemovedTemplates = std::vector<Archive::ConstObjectPtr>;
// Removes the templates of the set (ascending), then every template the tracker records that no
// fixture uses any more, and forgets them in the tracker.
RemovedTemplates removeFixtureTemplates(const Bitvector &templateIds);
// Puts them back under their ids in list order, records them again and empties the list.
void restoreFixtureTemplates(RemovedTemplates &removed);

// Removes the fixture's, or the fixtures', entries from FixtureErrors; the object is edited only
// when one of them has errors.
void clearFixtureErrors(quint32 fixtureId);
void clearFixtureErrors(const Bitvector &fixtureIds);
