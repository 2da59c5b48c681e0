#pragma once
// The freeze switch (property model 19, stack group "Freeze"). Property 0's action is the switch
// ("freezeToggle"), which writes the freeze flag of VideoModeState at once and outside the undo
// stack (VideoModeSwitch); properties 0 to 3 are the stacking base's. While the leader drives the
// group on this unit (isStackFollower) the switch is disabled. Main thread.

#include "property_models/PropertyModelRoles.h"
#include "property_models/VideoModeSwitch.h"

class ToggleControlAction;

class FreezePropertyModel : public FreezeModelRole
{
    Q_OBJECT

public:
    explicit FreezePropertyModel(QObject *parent);

    QString title() const override;
    QAction *action(int property) override;
    void retranslate() override;
    void refresh() override;

    void stackingPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void stackingMemberStateChanged(const Archive::ObjectChangeSignal &change) override;
    void videoModeStateChanged(const Archive::ObjectChangeSignal &change) override;

public slots:
    void setFreezeEnabled(bool on);

private:
    void updateToggleEnabled();

    ToggleControlAction *m_toggle;
    VideoModeSwitch m_switch;
};
