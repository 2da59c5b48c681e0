/*
 * Reading and writing go through two pointers: the constructor sets a read view, and the first
 * edit() call obtains the editable object that later calls return again. Inside a transaction the
 * view includes that transaction's own uncommitted changes.
 */
#include "panel_comms/PanelEdit.h"

#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

PanelEdit::PanelEdit(RecursiveMutex &archiveMutex, qint32 panelId, std::shared_ptr<Panel> pending)
    : m_archiveMutex(archiveMutex), m_panelId(panelId), m_pending(std::move(pending))
{
    if (m_panelId == -1) {
        m_view = m_pending.get();
        return;
    }
    const Archive::ConstObjectPtr object = Archive::inTransaction()
        ? Archive::getPendingObject(PANEL_ARRAY_ID, Archive::ObjectId(m_panelId))
        : Archive::getObject(PANEL_ARRAY_ID, Archive::ObjectId(m_panelId));
    m_committed = object.shared();
    m_view = object.as<Panel>();
}

PanelEdit::~PanelEdit()
{
    // The handle goes before the transaction it was opened in, and the mutex is released last, so
    // a rollback still runs under the lock.
    m_editable = nullptr;
    m_editHandle.reset();
    m_transaction.reset();
    if (m_locked)
        m_archiveMutex.unlock();
}

Panel *PanelEdit::edit()
{
    m_changed = true;
    if (m_editable)
        return m_editable;
    if (m_panelId == -1) {
        m_editable = m_pending.get();
        return m_editable;
    }
    if (!m_view)
        return nullptr;
    if (!m_locked) {
        m_archiveMutex.lock();
        m_locked = true;
    }
    if (!Archive::inTransaction())
        m_transaction = std::make_unique<Archive::EditTransaction>();
    m_editHandle = Archive::editObject(PANEL_ARRAY_ID, Archive::ObjectId(m_panelId));
    m_editable = m_editHandle.as<Panel>();
    return m_editable;
}

void PanelEdit::finish()
{
    if (m_transaction) {
        // Moved into a local so that a throwing commit() destroys it during unwinding, while
        // m_locked is still set and the destructor unlocks the mutex.
        std::unique_ptr<Archive::EditTransaction> transaction = std::move(m_transaction);
        m_editable = nullptr;
        m_editHandle.reset();
        transaction->commit();
    }
    if (m_locked) {
        m_locked = false;
        m_archiveMutex.unlock();
    }
}
