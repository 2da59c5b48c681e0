/*
 * Tells whether a number of new objects still fits into the project, as success or as a translated
 * message that says how many are still possible. The checks subtract what is used from a limit and
 * pass the rest to one comparison. Fixture types, groups and layers take both numbers from their
 * archive array, fixtures and root nodes from the usage tracker. Nothing is reserved, so an answer
 * holds only until objects are added. Two further functions name a kind of fixture and find the
 * kind that a selection of panels shares.
 */
#include "command_helpers/CapacityChecks.h"

#include "command_helpers/ProjectTemplates.h"

#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QCoreApplication>

namespace {

// The macro only marks the text for translation; check looks it up at run time. translate fills %n
// from the plural number, and arg fills %1 with the remaining capacity.
constexpr char fixtureTypesText[] = QT_TRANSLATE_NOOP(
    "QObject", "There is insufficient capacity to add %n fixture types in this project.\nYou can only add %1 more.");
constexpr char fixturesText[] = QT_TRANSLATE_NOOP(
    "QObject", "There is insufficient capacity to add %n fixtures in this project.\nYou can only add %1 more.");
constexpr char rootNodesText[] = QT_TRANSLATE_NOOP(
    "QObject", "There is insufficient capacity to add %n root nodes in this project.\nYou can only add %1 more.");
constexpr char groupsText[] = QT_TRANSLATE_NOOP(
    "QObject", "There is insufficient capacity to add %n groups in this project.\nYou can only add %1 more.");
constexpr char layersText[] = QT_TRANSLATE_NOOP(
    "QObject", "There is insufficient capacity to add %n layers in this project.\nYou can only add %1 more.");

// A project file may hold more than a limit; the difference must not wrap.
uint64_t remaining(uint64_t limit, uint64_t used)
{
    // With a limit of 100 and 120 used the result is 0, not a huge unsigned number.
    return used >= limit ? 0 : limit - used;
}

CheckResult check(uint64_t count, uint64_t remainingCapacity, const char *text)
{
    // An exact fit passes: 5 requested with 5 left is a success.
    if (count <= remainingCapacity)
        return BOOST_OUTCOME_V2_NAMESPACE::success();
    // The plural number is an int; a larger request still reads as a large number.
    const int plural = count > uint64_t(INT32_MAX) ? INT32_MAX : int(count);
    return QCoreApplication::translate("QObject", text, nullptr, plural).arg(remainingCapacity);
}

CheckResult checkArray(Archive::ArrayId arrayId, uint64_t count, const char *text)
{
    return check(count, remaining(Archive::arrayCapacity(arrayId), Archive::objectCount(arrayId)), text);
}

} // namespace

CheckResult checkFixtureTypeCapacity(uint64_t count)
{
    return checkArray(FIXTURE_TEMPLATE_ARRAY_ID, count, fixtureTypesText);
}

CheckResult checkFixtureCapacity(uint64_t fixtureCount, uint64_t rootNodeCount)
{
    const Archive::ConstObjectPtr object = Archive::getObject(fixtureUsageTrackerRef);
    const auto *tracker = object.as<FixtureUsageTracker>();
    // Without a tracker nothing counts as used, so the whole capacity is available.
    const uint64_t fixtures = tracker ? tracker->fixtureCount : 0;
    const uint64_t rootNodes = tracker ? tracker->rootNodeCount : 0;
    // Fixtures come first: when both limits are exceeded, only the message about fixtures is
    // returned.
    CheckResult result = check(fixtureCount, remaining(FixtureUsageTracker::FixtureCapacity, fixtures), fixturesText);
    if (!result)
        return result;
    return check(rootNodeCount, remaining(FixtureUsageTracker::RootNodeCapacity, rootNodes), rootNodesText);
}

CheckResult checkGroupCapacity(uint64_t count)
{
    return checkArray(GROUP_ARRAY_ID, count, groupsText);
}

CheckResult checkLayerCapacity(uint64_t count)
{
    return checkArray(LAYER_ARRAY_ID, count, layersText);
}

QString fixtureKindName(uint32_t fixtureClass, int count)
{
    // Indexed by the numeric fixture class, so the order of the names must follow the values of
    // that enumeration.
    static const char *const names[] = {
        QT_TRANSLATE_NOOP("QObject", "panel"),
        QT_TRANSLATE_NOOP("QObject", "root node"),
        QT_TRANSLATE_NOOP("QObject", "sub-fixture"),
        QT_TRANSLATE_NOOP("QObject", "Sorel"),
    };
    static const char device[] = QT_TRANSLATE_NOOP("QObject", "device");
    // A class of 4 or more lies past the table and reads as "device".
    const char *name = fixtureClass < std::size(names) ? names[fixtureClass] : device;
    return QCoreApplication::translate("QObject", name, nullptr, count);
}

int commonFixtureKind(const Bitvector &panelIds)
{
    // Stays -1 for an empty selection and for one in which no panel has a template that can be
    // found.
    int kind = -1;
    bool found = false;
    for (uint32_t panelId : panelIds) {
        const Archive::ConstObjectPtr object = Archive::getObject(PANEL_ARRAY_ID, panelId);
        const auto *panel = object.as<Panel>();
        // Ids without a panel are passed over and do not spoil the result: two panels of class 1
        // and one unknown id still give 1.
        if (!panel)
            continue;
        const auto fixtureTemplate = findFixtureTemplate(panel->key, nullptr);
        if (!fixtureTemplate)
            continue;
        const int fixtureClass = int(fixtureTemplate->fixtureClass);
        if (!found) {
            kind = fixtureClass;
            found = true;
        } else if (fixtureClass != kind) {
            // One panel of another class settles the answer, so the rest is not looked up.
            return -1;
        }
    }
    return kind;
}
