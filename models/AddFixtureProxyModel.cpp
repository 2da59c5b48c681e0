/*
 * Hides the panel types whose template the fixture painter refuses: the proxy asks the painter row
 * by row, with the key read from column 0 of the source.
 */
#include "models/AddFixtureProxyModel.h"

#include "appengine/tools/FixturePainter.h"

#include "zentavo_objects/FixTemplateKey.h"

AddFixtureProxyModel::AddFixtureProxyModel(PanelTopology *, FixturePainter *painter, StateMachine *, QObject *parent)
    : QSortFilterProxyModel(parent), m_painter(painter)
{ }

AddFixtureProxyModel::~AddFixtureProxyModel() = default;

bool AddFixtureProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_painter)
        return true;
    const QVariant key = sourceModel()->index(sourceRow, 0, sourceParent).data(TemplateKeyRole);
    // Without this test a row lacking a key would be judged by a default-constructed one.
    if (!key.canConvert<FixTemplateKey>())
        return true;
    return m_painter->isTemplateAllowed(key.value<FixTemplateKey>());
}
