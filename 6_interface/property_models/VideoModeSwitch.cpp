/*
 * Keeps a toggle action and one stored flag of the video mode state in step. A user's toggle goes
 * through switchTo into a transaction, and stored state comes back through follow, with m_updating
 * separating the two directions. A refused or failed switch ends in followCommitted, because the
 * action has already changed its own check mark by then.
 */
#include "property_models/VideoModeSwitch.h"

#include "models/CommittedObjects.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/EditTransaction.h"
#include "vortan_core/Log.h"

#include <QAction>

VideoModeSwitch::VideoModeSwitch(QAction *toggle, Flag flag, const char *name)
    : m_toggle(toggle), m_flag(flag), m_name(name)
{ }

void VideoModeSwitch::switchTo(bool on)
{
    if (m_updating)
        return;
    if (m_locked) {
        followCommitted();
        return;
    }
    try {
        const Archive::ConstObjectPtr committed = Archive::getObject(videoModeStateRef);
        const auto *state = committed.as<VideoModeState>();
        // A missing state does not return here; it goes on to the edit, where the null check
        // throws into the handler below.
        if (state && state->*m_flag == on)
            return;
        Archive::EditTransaction transaction;
        const Archive::ObjectPtr edited = Archive::editObject(videoModeStateRef);
        auto *editable = edited.as<VideoModeState>();
        if (!editable)
            throw Archive::archive_exception(Archive::FindError, Archive::CURRENT_DATABASE, videoModeStateRef.arrayId,
                                             videoModeStateRef.objectId);
        editable->*m_flag = on;
        transaction.commit();
    } catch (const Archive::archive_exception &failure) {
        logMessage(LogPriorities::Warning, "%s could not be switched %s: %s", m_name, on ? "on" : "off",
                   failure.what());
        // The output keeps the stored flag: show that one.
        followCommitted();
    }
}

void VideoModeSwitch::follow(const VideoModeState *state)
{
    // setChecked emits toggled before it returns, so the flag must be set around it or switchTo
    // would write back.
    m_updating = true;
    m_toggle->setChecked(state && state->*m_flag);
    m_updating = false;
}

void VideoModeSwitch::followCommitted()
{
    const Archive::ConstObjectPtr committed = ItemModels::committedObject(videoModeStateRef);
    follow(committed.as<VideoModeState>());
}

void VideoModeSwitch::setLocked(bool locked)
{
    m_locked = locked;
    m_toggle->setEnabled(!locked);
}
