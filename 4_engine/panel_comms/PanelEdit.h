#pragma once
// One operation's access to a node's Panel object: the pending object itself while the node is
// pending, else the project's object as the calling thread's transaction sees it, opened for
// editing only at the first change, in the caller's open transaction or in one of its own that
// finish() commits. archiveMutex is taken (recursively) for the edit and released by finish() or
// the destructor; a transaction of its own that was not finished is rolled back.
//
// May throw Archive::archive_exception from edit() and finish(); the caller catches it. One
// thread.

#include "zentavo_objects/Panel.h"

#include "archive/EditTransaction.h"
#include "archive/ObjectHandle.h"
#include "os/threads/RecursiveMutex.h"

#include <memory>

class PanelEdit
{
public:
    // panelId -1: the pending object (may be null).
    PanelEdit(RecursiveMutex &archiveMutex, qint32 panelId, std::shared_ptr<Panel> pending);
    ~PanelEdit();
    PanelEdit(const PanelEdit &) = delete;
    PanelEdit &operator=(const PanelEdit &) = delete;

    // Null when the node has no valid object.
    const Panel *panel() const { return m_editable ? m_editable : m_view; }
    Panel *edit();
    bool changed() const { return m_changed; }
    void finish();

private:
    RecursiveMutex &m_archiveMutex;
    qint32 m_panelId;
    std::shared_ptr<Panel> m_pending;
    std::shared_ptr<const Archive::ObjectBase> m_committed;
    const Panel *m_view = nullptr;
    Panel *m_editable = nullptr;
    Archive::ObjectPtr m_editHandle;
    std::unique_ptr<Archive::EditTransaction> m_transaction;
    bool m_locked = false;
    bool m_changed = false;
};
