/*
 * Changes the panel type of fixtures and moves fixtures between layers, each as an undoable
 * command. For a type change, prepare narrows the fixtures to those that really change and settles
 * their new positions; the first redo obtains the template and saves what the fixtures had, and
 * later runs exchange the saved state with the present one. lastAction() tells the first run from
 * the later ones. Templates left without users are removed and kept in m_removedTemplates, so that
 * the next run can restore them before fixtures refer to them again.
 */
#include "commands/FixtureTypeCommands.h"

#include "command_helpers/CapacityChecks.h"
#include "command_helpers/FixtureEditHelpers.h"
#include "commands/FixtureLayout.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <memory>
#include <set>
#include <utility>

namespace {

constexpr size_t TypeChangeTemplateBits = 128;

const char ChangeTypeText[] = QT_TRANSLATE_NOOP("QObject", "Change Fixture Type");
const char SendToLayerText[] = QT_TRANSLATE_NOOP("QObject", "Send Fixtures To Layer");

bool isPanelTemplate(const FixtureTemplate *fixtureTemplate)
{
    return fixtureTemplate && fixtureTemplate->fixtureClass == FixtureClass::Fixture;
}

void swapFixturePositions(std::map<quint32, QPointF> &positions)
{
    for (auto &[id, position] : positions) {
        const Archive::ObjectPtr object = Archive::editObject(FIXTURE_ARRAY_ID, id);
        if (auto *fixture = object.as<Fixture>())
            std::swap(fixture->position, position);
    }
}

} // namespace

ChangeFixtureTypeCommand::ChangeFixtureTypeCommand(const Bitvector &fixtureIds, const FixTemplateKey &templateKey,
                                                   QUndoCommand *parent)
    : ArchiveCommand(translatedUndoText<ChangeTypeText>, parent), m_fixtures(fixtureIds), m_templateKey(templateKey)
{ }

bool ChangeFixtureTypeCommand::prepare()
{
    int projectId = -1;
    const auto newTemplate = findFixtureTemplate(m_templateKey, &projectId);
    if (!isPanelTemplate(newTemplate.get()))
        return false;
    // A negative project id means the project does not hold the template yet, so there must be
    // room for one more type. This refusal sets an error, while the other ones in prepare are
    // silent.
    if (projectId < 0) {
        if (const CheckResult room = checkFixtureTypeCapacity(1); !room) {
            setError(room.error());
            return false;
        }
    }
    // Only panels of another type change; a fixture left out keeps its panel binding.
    for (const quint32 id : Bitvector(m_fixtures)) {
        const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, id);
        const auto *fixture = object.as<Fixture>();
        const auto templateObject =
            fixture ? Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId) : Archive::ConstObjectPtr();
        const auto *present = templateObject.as<FixtureTemplate>();
        if (!fixture || !isPanelTemplate(present) || present->key == m_templateKey) {
            // The loop runs over a copy of the set, so clearing a bit here does not disturb it.
            m_fixtures.reset(id);
            continue;
        }
        // The held 0 is exchanged with the fixture's address on redo, which clears the binding and
        // keeps the old address for undo.
        if (fixture->nodeAddress != 0)
            m_nodeAddresses[id] = 0;
    }
    if (!m_fixtures.any())
        return false;
    if (projectId < 0)
        m_pitchChange.offerTemplatePitch(*newTemplate);

    // Only now does m_fixtures hold just the fixtures that change, so the others get no new
    // position from the layout.
    m_positions = layoutForTemplateSize(captureFixtureLayout(m_fixtures), newTemplate->horizontalPixels,
                                        newTemplate->verticalPixels);
    // When the pitch changes, the pitch record rescales every fixture's position from the one it
    // has now: the new layout goes into that record, rescaled, in place of the present position.
    const auto canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    if (canvas && !m_pitchChange.fixturePositions.empty()) {
        const double oldPitch = CanvasPitchChange::effectivePitch(*canvas);
        // When pitch is interpolated after the change, the record's own pitch counts, or the
        // canvas's if the record has none; otherwise the new pitch is 1.0.
        const double newPitch =
            m_pitchChange.interpolatedAfter(*canvas) ? m_pitchChange.pixelPitch.value_or(canvas->pixelPitch) : 1.0;
        for (auto entry = m_positions.begin(); entry != m_positions.end();) {
            const auto rescaled = m_pitchChange.fixturePositions.find(entry->first);
            if (rescaled == m_pitchChange.fixturePositions.end()) {
                ++entry;
                continue;
            }
            // The layout's position is still in the old pitch. Going from pitch 2 to 4, a position
            // of (10, 6) is stored as (20, 12).
            rescaled->second = entry->second * (newPitch / oldPitch);
            // The entry leaves m_positions so that only the pitch record writes this fixture's
            // position; swapTemplates applies both records one after the other.
            entry = m_positions.erase(entry);
        }
    }
    return true;
}

void ChangeFixtureTypeCommand::swapTemplates()
{
    const bool first = lastAction() == NoActionYet;
    const Archive::ObjectPtr trackerObject = Archive::editObject(fixtureUsageTrackerRef);
    auto *tracker = trackerObject.as<FixtureUsageTracker>();
    std::set<quint32> previousTemplates;
    for (auto &[id, templateId] : m_templates) {
        const Archive::ObjectPtr object = Archive::editObject(FIXTURE_ARRAY_ID, id);
        auto *fixture = object.as<Fixture>();
        if (!fixture)
            continue;
        // The tracker is told before and after the exchange, because the fixture has to be taken
        // out under its old template and entered under the new one.
        if (tracker)
            tracker->removeFixture(*fixture);
        std::swap(fixture->templateId, templateId);
        // After the exchange, templateId holds the template the fixture has just left.
        previousTemplates.insert(templateId);
        if (tracker)
            tracker->addFixture(*fixture);
        // The values the fixture had come back on undo, not the old template's defaults.
        if (first) {
            // The first run saves the old values before the defaults of the template now set
            // overwrite them. From then on the two sets of values just change places, so a redo
            // brings back what the fixture had before the undo.
            m_parameters[id] = fixture->parameterValues;
            applyTemplateParameterDefaults(*fixture);
        } else {
            std::swap(fixture->parameterValues, m_parameters[id]);
        }
    }
    if (first) {
        for (const auto &[id, templateId] : m_templates) {
            const Archive::ConstObjectPtr items = Archive::getObject(MIREL_ITEMS_ARRAY_ID, id);
            // The pending fixture is read because its new templateId was set in this same run, and
            // the fresh items are made for that template.
            const Archive::ConstObjectPtr object = Archive::getPendingObject(FIXTURE_ARRAY_ID, id);
            const auto *fixture = object.as<Fixture>();
            if (!items.as<MirelItems>() || !fixture)
                continue;
            m_keptItems[id] = items;
            Archive::replaceObject(MIREL_ITEMS_ARRAY_ID, id, items.sequence(),
                                   Archive::ObjectPtr(std::make_shared<MirelItems>(id, fixture->templateId)));
        }
    }
    Bitvector unused(TypeChangeTemplateBits);
    for (const quint32 templateId : previousTemplates) {
        // Tested only after the whole loop: if two fixtures leave template 3, it is still in use
        // after the first of them. Without a tracker no template is removed.
        if (tracker && !tracker->isTemplateInUse(templateId))
            unused.set(templateId, true);
    }
    if (unused.any())
        m_removedTemplates = removeFixtureTemplates(unused);
    swapFixturePositions(m_positions);
    m_pitchChange.apply();
}

void ChangeFixtureTypeCommand::exchangeAdjustmentItems()
{
    for (auto &[id, kept] : m_keptItems) {
        const Archive::ConstObjectPtr present = Archive::getObject(MIREL_ITEMS_ARRAY_ID, id);
        if (!present)
            continue;
        // A clone goes into the archive and the object found there is kept for the next run.
        // Fixtures that had no items on the first run are not in m_keptItems and are passed over.
        Archive::replaceObject(MIREL_ITEMS_ARRAY_ID, id, present.sequence(), Archive::ObjectPtr(kept->clone()));
        kept = present;
    }
}

void ChangeFixtureTypeCommand::redoApply()
{
    const bool first = lastAction() == NoActionYet;
    if (first) {
        const int templateId = ensureProjectTemplate(m_templateKey);
        // Without a template id, m_templates stays empty and this run changes no fixture.
        if (templateId < 0)
            return;
        // The map is filled here and not in prepare, since a template new to the project has no id
        // until ensureProjectTemplate returns one.
        for (const quint32 id : m_fixtures)
            m_templates[id] = quint32(templateId);
    } else {
        restoreFixtureTemplates(m_removedTemplates);
    }
    swapTemplates();
    // On the first run swapTemplates has already put fresh items in place; exchanging them here
    // would bring the old template's items back.
    if (!first)
        exchangeAdjustmentItems();
    swapNodeAddresses(m_nodeAddresses);
}

void ChangeFixtureTypeCommand::undoApply()
{
    // The old templates have to exist again before swapTemplates points the fixtures at them. That
    // call may in turn remove the new template, which a later redo restores in the same way.
    restoreFixtureTemplates(m_removedTemplates);
    swapTemplates();
    exchangeAdjustmentItems();
    swapNodeAddresses(m_nodeAddresses);
}

SendFixturesToLayerCommand::SendFixturesToLayerCommand(const Bitvector &fixtureIds, quint32 layerId,
                                                       QUndoCommand *parent)
    : ArchiveCommand(translatedUndoText<SendToLayerText>, parent), m_layerId(layerId), m_fixtures(fixtureIds)
{ }

bool SendFixturesToLayerCommand::prepare()
{
    // A layer deleted in the meantime would be opened again by the fixtures' layer fields.
    if (!Archive::getObject(LAYER_ARRAY_ID, m_layerId).as<Layer>())
        return false;
    for (const quint32 id : m_fixtures) {
        const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, id);
        const auto *fixture = object.as<Fixture>();
        // Fixtures already on the layer are left out. With fixture 4 on layer 1, fixture 5 on
        // layer 2 and layer 2 as the target, only 4 is entered; if none is left, the command is
        // refused.
        if (fixture && fixture->layerId != m_layerId)
            m_layers[id] = m_layerId;
    }
    // From here on m_layers alone says which fixtures move.
    m_fixtures = Bitvector();
    return !m_layers.empty();
}

void SendFixturesToLayerCommand::redoApply()
{
    // The map holds the target layer before this call and the former layers after it, which is why
    // undo makes the same call.
    swapFixtureLayers(m_layers);
}

void SendFixturesToLayerCommand::undoApply()
{
    swapFixtureLayers(m_layers);
}
