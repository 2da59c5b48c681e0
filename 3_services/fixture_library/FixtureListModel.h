#pragma once
// A flat list of the winning panel types, in the row order of the library view, shown as
// "<manufacturer> <template name>". It keeps the keys, not the templates: the library prunes its
// template cache inside a change, while the event loop may turn, so every call looks the
// template up again and a key whose template has gone gives invalid data until the next reset.
// The library's thread.

#include "fixture_library/FixturePack.h"

#include <QAbstractListModel>

#include <vector>

class FixtureLibrary;

class FixtureListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Rebuilt whenever the source resets or gains or loses rows; empty until then.
    FixtureListModel(QAbstractItemModel *source, const FixtureLibrary &library);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void rebuild();

    QAbstractItemModel *m_source;
    const FixtureLibrary &m_library;
    std::vector<FixTemplateKey> m_keys;
};
