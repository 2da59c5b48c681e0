#pragma once
// The fallback frame: the stored frame shown instead of the video while the input is lost
// (property model 18, stack group "Test Pattern"). Property 4 is whether it is enabled (bool,
// SetFallbackFrameEnabled), 5 the frame (unsigned int, 0xFFFFFFFF none; SetFallbackFrame with
// the frame and enable), 6 whether the output shows it now (bool, read-only, from
// VideoModeState). Property 0's action is the enable toggle, which builds the same command as
// property 4; setting the toggle from the project builds none. Properties 0 to 3 are the stacking
// base's. The values change only when the committed change comes back; a refused toggle shows the
// stored state again. Main thread.

#include "property_models/PropertyModelRoles.h"

#include <QtGlobal>

class ToggleControlAction;

class FallbackFramePropertyModel : public FallbackFrameModelRole
{
    Q_OBJECT

public:
    enum Property { Enabled = 4, Frame = 5, Active = 6 };

    explicit FallbackFramePropertyModel(QObject *parent);

    QString title() const override;
    QVariant value(int property) const override;
    // 4: the value as a bool (refused when it does not convert); 5: the value as an unsigned
    // int, frame 0 when it does not convert. Other ids: the base's.
    bool setValue(int property, const QVariant &value) override;
    QAction *action(int property) override;
    void retranslate() override;
    void refresh() override;

    void stackingPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void stackingMemberStateChanged(const Archive::ObjectChangeSignal &change) override;
    void videoModeStateChanged(const Archive::ObjectChangeSignal &change) override;
    void fallbackFrameChanged(const Archive::ObjectChangeSignal &change) override;

private:
    void applyFallbackFrame(const Archive::ConstObjectPtr &object);
    static bool requestEnabled(bool on);

    bool m_enabled = false;
    quint32 m_frame = 0xFFFFFFFFu;
    bool m_active = false;
    ToggleControlAction *m_toggle;
};
