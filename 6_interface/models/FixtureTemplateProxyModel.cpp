/*
 * Filters template rows by a 32-bit mask of classes and orders them by name. setClassVisible
 * changes one bit and runs the filter again; filterAcceptsRow turns a row's class into the same
 * bit and tests it. Names for sorting come from the committed templates, with the base class's
 * comparison as the fallback.
 */
#include "models/FixtureTemplateProxyModel.h"

#include "models/CommittedObjects.h"
#include "models/FixtureTemplateModel.h"

#include "vortan_core/NaturalCompare.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/WellKnownObjects.h"

namespace ItemModels {

namespace {

// Classes 32 apart share a bit: 1 and 33 both give the value 2, so showing one shows the other.
quint32 classBit(int fixtureClass)
{
    // Modulo 32 with a non-negative result, so that -1 names bit 31 rather than shifting by -1.
    return quint32(1) << (unsigned(fixtureClass) % 32u);
}

Archive::ConstObjectPtr committedTemplate(const QModelIndex &index)
{
    bool ok = false;
    const uint id = index.data(ArchiveObjectModel::ObjectIdRole).toUInt(&ok);
    return ok ? committedObject(FIXTURE_TEMPLATE_ARRAY_ID, id) : Archive::ConstObjectPtr();
}

} // namespace

FixtureTemplateProxyModel::FixtureTemplateProxyModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    // Dynamic sorting only keeps up an order once a sort column is set; without this call the rows
    // would stay in source order.
    sort(0, Qt::AscendingOrder);
}

void FixtureTemplateProxyModel::setClassVisible(int fixtureClass, bool visible)
{
    const quint32 mask =
        visible ? m_visibleClasses | classBit(fixtureClass) : m_visibleClasses & ~classBit(fixtureClass);
    if (mask == m_visibleClasses)
        return;
    m_visibleClasses = mask;
    invalidateFilter();
}

bool FixtureTemplateProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!index.isValid())
        return false;
    const QVariant value = index.data(FixtureTemplateModel::FixtureClassRole);
    // A row that gives no class counts as class 0 and is shown when bit 0 is set.
    const int fixtureClass = value.canConvert<FixtureClass>() ? int(value.value<FixtureClass>()) : 0;
    return (m_visibleClasses & classBit(fixtureClass)) != 0;
}

bool FixtureTemplateProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (left.isValid() && right.isValid()) {
        const Archive::ConstObjectPtr leftObject = committedTemplate(left);
        const Archive::ConstObjectPtr rightObject = committedTemplate(right);
        const auto *leftTemplate = leftObject.as<FixtureTemplate>();
        const auto *rightTemplate = rightObject.as<FixtureTemplate>();
        if (leftTemplate && rightTemplate)
            return whitespaceInsensitiveLess(leftTemplate->name, rightTemplate->name);
    }
    // Taken when either template cannot be found, so that such rows still have an order.
    return QSortFilterProxyModel::lessThan(left, right);
}

} // namespace ItemModels
