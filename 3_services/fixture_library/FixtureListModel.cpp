/*
 * Flattens the two-level source, manufacturers with fixtures below them, into one vector of keys.
 * The source's signals drive the rebuild, and data() turns a row back into a key and asks the
 * library for the template at that moment. Rows are thus fixed between rebuilds, while names and
 * classes are read fresh.
 */
#include "fixture_library/FixtureListModel.h"

#include "fixture_library/FixtureLibrary.h"
#include "fixture_library/FixtureLibraryRoles.h"

#include "vortan_core/Log.h"

FixtureListModel::FixtureListModel(QAbstractItemModel *source, const FixtureLibrary &library)
    : QAbstractListModel(nullptr), m_source(source), m_library(library)
{
    connect(source, &QAbstractItemModel::modelReset, this, &FixtureListModel::rebuild);
    connect(source, &QAbstractItemModel::rowsInserted, this, &FixtureListModel::rebuild);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &FixtureListModel::rebuild);
}

void FixtureListModel::rebuild()
{
    beginResetModel();
    m_keys.clear();
    // Row order is manufacturer by manufacturer, each with its children in source order; column 0
    // of a child carries the key.
    for (int row = 0; row < m_source->rowCount(); ++row) {
        const QModelIndex manufacturer = m_source->index(row, 0);
        for (int child = 0; child < m_source->rowCount(manufacturer); ++child) {
            const QVariant value = m_source->index(child, 0, manufacturer).data(FixTemplateKeyRole);
            // A child without a key under the role yields a default key, which goes through the
            // same lookup as the others.
            const FixTemplateKey key =
                value.userType() == qMetaTypeId<FixTemplateKey>() ? value.value<FixTemplateKey>() : FixTemplateKey();
            if (m_library.findFixtureTemplate(key)) {
                m_keys.push_back(key);
                continue;
            }
            // Packs the key into one hexadecimal number for the log: manufacturer 0x1234, family 5
            // and product 6 give 12340506.
            const quint32 number = quint32(key.manufacturerId) << 16 | quint32(key.familyId) << 8 | key.productId;
            logQString(LogPriorities::Debug,
                       QStringLiteral("Failed to find fixture template for key ") + QString::number(number, 16));
        }
    }
    endResetModel();
}

int FixtureListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

QVariant FixtureListModel::data(const QModelIndex &index, int role) const
{
    // The negative test must precede the cast, which would turn -1 into a huge unsigned number.
    if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= m_keys.size())
        return QVariant();
    const FixTemplateKey &key = m_keys[std::size_t(index.row())];
    const FixtureTemplate *fixture = m_library.findFixtureTemplate(key);
    if (!fixture)
        return QVariant();
    switch (role) {
    case FixTemplateKeyRole:
        return QVariant::fromValue(fixture->key);
    case FixtureClassRole:
        return QVariant::fromValue(fixture->fixtureClass);
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_library.manufacturerName(key.manufacturerId) + QLatin1Char(' ') + fixture->name;
    default:
        return QVariant();
    }
}
