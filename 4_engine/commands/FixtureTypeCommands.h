#pragma once
// The undoable change of the selected panels' fixture type, and the move of fixtures to another
// layer. A type change copies the new template into the project when needed (the canvas pitch may
// follow), drops templates no fixture uses any more, gives the fixtures the new template's
// parameter defaults, lays them out again for the new size (FixtureLayout.h), rebuilds their
// adjustment items and unbinds them from their panels; undo puts every template, value and object
// back under the same ids. Main thread only.

#include "command_helpers/CanvasPitchChange.h"
#include "command_helpers/ProjectTemplates.h"
#include "commands/ArchiveCommand.h"
#include "commands/FixtureAssociationCommands.h"

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/PID.h"

#include "archive/ObjectHandle.h"
#include "os/util/Bitvector.h"

#include <QByteArray>
#include <QPointF>

#include <map>

class ChangeFixtureTypeCommand : public ArchiveCommand
{
public:
    ChangeFixtureTypeCommand(const Bitvector &fixtureIds, const FixTemplateKey &templateKey,
                             QUndoCommand *parent = nullptr);

    // Refuses silently a key that names no panel template, or a selection without a panel of
    // another type; a template new to a project without room for it with the capacity text.
    // Keeps only the panels that change; those bound to a panel are unbound by the change.
    bool prepare() override;
    const Bitvector &fixtures() const { return m_fixtures; }

protected:
    void redoApply() override;
    void undoApply() override;

private:
    // Both directions: the template ids, tracker counts, parameter values, the adjustment items
    // of the first redo, the templates left unused, the positions and the canvas pitch.
    void swapTemplates();
    void exchangeAdjustmentItems();

    Bitvector m_fixtures;
    FixTemplateKey m_templateKey;
    // Fixture id -> the template id the fixture does not have now.
    std::map<quint32, quint32> m_templates;
    std::map<quint32, QPointF> m_positions;
    CanvasPitchChange m_pitchChange;
    RemovedTemplates m_removedTemplates;
    NodeAddressChanges m_nodeAddresses;
    // Fixture id -> the adjustment items (and parameter values) the fixture does not have now.
    std::map<quint32, Archive::ConstObjectPtr> m_keptItems;
    std::map<quint32, std::map<PID, QByteArray>> m_parameters;
};

class SendFixturesToLayerCommand : public ArchiveCommand
{
public:
    SendFixturesToLayerCommand(const Bitvector &fixtureIds, quint32 layerId, QUndoCommand *parent = nullptr);

    // Refuses silently a target that is no committed layer, and a selection already on it.
    bool prepare() override;

protected:
    void redoApply() override;
    void undoApply() override;

private:
    quint32 m_layerId;
    // Fixture id -> the layer it is not on now.
    std::map<quint32, quint32> m_layers;
    Bitvector m_fixtures;
};
