/*
 * Decides row by row which profiles of an AvailableProfiles source pass the key filter; setKey
 * re-runs that decision, and accepts holds the rule, so other code can ask it about a key without
 * a row.
 */
#include "widgets/calvio/FixTemplateKeyFilter.h"

#include "widgets/calvio/AvailableProfiles.h"

namespace Calvio::Models {

FixTemplateKeyFilter::FixTemplateKeyFilter(QObject *parent) : QSortFilterProxyModel(parent) { }

void FixTemplateKeyFilter::setKey(quint32 key)
{
    if (key == m_key)
        return;
    m_key = key;
    invalidateFilter();
}

void FixTemplateKeyFilter::setSourceModel(AvailableProfiles *source)
{
    // Set before the base call, as the reset there can already lead to filterAcceptsRow, which
    // reads m_source.
    m_source = source;
    QSortFilterProxyModel::setSourceModel(source);
}

bool FixTemplateKeyFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (m_key == NoFilter)
        return true;
    if (!m_source)
        return false;
    const std::shared_ptr<const CachedProfile> profile = m_source->profileAt(m_source->index(sourceRow, 0));
    if (!profile)
        return false;
    return accepts(profile->metadata.identity, m_key);
}

bool FixTemplateKeyFilter::accepts(const FixTemplateKey &key, quint32 filterKey)
{
    if (filterKey == NoFilter)
        return true;
    // For example, 0x1234FFFF passes the keys of manufacturer 0x1234.
    const FixTemplateKey wanted = fixTemplateKeyFromValue(filterKey);
    if (!wanted.isComplete())
        return key.manufacturerId == wanted.manufacturerId;
    return key == wanted;
}

} // namespace Calvio::Models
