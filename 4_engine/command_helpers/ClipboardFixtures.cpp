/*
 * Takes decoded clipboard fixtures into the project in two stages: a check that ends at the first
 * refusal, then a paste that creates the fixtures, their seam items and their links in the open
 * transaction. Both walk the records in order and resolve each template by its key, the check to
 * judge and count, the paste to obtain a project template id. The paste does not repeat the tests
 * of position, rotation or capacity, so the check has to pass beforehand. The id map filled during
 * creation is what carries clipboard links over to the new fixtures.
 */
#include "command_helpers/ClipboardFixtures.h"

#include "command_helpers/CanvasPitchChange.h"
#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/ProjectTemplates.h"
#include "command_helpers/StackingOrder.h"

#include "platform_definitions/PlatformDefinition.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>

namespace {

// QT_TRANSLATE_NOOP only marks a literal for the translation catalogue; the lookup happens in
// QCoreApplication::translate, which must be given the same context, "QObject", to find the entry.
constexpr char unknownTypesText[] = QT_TRANSLATE_NOOP("QObject", "The clipboard contains unknown fixture types.");
constexpr char rotatedText[] =
    QT_TRANSLATE_NOOP("QObject", "The clipboard contains rotated fixtures that this platform doesn't support.");
constexpr char subfixturesText[] =
    QT_TRANSLATE_NOOP("QObject", "The clipboard contains subfixtures that this platform doesn't support");

constexpr char invalidText[] = QT_TRANSLATE_NOOP("QObject", "The clipboard contents are not valid.");

// The translated QString converts implicitly into a failed CheckResult, so callers can return this
// directly.
CheckResult clipboardFailure(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

bool hasFiniteGeometry(const ClipboardFixtures &clipboard)
{
    // An empty record list passes, and the links are not looked at.
    return std::all_of(clipboard.fixtures.begin(), clipboard.fixtures.end(), [](const ClipboardFixture &record) {
        return std::isfinite(record.x) && std::isfinite(record.y) && std::isfinite(record.rotation);
    });
}

QString invalidClipboardText()
{
    return QCoreApplication::translate("QObject", invalidText);
}

CheckResult checkClipboardFixtures(const std::vector<ClipboardFixture> &clipboardFixtures,
                                   CanvasPitchChange &pitchChange, const PlatformDefinition &platformDefinition)
{
    const bool subFixturesSupported = platformDefinition.features & PlatformFeature::SubFixtures;
    // Starts at the largest double so that the first new pitch replaces it. It keeps that value,
    // and is offered as such, when the records bring no new panel or sub-fixture template.
    double finestPitch = std::numeric_limits<double>::max();
    uint64_t fixtureCount = 0;
    uint64_t rootNodeCount = 0;
    // Distinct keys the project does not hold yet: each takes a slot of the template array.
    std::set<FixTemplateKey> newTemplates;
    for (const ClipboardFixture &record : clipboardFixtures) {
        // Stays -1 for a template that the library knows but the project does not hold yet; that
        // is what marks a template as new below.
        int projectTemplateId = -1;
        const std::shared_ptr<const FixtureTemplate> fixtureTemplate =
            findFixtureTemplate(record.key, &projectTemplateId);
        // Clipboard content comes from outside: a position that is no number cannot be placed
        // and counts as an unreadable record.
        if (!fixtureTemplate || !std::isfinite(record.x) || !std::isfinite(record.y))
            return clipboardFailure(unknownTypesText);
        // Finiteness is tested first, so isRotationSupported is not asked about NaN or infinity.
        if (!std::isfinite(record.rotation) || !platformDefinition.isRotationSupported(record.rotation))
            return clipboardFailure(rotatedText);
        const FixtureClass fixtureClass = fixtureTemplate->fixtureClass;
        if (projectTemplateId == -1) {
            // The set merges repeats: ten records of one new key need one template slot, yet each
            // still counts towards the fixture capacity.
            newTemplates.insert(record.key);
            // The smaller of both axes counts, so pitches of 2.6 and 3.9 give 2.6. Root nodes do
            // not influence the pitch.
            if (fixtureClass == FixtureClass::Fixture || fixtureClass == FixtureClass::Subdevice)
                finestPitch =
                    std::min({finestPitch, fixtureTemplate->horizontalPitch(), fixtureTemplate->verticalPitch()});
        }
        if (fixtureClass == FixtureClass::RootNode || fixtureClass == FixtureClass::Subdevice) {
            if (!subFixturesSupported)
                return clipboardFailure(subfixturesText);
        }
        // Sub-fixtures fall into the else branch and use up fixture capacity, not root node
        // capacity.
        if (fixtureClass == FixtureClass::RootNode)
            ++rootNodeCount;
        else
            ++fixtureCount;
    }
    // Without this the paste of templates beyond the array's slots would fail in its transaction.
    if (!newTemplates.empty()) {
        CheckResult types = checkFixtureTypeCapacity(newTemplates.size());
        if (!types)
            return types;
    }
    CheckResult capacity = checkFixtureCapacity(fixtureCount, rootNodeCount);
    if (!capacity)
        return capacity;
    // Reached only when nothing was refused, so a failed check leaves the pitch change record as
    // it was.
    pitchChange.offerPitch(finestPitch);
    return BOOST_OUTCOME_V2_NAMESPACE::success();
}

void pasteFixtures(const ClipboardFixtures &clipboard, const QPointF &offset, quint32 layerId, Bitvector &newFixtureIds,
                   std::map<quint32, quint32> &idMap)
{
    newFixtureIds.Base::reset();
    idMap.clear();
    const Archive::ObjectPtr trackerObject = Archive::editObject(fixtureUsageTrackerRef);
    auto *tracker = trackerObject.as<FixtureUsageTracker>();
    // Read once before the loop and advanced once after it, which puts the whole paste on one
    // stacking level.
    const qint32 stackingOrder = nextStackingOrder();
    for (const ClipboardFixture &record : clipboard.fixtures) {
        const int templateId = ensureProjectTemplate(record.key);
        if (templateId < 0)
            continue;
        auto fixture = std::make_shared<Fixture>(quint32(templateId));
        fixture->position = QPointF(record.x, record.y) + offset;
        fixture->rotation = wrapRotation(record.rotation);
        fixture->zOrder = stackingOrder;
        fixture->layerId = layerId;
        applyTemplateParameterDefaults(*fixture);
        // INVALID_OBJECT requests a free id. addObject writes the chosen id back, and the seam
        // items, layer, bit set and id map below depend on it.
        Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
        Archive::addObject(FIXTURE_ARRAY_ID, fixtureId, Archive::ObjectPtr(fixture));
        addSeamItems(fixtureId, quint32(templateId));
        if (tracker)
            tracker->addFixture(*fixture);
        // Membership is stored on both sides: layerId in the fixture and the fixture id in the
        // layer. They have to change together.
        const Archive::ObjectPtr layer = Archive::editObject(LAYER_ARRAY_ID, layerId);
        if (auto *edited = layer.as<Layer>())
            edited->addFixture(fixtureId);
        newFixtureIds.set(fixtureId, true);
        idMap.emplace(record.clipboardId, fixtureId);
    }
    advanceStackingOrder();
    // Links wait until the fixtures exist, because a link may point to a record later in the list.
    // An end that was skipped or is not in the clipboard has no map entry, and its link is
    // dropped.
    for (const ClipboardLink &link : clipboard.links) {
        const auto source = idMap.find(link.sourceId);
        const auto target = idMap.find(link.targetId);
        if (source != idMap.end() && target != idMap.end())
            setFixtureLink(source->second, link.linkIndex, target->second);
    }
}
