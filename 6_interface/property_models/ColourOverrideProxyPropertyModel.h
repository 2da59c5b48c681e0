#pragma once
// The live-control proxy of the selection's colour model. Which value objects drive it follows the
// overrides model (OverridesPropertyModel, not owned). The colour properties (4, 25 to 28, 30)
// follow its colour override (property 1), the gains (21 to 24) its gain override (3):
//   context 0 (groups, or ungrouped fixtures): overridden, the values aimed at the selection's
//     groups; not overridden (or mixed), the global values;
//   context 1 (grouped fixtures): not overridden, the values aimed at the fixtures' groups;
//     otherwise none;
//   context 2 (mixed, also an invalid one): none.
// Values aimed at groups drive a property of one group; with several groups the property shows no
// single value. Group ids from 200 up are left out, with one log line per rebuild. Main thread.

#include "property_models/ColourProxyPropertyModel.h"

#include "os/util/Bitvector.h"

#include <QPointer>

class ZentavoSelectionManager;

class ColourOverrideProxyPropertyModel : public ColourProxyPropertyModel
{
    Q_OBJECT

public:
    // The groups a group-aimed value may name.
    static constexpr size_t GroupSlots = 200;

    // The source and the overrides model are not owned; the selection manager defaults to the
    // application's.
    ColourOverrideProxyPropertyModel(AbstractPropertyModel *source, AbstractPropertyModel *overrides, QObject *parent,
                                     ZentavoSelectionManager *selection = nullptr);

    // Property 0 of the overrides model: 0 global, 1 group, 2 mixed (also when invalid).
    int overrideContext() const;
    void overrideContextChanged();
    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override;
    void projectOpened() override { readLiveControlEnabled(); }

protected:
    void takeControls() override;

private:
    ZentavoSelectionManager *selection() const;
    Bitvector relevantGroups() const;

    QPointer<AbstractPropertyModel> m_overrides;
    ZentavoSelectionManager *m_selection;
};
