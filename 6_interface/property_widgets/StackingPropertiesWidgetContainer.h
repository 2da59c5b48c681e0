#pragma once
// The frame of a panel whose settings belong to a stack group, over a stacking property model
// (properties 0 to 3: group, mode, group enabled, group active; the panel's own from 4). A
// stacking toggle stands in the title bar left of Pin ("toggleStacking"; actions the panel adds
// later stand between the two): on a leader it switches the group on and off through property 2,
// on a member it shows, disabled, whether the member follows the leader. While the unit follows
// (member, group active) overlays lie over the content, and the content, the panel's own actions
// and the model's tool-bar action are disabled; a click on an overlay flashes the toggle green. The state is what
// properties 1 to 3 last reported, not read on binding.
//
// The overlays are owned here but delete themselves when their target goes (a replaced content
// widget), so they are held through guarded pointers. Main thread only.

#include "property_widgets/PropertiesWidgetContainer.h"

#include "zentavo_objects/StackingTypes.h"

#include <QList>
#include <QPointer>
#include <QWidgetAction>

class QVariantAnimation;
class StackingOverlayWidget;

class StackingPropertiesWidgetContainer : public PropertiesWidgetContainer
{
    Q_OBJECT

public:
    // The toggle; its buttons are StackingWidgetButtons.
    class StackingWidgetAction : public QWidgetAction
    {
    public:
        explicit StackingWidgetAction(QObject *parent);

        // Icon, enabled state, visibility and the following flag for a mode (0 Disabled,
        // 1 Member, 2 Leader, any other counts as 0).
        void setStackingState(int mode, bool groupEnabled, bool groupActive, bool allowed);
        bool isFollowing() const { return m_following; }
        // 20 to 0 over 400 ms; a running animation paints the buttons green.
        QVariantAnimation *highlightAnimation() const { return m_highlight; }

        static QIcon stackingIcon(bool on);

    protected:
        QWidget *createWidget(QWidget *parent) override;

    private:
        QVariantAnimation *m_highlight;
        bool m_following = false;
    };

    explicit StackingPropertiesWidgetContainer(QWidget *parent = nullptr);
    ~StackingPropertiesWidgetContainer() override;

    void setModel(AbstractPropertyModel *model) override;
    void retranslate() override;

    // Panels whose group is switched elsewhere turn the toggle off for good.
    void setStackingToggleEnabled(bool allowed);
    void updateStackingState();
    void updateStackingAction();
    // Editable: the overlays go, content and actions are enabled. Not editable: overlays are made
    // (once), content and actions disabled.
    void setSectionEditable(bool editable);
    void retranslateStacking();

    // The model's group; the fallback without a model or a value.
    StackGroup stackGroup(StackGroup fallback) const;
    // The group's translated name, empty without one.
    QString stackGroupName() const;
    void flashStackingAction();

    StackingWidgetAction *stackingAction() const { return m_stackingAction; }
    // The overlays that are alive now.
    QList<StackingOverlayWidget *> overlays() const;

protected:
    void updatePropertyValue(int property, const QVariant &value) override;

    virtual void setContentEnabled(bool enabled);
    virtual void setActionsEnabled(bool enabled);
    // The overlays to show while following; the caller owns them. One over the content widget in
    // the base, its bottom corners rounded as the frame.
    virtual QList<StackingOverlayWidget *> createOverlays();

private:
    void toggleStacking();

    StackingWidgetAction *m_stackingAction;
    QList<QPointer<StackingOverlayWidget>> m_overlays;
    int m_stackingMode = 0;
    bool m_groupEnabled = false;
    bool m_groupActive = false;
    bool m_toggleAllowed = true;
};
