/*
 * Brings fixture templates into the project, finds them, and takes them out and back, keeping the
 * fixture usage tracker in step with the template array. A lookup asks the tracker for the key
 * first and turns to the library only if the project has no such template. Adding one clones it,
 * registers the clone and, for a key without a template index, creates a state and a colorimetry
 * object. Further helpers give a fixture its template's default values and clear recorded fixture
 * errors. The functions that change anything need an open edit transaction.
 */
#include "command_helpers/ProjectTemplates.h"

#include "fixture_library/FixtureLibrary.h"
#include "zentavo_objects/BaseFixture.h"
#include "zentavo_objects/FixtureErrors.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateState.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/OutputColorimetry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QVariant>

namespace {

// Main thread only, like the commands that use it.
LibraryTemplateLookup installedLookup;

const FixtureTemplate *libraryTemplate(const FixTemplateKey &key)
{
    // An installed lookup replaces the library altogether: if it returns null, the library is not
    // searched as well.
    if (installedLookup)
        return installedLookup(key);
    const FixtureLibrary *library = FixtureLibrary::instance();
    return library ? library->findFixtureTemplate(key) : nullptr;
}

// The tracker as the open transaction sees it, to read.
const FixtureUsageTracker *pendingTracker(Archive::ConstObjectPtr &holder)
{
    holder = Archive::getPendingObject(fixtureUsageTrackerRef);
    return holder.as<FixtureUsageTracker>();
}

// The tracker to edit; code FindError when the project has none.
FixtureUsageTracker &editedTracker(Archive::ObjectPtr &holder)
{
    holder = Archive::editObject(fixtureUsageTrackerRef);
    auto *tracker = holder.as<FixtureUsageTracker>();
    if (!tracker)
        throw Archive::archive_exception(Archive::FindError, Archive::CURRENT_DATABASE, fixtureUsageTrackerRef.arrayId,
                                         fixtureUsageTrackerRef.objectId);
    return *tracker;
}

// The parameters whose defaults a new fixture takes, before the two runs.
constexpr PID singleDefaults[] = {{204, 0}, {205, 0}, {206, 0}, {207, 0}, {207, 1},
                                  {207, 2}, {207, 3}, {208, 0}, {208, 1}, {208, 2}};
constexpr quint16 runIds[] = {209, 210};
// The bound is inclusive, so a run covers at most 256 instances.
constexpr quint16 lastRunInstance = 255;

void removeTemplate(Archive::ObjectId templateId, FixtureUsageTracker &tracker, RemovedTemplates &removed)
{
    // The object is fetched before its removal because the tracker and the removed list both need
    // it afterwards.
    const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId);
    Archive::removeObject(FIXTURE_TEMPLATE_ARRAY_ID, object);
    if (const auto *fixtureTemplate = object.as<FixtureTemplate>())
        tracker.removeTemplate(*fixtureTemplate);
    removed.push_back(object);
}

} // namespace

void setLibraryTemplateLookup(LibraryTemplateLookup lookup)
{
    installedLookup = std::move(lookup);
}

std::shared_ptr<const FixtureTemplate> findFixtureTemplate(const FixTemplateKey &key, int *projectTemplateId)
{
    Archive::ConstObjectPtr trackerHolder;
    if (const FixtureUsageTracker *tracker = pendingTracker(trackerHolder)) {
        const qint32 id = tracker->templateObjectId(key);
        if (id != -1) {
            // If no template comes back for the id, the search goes on in the library.
            // projectTemplateId is written only for a template found in the project, so the caller
            // must set it beforehand to tell the two cases apart.
            const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, Archive::ObjectId(id));
            if (auto projectTemplate = object.shareAs<FixtureTemplate>()) {
                if (projectTemplateId)
                    *projectTemplateId = id;
                return projectTemplate;
            }
        }
    }
    // The library owns its templates for as long as the process runs.
    if (const FixtureTemplate *found = libraryTemplate(key))
        return std::shared_ptr<const FixtureTemplate>(std::shared_ptr<const FixtureTemplate>(), found);
    return nullptr;
}

int ensureProjectTemplate(const FixTemplateKey &key)
{
    Archive::ConstObjectPtr trackerHolder;
    if (const FixtureUsageTracker *tracker = pendingTracker(trackerHolder)) {
        // A key already in the project gives its existing id, so repeated calls do not add a
        // second copy. The result is -1 when neither the project nor the library knows the key.
        if (const qint32 id = tracker->templateObjectId(key); id != -1)
            return id;
    }
    const FixtureTemplate *found = libraryTemplate(key);
    return found ? addTemplateToProject(*found) : -1;
}

int addTemplateToProject(const FixtureTemplate &libraryTemplate)
{
    // Starts as INVALID_OBJECT; the id used from here on is the one addObject writes back.
    Archive::ObjectId templateId = Archive::INVALID_OBJECT;
    Archive::addObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId, Archive::ObjectPtr(libraryTemplate.clone()));
    Archive::ObjectPtr trackerHolder;
    FixtureUsageTracker &tracker = editedTracker(trackerHolder);
    // The tracker is given the stored clone, read back as pending because it is not committed yet,
    // and not the library's object, which is no part of the project.
    const Archive::ConstObjectPtr copy = Archive::getPendingObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId);
    tracker.addTemplate(*copy.as<FixtureTemplate>());
    // A key that was in the project before finds its former state and colorimetry again.
    if (tracker.templateIndex(libraryTemplate.key) == -1)
        addFixtureTemplateStateObjects(libraryTemplate, tracker);
    return int(templateId);
}

int addFixtureTemplateStateObjects(const FixtureTemplate &fixtureTemplate, FixtureUsageTracker &tracker)
{
    Archive::ObjectId stateId = Archive::INVALID_OBJECT;
    auto state = std::make_unique<FixtureTemplateState>(fixtureTemplate.key);
    Archive::addObject(FIXTURE_TEMPLATE_STATE_ARRAY_ID, stateId, Archive::ObjectPtr(std::move(state)));
    // The state is read back from the array because the local pointer has been moved from.
    tracker.setTemplateIndex(
        *Archive::getPendingObject(FIXTURE_TEMPLATE_STATE_ARRAY_ID, stateId).as<FixtureTemplateState>());
    // The colorimetry object is added under the state's id, so one index serves both arrays: a
    // state stored at 5 asks for colorimetry at 5.
    Archive::ObjectId colorimetryId = stateId;
    Archive::addObject(OUTPUT_COLORIMETRY_ARRAY_ID, colorimetryId,
                       Archive::ObjectPtr(std::make_unique<OutputColorimetry>(fixtureTemplate)));
    return int(stateId);
}

void applyTemplateParameterDefaults(BaseFixture &fixture)
{
    // The fixture's templateId must be set before this call. The pending read also finds a
    // template added earlier in the same transaction; without a template the fixture stays
    // unchanged.
    const Archive::ConstObjectPtr object = Archive::getPendingObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture.templateId);
    const auto *fixtureTemplate = object.as<FixtureTemplate>();
    if (!fixtureTemplate)
        return;
    for (const PID &pid : singleDefaults)
        applyTemplateParameterDefault(fixture, *fixtureTemplate, pid);
    for (quint16 id : runIds) {
        // A run ends at the first instance the template lacks. With instances 0, 1 and 2 of id
        // 209, three defaults are set, instance 3 ends the run and id 210 starts again at 0.
        // Instances after a gap are not reached. The counter is wider than 8 bits, which lets it
        // pass 255 and end the loop.
        for (quint16 instance = 0; instance <= lastRunInstance; ++instance) {
            if (!applyTemplateParameterDefault(fixture, *fixtureTemplate, PID(id, instance)))
                break;
        }
    }
}

bool applyTemplateParameterDefault(BaseFixture &fixture, const FixtureTemplate &fixtureTemplate, const PID &pid)
{
    const Parameter *parameter = fixtureTemplate.findParameter(pid);
    // False means only that the template lacks the parameter. The runs stop on it, while the
    // single defaults ignore it and carry on.
    if (!parameter)
        return false;
    fixture.setParameterValue(pid, parameter->encodeValue(QVariant(uint(parameter->defaultValue))));
    return true;
}

RemovedTemplates removeFixtureTemplates(const Bitvector &templateIds)
{
    Archive::ObjectPtr trackerHolder;
    FixtureUsageTracker &tracker = editedTracker(trackerHolder);
    RemovedTemplates removed;
    // The templates asked for go without a check for use; only the second pass looks at that.
    for (uint32_t templateId : templateIds)
        removeTemplate(templateId, tracker, removed);
    // Then what no fixture uses any more; a record whose template is not in the array has
    // nothing to remove.
    Bitvector unused(FixtureUsageTracker::TemplateSlots);
    // Ids are collected first and removed afterwards, because removeTemplate changes the tracker
    // whose usage map is being walked here. The range check comes first, so that only ids below
    // TemplateSlots reach the usage query and the bit set.
    for (const auto &entry : tracker.templateUsage) {
        const quint32 templateId = entry.second.templateObjectId;
        if (templateId < FixtureUsageTracker::TemplateSlots && !tracker.isTemplateInUse(templateId) &&
            Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId).as<FixtureTemplate>())
            unused.set(templateId);
    }
    // These join the same list as the requested ones, so one restore brings back both kinds.
    for (uint32_t templateId : unused)
        removeTemplate(templateId, tracker, removed);
    return removed;
}

void restoreFixtureTemplates(RemovedTemplates &removed)
{
    Archive::ObjectPtr trackerHolder;
    FixtureUsageTracker &tracker = editedTracker(trackerHolder);
    // Each object returns to the array before the tracker counts it, as the counterpart of
    // removeTemplate.
    for (const Archive::ConstObjectPtr &object : removed) {
        Archive::restoreObject(FIXTURE_TEMPLATE_ARRAY_ID, object);
        if (const auto *fixtureTemplate = object.as<FixtureTemplate>())
            tracker.addTemplate(*fixtureTemplate);
    }
    // Emptied only after the whole loop, so an exception on the way leaves the list complete, and
    // a second call after success restores nothing.
    removed.clear();
}

void clearFixtureErrors(quint32 fixtureId)
{
    Bitvector one;
    one.set(fixtureId, true);
    clearFixtureErrors(one);
}

void clearFixtureErrors(const Bitvector &fixtureIds)
{
    const Archive::ConstObjectPtr pending = Archive::getPendingObject(fixtureErrorsRef);
    const auto *errors = pending.as<FixtureErrors>();
    if (!errors)
        return;
    // The errors are checked on the read-only object first, so the error object is not opened for
    // editing when none of the fixtures has errors.
    bool any = false;
    for (uint32_t fixtureId : fixtureIds) {
        if (errors->hasErrors(fixtureId)) {
            any = true;
            break;
        }
    }
    if (!any)
        return;
    const Archive::ObjectPtr edited = Archive::editObject(fixtureErrorsRef);
    auto *editable = edited.as<FixtureErrors>();
    // One fixture with errors is enough to get here, so removeFixture is also called for those
    // without: given 4 and 9 with errors only on 9, both are passed.
    for (uint32_t fixtureId : fixtureIds)
        editable->removeFixture(fixtureId);
}
