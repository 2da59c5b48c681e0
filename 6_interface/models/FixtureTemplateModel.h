#pragma once
// The fixture templates of the open project (template array 1) as a flat list, one row per
// template in array order, named by the template's Name; role 258 gives the row's FixTemplateKey
// and role 259 its FixtureClass, read from the committed template at the time of the call. The
// platform configuration makes one and drives it: projectOpened reloads it, projectClosed empties
// it, fixtureTemplatesChanged follows every committed change of the array (new templates appended,
// changed ones signalled in place, deleted ones removed).
//
// In its own namespace because the configuration's role of the same name (ItemModelRoles.h) is
// the interface it implements. Main thread only.

#include "models/ItemModelRoles.h"

#include "appengine/object_models/ArchiveObjectModel.h"

namespace ItemModels {

class FixtureTemplateModel : public ArchiveObjectModel, public virtual ::FixtureTemplateModel
{
public:
    static constexpr int TemplateKeyRole = Qt::UserRole + 2;
    static constexpr int FixtureClassRole = Qt::UserRole + 3;

    explicit FixtureTemplateModel(QObject *parent = nullptr);

    // In one model reset: a row per committed template; ids that have a row are kept.
    void reload();
    void clear();
    void onFixtureTemplateArrayChange(const Archive::ArrayChangeSignal &signal);

    void projectOpened() override { reload(); }
    void projectClosed() override { clear(); }
    void fixtureTemplatesChanged(const Archive::ArrayChangeSignal &change) override
    {
        onFixtureTemplateArrayChange(change);
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

} // namespace ItemModels
