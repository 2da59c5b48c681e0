#pragma once
// The lock state of the video input that the preset being edited currently selects, as the
// preset editor reports it: the flag, and a signal when it changes. The preset editor implements
// it; the redundancy manager follows it. Lives on the main thread.

#include <QObject>

class CurrentInputLockSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~CurrentInputLockSource() override = default;

    virtual bool isCurrentInputLocked() const = 0;

signals:
    void currentInputLockChanged(bool locked);
};
