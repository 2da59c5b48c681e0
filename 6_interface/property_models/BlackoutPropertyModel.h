#pragma once
// The blackout switch and its fade time (property model 20, stack group "Blackout"). Property 0's
// action is the switch ("blackoutToggle"), which writes the blackout flag of VideoModeState at
// once and outside the undo stack (VideoModeSwitch); property 4 is the fade time in seconds (a
// float), edited through SetBlackoutFadeTimeCommand and shown only where the platform fades to
// blackout. Properties 0 to 3 are the stacking base's. While the leader drives the group on this
// unit (isStackFollower) the switch is disabled. Main thread.

#include "property_models/PropertyModelRoles.h"
#include "property_models/VideoModeSwitch.h"

class PlatformDefinition;
class ToggleControlAction;

class BlackoutPropertyModel : public BlackoutModelRole
{
    Q_OBJECT

public:
    enum Property { FadeTime = 4 };

    BlackoutPropertyModel(const PlatformDefinition &platform, QObject *parent);

    QString title() const override;
    QVariant value(int property) const override;
    // 4: a number of seconds (refused when it does not convert); the command refuses times
    // outside 0 to 25.5 s. Other ids: the base's.
    bool setValue(int property, const QVariant &value) override;
    Flags flags(int property) const override;
    QAction *action(int property) override;
    void retranslate() override;
    void refresh() override;

    void stackingPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void stackingMemberStateChanged(const Archive::ObjectChangeSignal &change) override;
    void videoModeStateChanged(const Archive::ObjectChangeSignal &change) override;
    void projectPropertiesChanged(const Archive::ObjectChangeSignal &change) override;

public slots:
    void setBlackoutEnabled(bool on);

private:
    void applyProjectProperties(const Archive::ConstObjectPtr &object);
    void updateToggleEnabled();

    float m_fadeSeconds = 0;
    bool m_fadeTimeVisible;
    ToggleControlAction *m_toggle;
    VideoModeSwitch m_switch;
};
