/*
 * Locks a panel's content while its unit follows a stack leader and runs the title bar toggle that
 * shows or switches the group. Reported values arrive in updatePropertyValue, which stores a
 * change and calls updateStackingState; from there the toggle gets its look and setSectionEditable
 * makes or deletes the overlays. The toggle writes to the model only, so the frame changes when
 * the model reports the new value back. Deriving both from the same stored values keeps the toggle
 * and the lock in step.
 */
#include "property_widgets/StackingPropertiesWidgetContainer.h"

#include "property_widgets/StackingOverlayWidget.h"
#include "property_widgets/StackingWidgetButton.h"
#include "widgets/style/ZentavoStyle.h"

#include "property_models/StackingPropertyModel.h"
#include "zentavo_objects/IconFiles.h"

#include <QVariantAnimation>

#include <utility>

namespace {

// The stack group value without a group, whose name is empty.
constexpr StackGroup NoStackGroup = StackGroup(10);

} // namespace

StackingPropertiesWidgetContainer::StackingWidgetAction::StackingWidgetAction(QObject *parent)
    : QWidgetAction(parent), m_highlight(ZentavoStyle::createHighlightAnimation(this))
{ }

void StackingPropertiesWidgetContainer::StackingWidgetAction::setStackingState(int mode, bool groupEnabled,
                                                                               bool groupActive, bool allowed)
{
    bool following = false;
    bool on = groupActive;
    bool enabled = false;
    // A member shows whether the group is active but cannot be clicked; a leader shows whether the
    // group is enabled. With enabled true and active false, a leader's icon is on and a member's
    // is off.
    if (mode == int(StackingMode::Member)) {
        following = groupActive;
    } else if (mode == int(StackingMode::Leader)) {
        on = groupEnabled;
        enabled = allowed;
    }
    // Compared before the flag is overwritten, and announced only at the end, so that listeners
    // find the icon and the enabled state already set.
    const bool followingChanged = following != m_following;
    m_following = following;
    setIcon(stackingIcon(on));
    setEnabled(enabled);
    setVisible(mode != int(StackingMode::Disabled));
    // The buttons choose their style from the flag, which QAction does not announce itself.
    if (followingChanged)
        emit changed();
}

QIcon StackingPropertiesWidgetContainer::StackingWidgetAction::stackingIcon(bool on)
{
    return iconFromFiles({on ? QStringLiteral(":/images/style/stacking_on_16x16.png")
                             : QStringLiteral(":/images/style/stacking_off_16x16.png")});
}

QWidget *StackingPropertiesWidgetContainer::StackingWidgetAction::createWidget(QWidget *parent)
{
    return new StackingWidgetButton(this, parent);
}

StackingPropertiesWidgetContainer::StackingPropertiesWidgetContainer(QWidget *parent)
    : PropertiesWidgetContainer(parent), m_stackingAction(new StackingWidgetAction(this))
{
    m_stackingAction->setObjectName(QStringLiteral("toggleStacking"));
    m_stackingAction->setVisible(false);
    connect(m_stackingAction, &QAction::triggered, this, &StackingPropertiesWidgetContainer::toggleStacking);
    // The title bar puts it just left of Pin; actions the panel adds later come between the two.
    addAction(m_stackingAction);
    // In a constructor this call reaches the version of this class, not one that a panel overrides
    // further down.
    retranslate();
}

StackingPropertiesWidgetContainer::~StackingPropertiesWidgetContainer()
{
    // The overlays are children of the content's parent and are deleted here, before the base
    // class is torn down. One that has already gone reads as null, and deleting null does nothing.
    for (const QPointer<StackingOverlayWidget> &overlay : qAsConst(m_overlays))
        delete overlay.data();
}

void StackingPropertiesWidgetContainer::setModel(AbstractPropertyModel *model)
{
    // The base class binds first, since the overlays and the group name below are taken from
    // model().
    PropertiesWidgetContainer::setModel(model);
    // Overlays that exist show the state of the model bound now, not of the one before.
    for (StackingOverlayWidget *overlay : overlays())
        overlay->setModel(this->model());
    updateStackingState();
    retranslateStacking();
}

void StackingPropertiesWidgetContainer::retranslate()
{
    retranslateStacking();
    PropertiesWidgetContainer::retranslate();
}

void StackingPropertiesWidgetContainer::setStackingToggleEnabled(bool allowed)
{
    if (allowed == m_toggleAllowed)
        return;
    m_toggleAllowed = allowed;
    // The lock does not depend on this flag, so only the toggle is updated. It matters for a
    // leader alone, as a member's toggle is disabled anyway.
    updateStackingAction();
}

void StackingPropertiesWidgetContainer::updateStackingState()
{
    updateStackingAction();
    // Only a member of an active group is locked; a leader stays editable with the group active,
    // and so does a member while it is not.
    setSectionEditable(!(m_stackingMode == int(StackingMode::Member) && m_groupActive));
}

void StackingPropertiesWidgetContainer::updateStackingAction()
{
    m_stackingAction->setStackingState(m_stackingMode, m_groupEnabled, m_groupActive, m_toggleAllowed);
}

void StackingPropertiesWidgetContainer::setSectionEditable(bool editable)
{
    // Overlays whose target went have deleted themselves; they are dropped, never deleted again.
    m_overlays.removeAll(QPointer<StackingOverlayWidget>());
    if (editable) {
        // The list is emptied before the first delete, so overlays() does not return an overlay
        // that is being deleted.
        const QList<QPointer<StackingOverlayWidget>> overlays = std::exchange(m_overlays, {});
        for (const QPointer<StackingOverlayWidget> &overlay : overlays)
            delete overlay.data();
    } else if (m_overlays.isEmpty()) {
        // Reached only with no overlay alive, so repeated calls while following do not stack up
        // more. After the content was replaced, the next call makes new ones for it.
        for (StackingOverlayWidget *overlay : createOverlays()) {
            m_overlays.append(overlay);
            // A new overlay knows no stacking state; it shows once it finds in the model that the
            // section follows.
            overlay->setModel(model());
            connect(overlay, &StackingOverlayWidget::clicked, this,
                    &StackingPropertiesWidgetContainer::flashStackingAction);
        }
    }
    // The overlays are siblings of the content, not children, so they stay enabled and can still
    // report clicks.
    setContentEnabled(editable);
    setActionsEnabled(editable);
}

void StackingPropertiesWidgetContainer::retranslateStacking()
{
    const QString text = tr("Stacking");
    const QString name = stackGroupName();
    m_stackingAction->setText(text);
    // Without a group the name is empty and the tool tip is the plain text.
    m_stackingAction->setToolTip(name.isEmpty() ? text : tr("%1 Stacking").arg(name));
}

StackGroup StackingPropertiesWidgetContainer::stackGroup(StackGroup fallback) const
{
    return stackGroupOf(modelValue(StackingPropertyModel::StackGroupProperty), fallback);
}

QString StackingPropertiesWidgetContainer::stackGroupName() const
{
    return ::stackGroupName(int(stackGroup(NoStackGroup)));
}

void StackingPropertiesWidgetContainer::flashStackingAction()
{
    // Starting a running animation does nothing, so it is stopped first and each click flashes
    // from the beginning.
    m_stackingAction->highlightAnimation()->stop();
    m_stackingAction->highlightAnimation()->start();
}

QList<StackingOverlayWidget *> StackingPropertiesWidgetContainer::overlays() const
{
    QList<StackingOverlayWidget *> alive;
    for (const QPointer<StackingOverlayWidget> &overlay : m_overlays) {
        if (overlay)
            alive.append(overlay);
    }
    return alive;
}

// The three stored values are private and change only here, so a panel that overrides this has to
// pass these properties on, or toggle and lock keep their old state. An unchanged value returns
// early and leaves the overlays alone.
void StackingPropertiesWidgetContainer::updatePropertyValue(int property, const QVariant &value)
{
    switch (property) {
    case StackingPropertyModel::StackingModeProperty: {
        const int mode = int(stackingModeOf(value));
        if (mode == m_stackingMode)
            return;
        m_stackingMode = mode;
        break;
    }
    case StackingPropertyModel::StackGroupEnabledProperty:
        if (value.toBool() == m_groupEnabled)
            return;
        m_groupEnabled = value.toBool();
        break;
    case StackingPropertyModel::StackGroupActiveProperty:
        if (value.toBool() == m_groupActive)
            return;
        m_groupActive = value.toBool();
        break;
    default:
        return;
    }
    updateStackingState();
}

void StackingPropertiesWidgetContainer::setContentEnabled(bool enabled)
{
    if (QWidget *content = contentWidget())
        content->setEnabled(enabled);
}

void StackingPropertiesWidgetContainer::setActionsEnabled(bool enabled)
{
    if (QAction *modelAction = toolBarAction())
        modelAction->setEnabled(enabled);
    for (QAction *action : actions()) {
        // The toggle is left out because setStackingState alone decides whether it is enabled. All
        // other actions get the same value, so a panel with a condition of its own for one has to
        // apply it afterwards.
        if (action != m_stackingAction)
            action->setEnabled(enabled);
    }
}

QList<StackingOverlayWidget *> StackingPropertiesWidgetContainer::createOverlays()
{
    QWidget *content = contentWidget();
    if (!content)
        return {};
    auto *overlay = new StackingOverlayWidget(content);
    overlay->setEdgeValue(StackingOverlayWidget::BottomLeft, dpiScaled(4));
    overlay->setEdgeValue(StackingOverlayWidget::BottomRight, dpiScaled(4));
    // paintEvent fills contentsRect, so these margins leave a line of one pixel free at the left,
    // right and bottom. Over content of 300 x 200 the grey covers 298 x 199, while presses on the
    // free line still reach the overlay.
    overlay->setContentsMargins(1, 0, 1, 1);
    return {overlay};
}

void StackingPropertiesWidgetContainer::toggleStacking()
{
    AbstractPropertyModel *model = this->model();
    if (!model)
        return;
    // Read from the model, not from the stored copy, so the value written is the opposite of what
    // the model holds now.
    const bool enabled = model->value(StackingPropertyModel::StackGroupEnabledProperty).toBool();
    model->setValue(StackingPropertyModel::StackGroupEnabledProperty, !enabled);
}
