#pragma once
// The rows of an AvailableProfiles table whose profiles are for one fixture type or one
// manufacturer. Key all ones (the start): every row. A key with the manufacturer id 0xFFFF, the
// family id 0xFF or the product id 0xFF: the rows of that manufacturer. Any other key: the rows
// of exactly that key. No sorting. Main thread only.

#include "zentavo_objects/FixTemplateKey.h"

#include <QPointer>
#include <QSortFilterProxyModel>

namespace Calvio::Models {

class AvailableProfiles;

class FixTemplateKeyFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    static constexpr quint32 NoFilter = 0xFFFFFFFFu;

    explicit FixTemplateKeyFilter(QObject *parent = nullptr);

    // The 32-bit key value (manufacturer << 16 | family << 8 | product); an equal key does nothing.
    void setKey(quint32 key);
    quint32 key() const { return m_key; }
    // Not owned.
    void setSourceModel(AvailableProfiles *source);
    AvailableProfiles *source() const { return m_source; }
    // Whether a profile of the key passes the filter key, by the rule above.
    static bool accepts(const FixTemplateKey &key, quint32 filterKey);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    using QSortFilterProxyModel::setSourceModel;

    quint32 m_key = NoFilter;
    QPointer<AvailableProfiles> m_source;
};

} // namespace Calvio::Models
