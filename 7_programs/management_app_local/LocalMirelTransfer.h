#pragma once
// The unit's Mirel parameter copy and paste: a copy reads the colour parameters of one module from
// its receiver card and hands them, encoded as Mirel colour data, to the requester's sink (the
// connected client, the clipboard, an export file); a paste decodes such data and writes it onto
// every target module.
//
// One read is pending per requester (the sink's function): a new copy from the same requester
// replaces its read, and a read whose values do not all come back within the time-out is dropped
// without anything being sent. Reads go through the installed panel parameter hooks; their
// replies come back through onParameterRead, and a reply for no pending read is ignored (so a
// late reply after a drop is harmless).
//
// Owned by the application object. Main thread only (panel control delivers the replies there).

#include "mirel/MirelInterface.h"
#include "zentavo_objects/MirelColourData.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>
#include <set>

class LocalMirelTransfer : public QObject
{
    Q_OBJECT

public:
    using Sink = std::function<void(const QByteArray &)>;
    // The value of a PID held by the Panel object of a node; nullopt when the node is no panel.
    using ValueSource = std::function<std::optional<QByteArray>(quint64 nodeAddress, const PID &pid)>;

    static constexpr int ReadTimeoutMs = 5000;

    explicit LocalMirelTransfer(ValueSource values, QObject *parent = nullptr);
    ~LocalMirelTransfer() override;

    // Starts the read of the source's PIDs; the sink hears the encoded data once every value has
    // come back. Replaces a pending read of the same requester.
    void startCopy(const MirelCopySource &source, Sink sink);
    // Writes the decoded data onto every target module (node by node, module by module, the PIDs'
    // instance set to the module index), each module as one write list of its own node. Data that
    // does not decode writes nothing: false and the decoder's text in error.
    static bool paste(const MirelPasteTargets &targets, const QByteArray &data, QString &error);

    // A value report of the panel parameter reader.
    void onParameterRead(quint64 nodeAddress, quint32 packedPid, quint32 status);

    size_t pendingReads() const { return m_pending.size(); }
    // Tests shorten the time-out.
    void setReadTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }

private:
    using Requester = void (*)(const QByteArray &);

    struct PendingRead
    {
        quint64 nodeAddress = 0;
        std::set<PID> requested;
        std::map<PID, QByteArray> values;
        Sink sink;
        qint64 deadlineMs = 0;
    };

    static void readReport(void *context, quint64 nodeAddress, quint32 packedPid, quint32 status);
    void dropExpired();
    void armExpiry();

    ValueSource m_values;
    std::map<Requester, PendingRead> m_pending;
    QElapsedTimer m_clock;
    QTimer m_expiry;
    int m_timeoutMs = ReadTimeoutMs;
};
