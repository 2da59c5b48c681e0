#pragma once
// The ids of the property widgets open in the side panel, as far as the pipeline tiles and their
// hosts use them: whether an id is open, selecting ids with the shared selection flags (1 select,
// 2 deselect, 1 and 2 together toggle, 4 close the others first; id 0 is skipped) and the signal
// changed with the ids before and after each change. Main thread.

#include <QList>
#include <QMetaType>
#include <QObject>

class StateMachine;

// Property-widget ids (0 none); the platform configuration's namespace PropertyId names them.
using PropertyWidgetIdList = QList<qint32>;

class PropertyWidgetList : public QObject
{
    Q_OBJECT

public:
    // The state machine is not used here and may be null.
    explicit PropertyWidgetList(StateMachine *stateMachine, QObject *parent = nullptr);

    const PropertyWidgetIdList &ids() const { return m_ids; }
    bool contains(qint32 id) const { return m_ids.contains(id); }
    // One changed signal per call that changes the list.
    void select(const PropertyWidgetIdList &ids, uint flags);

signals:
    void changed(const PropertyWidgetIdList &oldIds, const PropertyWidgetIdList &newIds);
    void activated(qint32 id);

private:
    PropertyWidgetIdList m_ids;
};

Q_DECLARE_METATYPE(PropertyWidgetIdList)
