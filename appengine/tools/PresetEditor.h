#pragma once
// The preset editor, as far as the platform configurations use it: the current input-lock state,
// announced on every change. Main thread.

#include <QObject>

class PresetEditor : public QObject
{
    Q_OBJECT

public:
    explicit PresetEditor(QObject *parent = nullptr);
    ~PresetEditor() override;

    bool isCurrentInputLocked() const { return m_inputLocked; }
    // Emits currentInputLockChanged when the state changes.
    void setCurrentInputLocked(bool locked);

signals:
    void currentInputLockChanged(bool locked);

private:
    bool m_inputLocked = false;
};
