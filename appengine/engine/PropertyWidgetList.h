#pragma once
// The ids of the property widgets open in the side panel, as the pipeline tiles and their hosts
// use them: whether an id is open, selecting ids with the shared selection flags (1 select,
// 2 deselect, 1 and 2 together toggle, 4 close the others first) and the signal changed with the
// ids before and after each change. Main thread.

#include <QObject>
#include <QVector>

using PropertyWidgetIdList = QVector<qint32>;

class PropertyWidgetList : public QObject
{
    Q_OBJECT

public:
    explicit PropertyWidgetList(QObject *parent = nullptr) : QObject(parent) { }

    bool contains(qint32 id) const { return m_ids.contains(id); }
    const PropertyWidgetIdList &ids() const { return m_ids; }
    // Id 0 is skipped; one changed signal per call that changes the list.
    void select(const PropertyWidgetIdList &ids, unsigned flags);

signals:
    void changed(const PropertyWidgetIdList &oldIds, const PropertyWidgetIdList &newIds);
    void activated(qint32 id);

private:
    PropertyWidgetIdList m_ids;
};
