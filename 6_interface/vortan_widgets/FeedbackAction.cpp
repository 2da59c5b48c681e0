/*
 * Ties an action's enabling to its state, stored before any signal.
 */
#include "vortan_widgets/FeedbackAction.h"

void FeedbackAction::setState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    setEnabled(state != Busy);
    emit stateChanged(state);
}
