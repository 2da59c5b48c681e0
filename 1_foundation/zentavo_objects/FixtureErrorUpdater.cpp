/*
 * Collects set and clear requests for one kind of fixture error and writes them to the shared
 * FixtureErrors object in a single transaction when a timer fires. A request first cancels the
 * opposite pending one, so a fixture is never in both pending collections. The recorded set
 * remembers which entries this updater wrote; it decides whether a request needs a write at all
 * and changes to match the pending work only after a commit.
 */
#include "zentavo_objects/FixtureErrorUpdater.h"

#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

FixtureErrorUpdater::FixtureErrorUpdater(FixtureErrorType errorType)
    : m_errorType(errorType), m_pendingClears(FixtureSlots), m_recordedFixtures(FixtureSlots)
{
    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(0);
    // The call is virtual, so a derived class's override runs on the timeout.
    QObject::connect(&m_updateTimer, &QTimer::timeout, [this] { updateArchive(); });
}

FixtureErrorUpdater::~FixtureErrorUpdater()
{
    m_updateTimer.stop();
}

void FixtureErrorUpdater::setError(quint32 fixtureId, const QVariant &detail)
{
    // Cancelling the clear comes before the early return: for a recorded fixture with a clear
    // waiting, dropping that clear is all it takes to keep the entry and its old detail.
    m_pendingClears.reset(fixtureId);
    if (stillRecorded(fixtureId))
        return;
    m_pendingSets.try_emplace(fixtureId, detail);
    scheduleUpdate();
}

void FixtureErrorUpdater::clearError(quint32 fixtureId)
{
    m_pendingSets.erase(fixtureId);
    // An error that was set but not yet written vanishes with the erase above, and an entry
    // written by someone else is left alone.
    if (!m_recordedFixtures.test(fixtureId))
        return;
    m_pendingClears.set(fixtureId);
    scheduleUpdate();
}

void FixtureErrorUpdater::setErrors(const Bitvector &fixtures)
{
    bool added = false;
    for (const quint32 fixtureId : fixtures) {
        m_pendingClears.reset(fixtureId);
        if (stillRecorded(fixtureId))
            continue;
        m_pendingSets.try_emplace(fixtureId, QVariant());
        added = true;
    }
    if (added)
        scheduleUpdate();
}

void FixtureErrorUpdater::clearErrors(const Bitvector &fixtures)
{
    bool added = false;
    for (const quint32 fixtureId : fixtures) {
        m_pendingSets.erase(fixtureId);
        if (!m_recordedFixtures.test(fixtureId))
            continue;
        m_pendingClears.set(fixtureId);
        added = true;
    }
    if (added)
        scheduleUpdate();
}

bool FixtureErrorUpdater::updateArchive()
{
    if (m_pendingClears.none() && m_pendingSets.empty())
        return false;
    const bool committed = Archive::runEditTransaction([this] {
        Archive::ObjectPtr object = Archive::editObject(fixtureErrorsRef);
        FixtureErrors *errors = object.as<FixtureErrors>();
        if (!errors)
            return false;
        bool changed = false;
        for (const quint32 fixtureId : m_pendingClears) {
            errors->remove(FixtureErrors::Key{fixtureId, m_errorType});
            changed = true;
        }
        for (const auto &[fixtureId, detail] : m_pendingSets) {
            errors->set(FixtureErrors::Key{fixtureId, m_errorType}, detail);
            changed = true;
        }
        return changed;
    });
    // The recorded set must stay as it was too, since it describes what the object holds.
    if (!committed) {
        // Nothing was written: keep every pending change and try again later.
        m_updateTimer.start(RetryIntervalMs);
        return false;
    }
    for (const quint32 fixtureId : m_pendingClears)
        m_recordedFixtures.reset(fixtureId);
    m_pendingClears = Bitvector(FixtureSlots);
    for (const auto &entry : m_pendingSets)
        m_recordedFixtures.set(entry.first);
    m_pendingSets.clear();
    return true;
}

void FixtureErrorUpdater::scheduleUpdate()
{
    // A running timer is left as it is, so a change that arrives during the retry wait goes out
    // with the retry instead of cutting the wait short. The explicit 0 replaces the retry interval
    // that an earlier start left in the timer.
    if (!m_updateTimer.isActive())
        m_updateTimer.start(0);
}

bool FixtureErrorUpdater::stillRecorded(quint32 fixtureId)
{
    if (!m_recordedFixtures.test(fixtureId))
        return false;
    bool present = false;
    try {
        const Archive::ConstObjectPtr object = Archive::getObject(fixtureErrorsRef);
        const FixtureErrors *errors = object.as<FixtureErrors>();
        present = errors && errors->contains(FixtureErrors::Key{fixtureId, m_errorType});
    } catch (const Archive::archive_exception &) {
        // An unreadable object counts as a missing entry: the error is queued again, and the
        // update keeps retrying until it can be written.
        present = false;
    }
    // Forgetting the entry lets a later set write it anew and spares a later clear a pointless
    // removal.
    if (!present)
        m_recordedFixtures.reset(fixtureId);
    return present;
}
