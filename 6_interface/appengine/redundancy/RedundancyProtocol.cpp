/*
 * Settles which unit of the pair is active by comparing the failover sequence numbers that status
 * frames carry. After start sets up a run, tick, handleFrame and requestFailover work on the same
 * state, each with the caller's time. Within a run, a takeover goes through takeControl, which
 * sets this unit's number after the partner's, and the unit yields only in handleFrame, on a
 * larger partner number. Frames leave through sendToPartner; a changed state is only marked
 * pending until takePendingPublication collects it.
 */
#include "appengine/redundancy/RedundancyProtocol.h"

#include "zentavo_objects/FailoverProperties.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace Redundancy {

namespace {

// An input-lost time of 0 means locked, so a loss is never stamped 0.
int64_t lossStamp(int64_t nowMs)
{
    return std::max<int64_t>(nowMs, 1);
}

} // namespace

Protocol::Protocol(const QString &ownSerial, Outputs &outputs) : m_outputs(outputs), m_ownSerial(ownSerial) { }

void Protocol::start(const FailoverProperties &properties, uint32_t redundantLoops, bool inputLocked, int64_t nowMs)
{
    m_enabled = properties.enabled;
    m_role = properties.role;
    applySettings(properties);
    m_redundantLoops = redundantLoops;
    const bool primary = m_role == FailoverRole::Primary;
    m_ownFsn = primary ? 1 : 0;
    m_active = primary;
    m_partnerFsn = 0;
    m_requestFramesLeft = 0;
    setInputLocked(inputLocked, nowMs);
    // Counting from now gives the partner one whole time-out to be heard before it can be taken as
    // lost.
    m_lastPartnerFrameMs = nowMs;
    m_publicationPending = true;
}

void Protocol::applySettings(const FailoverProperties &properties)
{
    m_onPartnerFail = properties.mode(FailoverMode::OnPartnerFail);
    m_onPartnerVideoFail = properties.mode(FailoverMode::OnPartnerVideoFail);
    // The preference has an effect on a Primary only; on a Backup the flag stays false whatever
    // the project sets.
    m_preferPrimaryApplies = properties.mode(FailoverMode::PreferPrimary) && properties.role == FailoverRole::Primary;
    m_partnerTimeoutMs = int64_t(properties.partnerTimeout) * 1000;
    m_partnerVideoTimeoutMs = int64_t(properties.partnerVideoTimeout) * 1000;
}

void Protocol::setInputLocked(bool locked, int64_t nowMs)
{
    // Each call with false stamps the loss anew, even when the input was already lost.
    m_ownInputLostMs = locked ? 0 : lossStamp(nowMs);
}

std::optional<bool> Protocol::partnerIsBackup() const
{
    if (!m_partnerRole)
        return std::nullopt;
    return *m_partnerRole == FailoverRole::Backup;
}

bool Protocol::tick(int64_t nowMs)
{
    // The comparison is strict: with a 1 s time-out and the last frame at 10000, a tick at 11000
    // still counts the partner as present and one at 11001 does not.
    const bool timedOut = m_lastPartnerFrameMs + m_partnerTimeoutMs < nowMs;
    bool partnerPresent = false;
    if (!m_partnerSerial.isEmpty()) {
        if (timedOut) {
            // The flag still holds the previous tick's result here, so a loss is posted once and
            // not on every tick.
            if (!m_partnerLost)
                m_outputs.postNotification(
                    RedundantPartnerLossEventPayload(m_partnerSerial, m_partnerName, partnerIsBackup()));
        } else {
            partnerPresent = true;
            if (m_partnerLost)
                m_outputs.postNotification(
                    RedundantPartnerLossEventClearedPayload(m_partnerSerial, m_partnerName, partnerIsBackup()));
            m_partnerLost = false;
            if (!m_active && ownInputLocked() && m_preferPrimaryApplies)
                takeControl();
        }
    }
    // Reached when the partner timed out or none was ever heard. Without a known partner, a
    // preferred Primary with locked input takes control without waiting for the time-out.
    if (!partnerPresent) {
        m_partnerLost = timedOut;
        if (!m_active) {
            if (m_onPartnerFail && timedOut)
                takeControl();
            else if (ownInputLocked() && m_preferPrimaryApplies)
                takeControl();
        }
    }
    // Sent after the takeover checks, so that a takeover in this tick already shows its new FSN in
    // this frame.
    sendToPartner(nowMs);

    PartnerDurations durations;
    // Division drops the fraction, so 1999 ms reads as 1 s and the result changes about once a
    // second rather than with every tick.
    durations.absenceSeconds = uint64_t(std::max<int64_t>(nowMs - m_lastPartnerFrameMs, 0) / 1000);
    if (m_partnerInputLostMs)
        durations.videoAbsenceSeconds = uint64_t(std::max<int64_t>(nowMs - *m_partnerInputLostMs, 0) / 1000);
    if (durations == m_durations)
        return false;
    m_durations = durations;
    return true;
}

void Protocol::handleFrame(const StatusFrame &frame, int64_t nowMs)
{
    bool changed = false;
    const uint16_t f = frame.fsn;
    // The partner's number is stored before any takeControl below, because the new own number is
    // computed from it.
    if (fsnAfter(f, m_partnerFsn)) {
        m_partnerFsn = f;
        if (m_active && fsnAfter(f, m_ownFsn)) {
            m_outputs.logWarning(QStringLiteral("ProcessorRedundancy: Going inactive due to larger partner FSN\n"));
            // The frame's own identity is used because the stored serial and name are updated only
            // further down.
            m_outputs.postNotification(FailoverEventPayload(frame.serial, frame.name, false));
            m_active = false;
            changed = true;
        }
    } else if (fsnAfter(m_partnerFsn, f)) {
        // The partner's number fell, as after a restart. If this inactive unit holds 2 and an
        // active partner at 3 restarts with 1, 2 is after 1: this unit takes control, again with
        // 2, and the partner yields to that.
        m_partnerFsn = f;
        if (!m_active && fsnAfter(m_ownFsn, f))
            takeControl();
    } else if (f != m_partnerFsn) {
        // Half the number space apart: neither is after the other. Live partners never are.
        m_partnerFsn = f;
    } else if (f == m_ownFsn && (!m_active || frame.active) && frame.serial < m_ownSerial) {
        // Equal numbers (two Primaries, or two Backups): the greater serial number takes control.
        takeControl();
    }

    if (frame.mode != SenderMode::FailoverDisabled) {
        const FailoverRole role = frame.mode == SenderMode::Primary ? FailoverRole::Primary : FailoverRole::Backup;
        if (m_partnerRole != role) {
            m_partnerRole = role;
            changed = true;
        }
    }
    if (frame.serial != m_partnerSerial) {
        m_partnerSerial = frame.serial;
        m_partnerName = frame.name;
        changed = true;
    } else if (frame.name != m_partnerName) {
        m_partnerName = frame.name;
        changed = true;
    }
    if (changed)
        m_publicationPending = true;

    // These checks follow the identity update, so the takeover notification names the sender of
    // this frame.
    if (!m_active) {
        if (m_onPartnerVideoFail && ownInputLocked() && int64_t(frame.inputLostMs) > m_partnerVideoTimeoutMs)
            takeControl();
        // Activity is tested again because the line above may just have taken control; a frame
        // meeting both conditions would otherwise post two notifications.
        if (!m_active && frame.failoverRequest)
            takeControl();
    }
    m_partnerInputLostMs.reset();
    // Turns the partner's duration into a time on this clock: 7000 ms lost, received at 5000,
    // gives -2000.
    if (frame.inputLostMs != 0)
        m_partnerInputLostMs = nowMs - int64_t(frame.inputLostMs);
    m_lastPartnerFrameMs = nowMs;
}

void Protocol::requestFailover(int64_t nowMs)
{
    if (!m_active) {
        // The frame then reports a fresh loss rather than an old one.
        if (m_ownInputLostMs > 0)
            m_ownInputLostMs = lossStamp(nowMs);
        // Control is taken first so that the frame sent right after carries the raised FSN, which
        // makes the partner yield without waiting for the next tick.
        takeControl();
        sendToPartner(nowMs);
    } else if (m_requestFramesLeft == 0) {
        // One request frame goes out now and the second with the next tick, so a single lost frame
        // does not lose the request. This unit stays active until the partner answers with a
        // larger FSN.
        m_requestFramesLeft = 2;
        sendToPartner(nowMs);
    }
}

void Protocol::takeControl()
{
    // A Backup at 0 facing a Primary at 1 gets 2; that Primary, taking control back, gets 3.
    m_ownFsn = nextControllingFsn(m_ownFsn, m_partnerFsn);
    m_active = true;
    m_outputs.logWarning(
        QCoreApplication::translate("ProcessorRedundancy", "ProcessorRedundancy: Taking control with FSN %1")
            .arg(m_ownFsn));
    m_outputs.postNotification(FailoverEventPayload(m_partnerSerial, m_partnerName, true));
    m_publicationPending = true;
}

void Protocol::sendToPartner(int64_t nowMs)
{
    StatusFrame frame;
    frame.fsn = m_ownFsn;
    frame.mode = !m_enabled               ? SenderMode::FailoverDisabled
        : m_role == FailoverRole::Primary ? SenderMode::Primary
                                          : SenderMode::Backup;
    frame.failoverRequest = m_requestFramesLeft > 0;
    frame.active = m_active;
    // The clamp holds a very long loss at the 32-bit maximum, after some 49 days, instead of
    // letting it wrap to a small value.
    if (m_ownInputLostMs > 0)
        frame.inputLostMs =
            uint32_t(std::clamp<int64_t>(nowMs - m_ownInputLostMs, 0, std::numeric_limits<uint32_t>::max()));
    frame.serial = m_ownSerial;
    frame.name = m_ownName;
    if (m_requestFramesLeft > 0)
        --m_requestFramesLeft;
    m_outputs.sendFrame(frame);
}

std::optional<PublishedState> Protocol::takePendingPublication()
{
    if (!m_publicationPending)
        return std::nullopt;
    // Clearing the flag hands this state over once; several changes since the last call merge into
    // one publication. A caller that fails to write it has to call requestPublication.
    m_publicationPending = false;
    PublishedState state;
    state.active = m_active;
    if (m_partnerRole)
        state.partner = PublishedState::Partner{*m_partnerRole, m_partnerSerial, m_partnerName};
    return state;
}

bool sendsOnPosition(int position, uint32_t redundantLoops)
{
    // With both bits set, positions 0 and 2 are the ones left of the first four.
    if (position == 1 && (redundantLoops & 1))
        return false;
    if (position == 3 && (redundantLoops & 2))
        return false;
    return true;
}

} // namespace Redundancy
