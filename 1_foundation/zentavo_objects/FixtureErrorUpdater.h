#pragma once
// The base of every watcher that reports fixture errors of one kind. It merges the watcher's set
// and clear calls and, once the event loop has handled the events already queued (a zero-interval
// single-shot timer), writes them into the FixtureErrors object in one edit transaction. An
// update that cannot be written (no FixtureErrors object, an archive error) keeps what is pending
// and is retried after RetryIntervalMs, so no change is lost.
//
// Main thread only: the watcher calls it there, its timer fires there.

#include "zentavo_objects/FixtureErrors.h"

#include "os/util/Bitvector.h"

#include <QTimer>
#include <QVariant>
#include <QtGlobal>

#include <map>

class FixtureErrorUpdater
{
public:
    static constexpr quint32 FixtureSlots = 2200;
    static constexpr int RetryIntervalMs = 1000;

    explicit FixtureErrorUpdater(FixtureErrorType errorType);
    virtual ~FixtureErrorUpdater();
    FixtureErrorUpdater(const FixtureErrorUpdater &) = delete;
    FixtureErrorUpdater &operator=(const FixtureErrorUpdater &) = delete;

    // Enters the fixture with this kind. A fixture whose entry this updater wrote and the object
    // still holds keeps its detail; of two details given before the update, the first stays.
    void setError(quint32 fixtureId, const QVariant &detail);
    // Removes the fixture's entry of this kind, if this updater wrote one.
    void clearError(quint32 fixtureId);
    // setError with an invalid detail for every fixture of the set.
    void setErrors(const Bitvector &fixtures);
    void clearErrors(const Bitvector &fixtures);

    // Writes what is pending; true when the object was changed. Called by the timer.
    virtual bool updateArchive();

    FixtureErrorType errorType() const { return m_errorType; }
    bool updatePending() const { return m_updateTimer.isActive(); }
    // The fixtures whose entry of this kind this updater has written and not cleared since.
    const Bitvector &recordedFixtures() const { return m_recordedFixtures; }

protected:
    void scheduleUpdate();

private:
    // Whether the fixture's entry this updater wrote is still in the committed object: commands
    // that delete fixtures remove entries behind the updater's back.
    bool stillRecorded(quint32 fixtureId);

    FixtureErrorType m_errorType;
    std::map<quint32, QVariant> m_pendingSets;
    Bitvector m_pendingClears;
    Bitvector m_recordedFixtures;
    QTimer m_updateTimer;
};
