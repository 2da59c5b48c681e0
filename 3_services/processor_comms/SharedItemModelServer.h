#pragma once
// Mirrors one flat item model of the unit to the connected management client: every structural
// change of the model (rows inserted, rows removed, reset) goes to the peer as one
// SharedItemModelEditPacket (148) carrying the model id's low 8 bits, with each cell's values for
// the mirrored roles. One way only; the client changes the lists through other requests.
//
// Without a connected peer nothing is sent, and nothing is kept for later: a client that connects
// asks for the whole model (the library requests), which the packet handler answers with
// sendModelReset. A reset whose rows do not fit one packet's payload (65,535 bytes) goes as a
// reset with the rows that fit, followed by insertions of the remaining rows at the end, which a
// client applies to the same list.
//
// Threads: lives on the main thread with the model; its slots run there.

#include <QModelIndex>
#include <QObject>

#include <cstdint>
#include <vector>

class QAbstractItemModel;
class SharedItemModelEditPacket;

class SharedItemModelServer : public QObject
{
    Q_OBJECT

public:
    // The model is not owned and must outlive the server. Roles are sent in the given order.
    SharedItemModelServer(QAbstractItemModel *model, std::vector<int32_t> roles, int32_t modelId,
                          QObject *parent = nullptr);
    // The display role only.
    SharedItemModelServer(QAbstractItemModel *model, int32_t modelId, QObject *parent = nullptr);

public slots:
    // The whole model.
    void sendModelReset();
    // Rows first to last as they are now. The parent is not used: the mirrored models are flat.
    void sendInsertedRows(const QModelIndex &parent, int first, int last);
    // Announces the removal of rows first to last.
    void sendRemovedRows(const QModelIndex &parent, int first, int last);

private:
    // Rows first to last, starting with a packet of the kind, continued by insertions.
    void sendRows(uint8_t kind, int first, int last);
    bool send(const SharedItemModelEditPacket &packet);

    QAbstractItemModel *m_model;
    std::vector<int32_t> m_roles;
    int32_t m_modelId;
};
