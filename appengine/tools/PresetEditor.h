#pragma once
// The preset editor, as far as the platform configurations and the redundancy manager use it: the
// current input-lock state, announced on every change. Main thread.

#include "appengine/tools/CurrentInputLockSource.h"

class PresetEditor : public CurrentInputLockSource
{
    Q_OBJECT

public:
    explicit PresetEditor(QObject *parent = nullptr);
    ~PresetEditor() override;

    bool isCurrentInputLocked() const override { return m_inputLocked; }
    // Emits currentInputLockChanged when the state changes.
    void setCurrentInputLocked(bool locked);

private:
    bool m_inputLocked = false;
};
