#pragma once
// The rules of processor redundancy on one unit of a pair, without threads, sockets or the
// database: which unit is active, when this one takes control or yields, which status frames it
// sends and which notifications it raises. Each unit holds a failover sequence number (FSN);
// the unit with the higher FSN is active, and a unit that takes control raises its FSN above its
// partner's, keeping its own parity (a Primary starts odd, a Backup even).
//
// Times are milliseconds of one monotonic clock, given by the caller with every call. Not
// thread-safe: ProcessorRedundancyManager calls it under its state lock. What it decides leaves
// through the Outputs, called from inside the operations; the state to publish is taken with
// takePendingPublication, outside the operation that changed it.

#include "appengine/redundancy/RedundancyStatusFrame.h"

#include "notifications_system/NotificationPayload.h"
#include "zentavo_objects/FailoverRole.h"

#include <QString>

#include <cstdint>
#include <optional>

class FailoverProperties;

namespace Redundancy {

// What FailoverNetworkState shows: whether this unit is active and, once its role is known, the
// partner.
struct PublishedState
{
    struct Partner
    {
        FailoverRole role = FailoverRole::Primary;
        QString serial;
        QString name;
        bool operator==(const Partner &other) const
        {
            return role == other.role && serial == other.serial && name == other.name;
        }
    };
    bool active = false;
    std::optional<Partner> partner;
    bool operator==(const PublishedState &other) const { return active == other.active && partner == other.partner; }
};

// Whole seconds since the partner's last frame and since the partner's input lost its lock (0
// while locked).
struct PartnerDurations
{
    uint64_t absenceSeconds = 0;
    uint64_t videoAbsenceSeconds = 0;
    bool operator==(const PartnerDurations &other) const
    {
        return absenceSeconds == other.absenceSeconds && videoAbsenceSeconds == other.videoAbsenceSeconds;
    }
    bool operator!=(const PartnerDurations &other) const { return !(*this == other); }
};

class Protocol
{
public:
    class Outputs
    {
    public:
        virtual ~Outputs() = default;
        // One status frame for the partner, on every trunk the loop mask leaves.
        virtual void sendFrame(const StatusFrame &frame) = 0;
        virtual void postNotification(const NotificationPayload &payload) = 0;
        // Log lines at warning priority (132).
        virtual void logWarning(const QString &text) = 0;
    };

    Protocol(const QString &ownSerial, Outputs &outputs);

    // A new run: the settings of the properties, the loop mask, FSN 1 and active for a Primary,
    // FSN 0 and inactive for a Backup, partner FSN 0, the partner heard from now. The partner's
    // identity, role and lost flag stay from the run before.
    void start(const FailoverProperties &properties, uint32_t redundantLoops, bool inputLocked, int64_t nowMs);
    // The modes and time-outs of a change that keeps enabled and role.
    void applySettings(const FailoverProperties &properties);

    void setProcessorName(const QString &name) { m_ownName = name; }
    void setInputLocked(bool locked, int64_t nowMs);

    // One tick: partner loss and return, takeovers, one status frame. True when the partner
    // durations changed (read them with partnerDurations).
    bool tick(int64_t nowMs);
    // A status frame from the partner; the caller drops the unit's own frames (ownSerial) first.
    void handleFrame(const StatusFrame &frame, int64_t nowMs);
    // Swap the active unit: an inactive unit takes control at once; an active one asks its partner
    // with the request bit in its next two frames (nothing while a request is under way).
    void requestFailover(int64_t nowMs);

    // The state to write to FailoverNetworkState, when something changed since the last call.
    std::optional<PublishedState> takePendingPublication();
    // Asks for the current state to be written again (at the start of a run).
    void requestPublication() { m_publicationPending = true; }

    bool isActive() const { return m_active; }
    uint16_t ownFsn() const { return m_ownFsn; }
    uint16_t partnerFsn() const { return m_partnerFsn; }
    const QString &ownSerial() const { return m_ownSerial; }
    const QString &partnerSerial() const { return m_partnerSerial; }
    std::optional<FailoverRole> partnerRole() const { return m_partnerRole; }
    bool partnerLost() const { return m_partnerLost; }
    uint32_t redundantLoops() const { return m_redundantLoops; }
    PartnerDurations partnerDurations() const { return m_durations; }

private:
    void takeControl();
    void sendToPartner(int64_t nowMs);
    bool ownInputLocked() const { return m_ownInputLostMs == 0; }
    std::optional<bool> partnerIsBackup() const;

    Outputs &m_outputs;
    const QString m_ownSerial;
    QString m_ownName;

    bool m_enabled = false;
    FailoverRole m_role = FailoverRole::Primary;
    bool m_onPartnerFail = false;
    bool m_onPartnerVideoFail = false;
    bool m_preferPrimaryApplies = false;
    int64_t m_partnerTimeoutMs = 1000;
    int64_t m_partnerVideoTimeoutMs = 1000;
    uint32_t m_redundantLoops = 0;

    uint16_t m_ownFsn = 0;
    uint16_t m_partnerFsn = 0;
    bool m_active = false;
    int m_requestFramesLeft = 0;
    int64_t m_lastPartnerFrameMs = 0;
    // 0 while the input is locked.
    int64_t m_ownInputLostMs = 0;
    // Empty while the partner's input is locked. It may lie before this clock's 0, when the
    // partner's input was lost before this unit started.
    std::optional<int64_t> m_partnerInputLostMs;

    std::optional<FailoverRole> m_partnerRole;
    QString m_partnerSerial;
    QString m_partnerName;
    bool m_partnerLost = true;
    PartnerDurations m_durations;
    bool m_publicationPending = false;
};

// Whether the frame goes out on the trunk interface at this position of the opened list (from 0):
// not on position 1 while loop A-B (bit 0) is redundant, nor on 3 while loop C-D (bit 1) is.
bool sendsOnPosition(int position, uint32_t redundantLoops);

} // namespace Redundancy
