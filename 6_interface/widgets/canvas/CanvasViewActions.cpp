// The canvas view's actions, display modes, navigator and legend placement, and Mirel mode.

#include "widgets/canvas/CanvasNavigator.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/CanvasView.h"
#include "widgets/canvas/CanvasViewPrivate.h"

#include "appengine/actions/ContextMenuActions.h"
#include "appengine/layers/LayerCache.h"
#include "appengine/state/StateMachine.h"
#include "vortan_widgets/WidgetHelpers.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ObjectChangeSignal.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QState>

#include <array>
#include <utility>

namespace {

// The process-wide actions; they die with the view's private part.
struct CanvasViewSharedActions
{
    // QPointer clears itself when its QObject is destroyed, so once the view's private part has
    // deleted its actions these read as null instead of dangling.
    QPointer<QAction> zoomToFit;
    QPointer<QAction> zoomToSelection;
    QPointer<QAction> toggleNavigator;
    QPointer<QActionGroup> modes;
};

// A function-local static is built on first use, so the static accessors of CanvasView can be
// called before a view exists and then return null.
CanvasViewSharedActions &canvasViewSharedActions()
{
    static CanvasViewSharedActions actions;
    return actions;
}

// One row per display mode. The text and status tip are untranslated source strings; retranslate()
// runs them through tr(), so a language change needs no new actions.
struct CanvasViewModeEntry
{
    CanvasDisplayMode mode;
    const char *text;
    const char *statusTip;
    const char *icon;
    Qt::Key key;
};

// The row order matters: the constructor adds the actions to the group in this order and
// modeAction() picks one by int(mode), so row n must hold the mode whose value is n. A new mode
// needs a row at its own position. The translation context has to stay "CanvasViewPrivate", the
// class whose tr() looks the strings up.
const std::array<CanvasViewModeEntry, 6> canvasViewModes = {{
    {CanvasDisplayMode::Edit, QT_TRANSLATE_NOOP("CanvasViewPrivate", "Edit"),
     QT_TRANSLATE_NOOP("CanvasViewPrivate", "Edit fixtures and groups"), ":/icons/edit_mode_22x22.png", Qt::Key_F1},
    {CanvasDisplayMode::RearEdit, QT_TRANSLATE_NOOP("CanvasViewPrivate", "Rear Edit"),
     QT_TRANSLATE_NOOP("CanvasViewPrivate", "Edit fixtures and groups (rear view)"), ":/icons/rear_edit_mode_22x22.png",
     Qt::Key_F2},
    {CanvasDisplayMode::VideoOnly, QT_TRANSLATE_NOOP("CanvasViewPrivate", "Video Only"),
     QT_TRANSLATE_NOOP("CanvasViewPrivate", "Show only the video in the active area on the canvas"),
     ":/icons/whole_video_mode_22x22.png", Qt::Key_F3},
    {CanvasDisplayMode::VideoAndFixtures, QT_TRANSLATE_NOOP("CanvasViewPrivate", "Video And Fixtures"),
     QT_TRANSLATE_NOOP("CanvasViewPrivate", "Show fixtures over the video on the canvas"),
     ":/icons/video_and_fixture_mode_22x22.png", Qt::Key_F4},
    {CanvasDisplayMode::VideoOnFixturesOnly, QT_TRANSLATE_NOOP("CanvasViewPrivate", "Video On Fixtures Only"),
     QT_TRANSLATE_NOOP("CanvasViewPrivate", "Show video clipped to the fixtures"),
     ":/icons/fixture_only_mode_22x22.png", Qt::Key_F5},
    {CanvasDisplayMode::HeatMap, QT_TRANSLATE_NOOP("CanvasViewPrivate", "Heat Map"),
     QT_TRANSLATE_NOOP("CanvasViewPrivate", "Show heat map"), ":/icons/heat_map_mode_22x22.png", Qt::Key_F6},
}};

// Each corner is one vertical flag combined with one horizontal flag. The index is shared with
// cornerActions, so both the constructor and retranslate() depend on the two arrays having the
// same length and order.
const std::array<std::pair<const char *, int>, 4> canvasViewCorners = {{
    {QT_TRANSLATE_NOOP("CanvasViewPrivate", "Top Left"), CanvasViewPrivate::Top | CanvasViewPrivate::Left},
    {QT_TRANSLATE_NOOP("CanvasViewPrivate", "Top Right"), CanvasViewPrivate::Top | CanvasViewPrivate::Right},
    {QT_TRANSLATE_NOOP("CanvasViewPrivate", "Bottom Left"), CanvasViewPrivate::Bottom | CanvasViewPrivate::Left},
    {QT_TRANSLATE_NOOP("CanvasViewPrivate", "Bottom Right"), CanvasViewPrivate::Bottom | CanvasViewPrivate::Right},
}};

bool canvasViewIsVideoMode(CanvasDisplayMode mode)
{
    return mode == CanvasDisplayMode::VideoOnly || mode == CanvasDisplayMode::VideoAndFixtures ||
        mode == CanvasDisplayMode::VideoOnFixturesOnly;
}

// The action starts disabled and without text. The caller or retranslate() supplies the text, and
// the parent owns the action.
QAction *canvasViewPlainAction(QObject *parent, const char *icon, const char *objectName)
{
    auto *action = new QAction(parent);
    action->setIcon(iconFromFiles({QLatin1String(icon)}));
    action->setObjectName(QLatin1String(objectName));
    action->setEnabled(false);
    return action;
}

} // namespace

CanvasViewPrivate::CanvasViewPrivate(ZentavoAppEngine &engine, CanvasView &owner) : appEngine(engine), view(owner)
{
    qRegisterMetaType<CanvasDisplayMode>("CanvasDisplayMode");
    zoomToFitAction = canvasViewPlainAction(this, ":/icons/zoom_to_fit_22x22.png", "zoomToFitButton");
    zoomToFitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(zoomToFitAction, &QAction::triggered, this, &CanvasViewPrivate::zoomToFit);
    zoomToSelectionAction = canvasViewPlainAction(this, ":/icons/zoom_to_selection_22x22.png", "zoomToSelectionButton");
    connect(zoomToSelectionAction, &QAction::triggered, this, &CanvasViewPrivate::zoomToSelection);
    toggleNavigatorAction = canvasViewPlainAction(this, ":/icons/navigator_22x22.png", "navigatorToggle");
    toggleNavigatorAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    toggleNavigatorAction->setCheckable(true);
    toggleNavigatorAction->setText(tr("Toggle Navigator"));
    toggleNavigatorAction->setToolTip(tr("Toggle Navigator"));
    toggleNavigatorAction->setStatusTip(tr("Toggle visibility of canvas navigator"));

    modeGroup = new QActionGroup(this);
    modeGroup->setExclusive(true);
    for (const CanvasViewModeEntry &entry : canvasViewModes) {
        // A QAction whose parent is a QActionGroup joins that group by itself, so no addAction()
        // call is needed and the group's list follows the table order.
        auto *action = new QAction(modeGroup);
        action->setIcon(iconFromFiles({QLatin1String(entry.icon)}));
        action->setShortcut(QKeySequence(entry.key));
        action->setCheckable(true);
        action->setData(QVariant::fromValue(entry.mode));
        const bool video = canvasViewIsVideoMode(entry.mode);
        action->setEnabled(video);
        action->setChecked(entry.mode == CanvasDisplayMode::Edit);
    }
    // The group's triggered signal comes from a user's choice or from trigger(), not from
    // setChecked(), so checking Edit in the loop above never runs setCanvasDisplayMode().
    connect(modeGroup, &QActionGroup::triggered, this, &CanvasViewPrivate::setCanvasDisplayMode);
    for (size_t i = 0; i < canvasViewCorners.size(); ++i) {
        cornerActions[i] = new QAction(this);
        // Copied into a local so that each lambda captures its own corner by value; the handler
        // runs long after the loop has ended.
        const int corner = canvasViewCorners[i].second;
        connect(cornerActions[i], &QAction::triggered, this, [this, corner] { setNavigatorCorner(corner); });
    }

    // The shared pointers are overwritten without a check, so with several views the one built
    // last provides the application-wide actions.
    CanvasViewSharedActions &shared = canvasViewSharedActions();
    shared.zoomToFit = zoomToFitAction;
    shared.zoomToSelection = zoomToSelectionAction;
    shared.toggleNavigator = toggleNavigatorAction;
    shared.modes = modeGroup;
    CanvasNavigator::setToggleAction(toggleNavigatorAction);
    ContextMenuActions::registerAction(ContextMenuActions::ZoomToFit, zoomToFitAction);
    ContextMenuActions::registerAction(ContextMenuActions::ZoomToSelection, zoomToSelectionAction);
    ContextMenuActions::registerAction(ContextMenuActions::ToggleNavigator, toggleNavigatorAction);

    connect(LayerCache::instance(), &LayerCache::visibleFixturesChanged, this,
            &CanvasViewPrivate::onVisibleLayersChanged);
    // Has to come after every action is created, because it dereferences all of them. The
    // controller and the navigator are tested for null there, so they may still be unset.
    retranslate();
}

// Finds the action by position, not by its stored data. A value outside the group gives null, but
// the callers in these files use the result unchecked, so each mode they pass must have a row in
// canvasViewModes.
QAction *CanvasViewPrivate::modeAction(CanvasDisplayMode mode) const
{
    const QList<QAction *> actions = modeGroup->actions();
    const int index = int(mode);
    return index >= 0 && index < actions.size() ? actions[index] : nullptr;
}

void CanvasViewPrivate::attachMirelState(StateMachine *machine)
{
    // Deleting the previous state also drops its connections, so attaching again cannot make the
    // enter and exit handlers run twice. With a null machine, or one without a Mirel state, the
    // view is simply left unattached.
    delete mirelState;
    mirelState = nullptr;
    if (!machine || !machine->mirelModeState())
        return;
    // The view hangs its own child state under the machine's Mirel state, which then owns it;
    // entering and leaving that child drives the two handlers.
    mirelState = new QState(machine->mirelModeState());
    connect(mirelState, &QState::entered, this, &CanvasViewPrivate::enteredMirelModeState);
    connect(mirelState, &QState::exited, this, &CanvasViewPrivate::exitedMirelModeState);
}

void CanvasViewPrivate::passDisplayModeToScene()
{
    // With no scene attached, or with a scene that is not a CanvasScene, the cast gives null and
    // nothing is passed on.
    if (auto *canvas = qobject_cast<CanvasScene *>(scene.data()))
        canvas->record().setDisplayMode(int(displayMode));
}

void CanvasViewPrivate::setCanvasDisplayMode(QAction *action)
{
    // A null action, or one whose data holds no display mode, counts as Edit.
    const QVariant data = action ? action->data() : QVariant();
    const CanvasDisplayMode mode =
        data.canConvert<CanvasDisplayMode>() ? data.value<CanvasDisplayMode>() : CanvasDisplayMode::Edit;
    // Choosing the current mode again changes nothing, so the scene, the navigator and the legend
    // are only told of real changes.
    if (mode == displayMode)
        return;
    displayMode = mode;
    const bool mirrored = mode == CanvasDisplayMode::RearEdit;
    // Only a switch into or out of Rear Edit changes the transform; going from Edit to Heat Map,
    // for example, leaves it alone. Anchoring at the view centre keeps the same canvas point in
    // the middle while the picture is mirrored. With the usual under-mouse anchor the view would
    // shift according to where the cursor happens to be, so that anchor is put back only
    // afterwards.
    if (mirrored != rear) {
        rear = mirrored;
        view.setTransformationAnchor(QGraphicsView::AnchorViewCenter);
        applyTransform();
        view.setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    }
    passDisplayModeToScene();
    if (navigator)
        navigator->setMirrored(int(mode));
    setTemperatureScaleVisible(mode == CanvasDisplayMode::HeatMap);
}

void CanvasViewPrivate::updateVideoModesEnabled(bool lowLatency)
{
    // The modes are off only when Low Latency is on and the platform's capability is not Always.
    // With Low Latency off they are enabled for any capability; hiding them for None is done
    // separately in setPlatformConfiguration(). The result is stored because
    // exitedMirelModeState() needs it again.
    videoModesEnabled = !lowLatency || videoCapability == CanvasVideoCapability::Always;
    for (CanvasDisplayMode mode :
         {CanvasDisplayMode::VideoOnly, CanvasDisplayMode::VideoAndFixtures, CanvasDisplayMode::VideoOnFixturesOnly})
        modeAction(mode)->setEnabled(videoModesEnabled);
    if (!videoModesEnabled && int(displayMode) > int(CanvasDisplayMode::RearEdit))
        modeAction(CanvasDisplayMode::Edit)->trigger();
}

void CanvasViewPrivate::retranslate()
{
    zoomToFitAction->setText(tr("Zoom To Fit"));
    zoomToFitAction->setToolTip(tr("Zoom To Fit"));
    zoomToFitAction->setStatusTip(tr("Centre the canvas in the window"));
    zoomToSelectionAction->setText(tr("Zoom To Selection"));
    zoomToSelectionAction->setToolTip(tr("Zoom To Selection"));
    zoomToSelectionAction->setStatusTip(tr("Centre the canvas on the selection"));
    for (const CanvasViewModeEntry &entry : canvasViewModes) {
        QAction *action = modeAction(entry.mode);
        action->setText(tr(entry.text));
        action->setToolTip(tr(entry.text));
        action->setStatusTip(tr(entry.statusTip));
    }
    for (size_t i = 0; i < canvasViewCorners.size(); ++i)
        cornerActions[i]->setText(tr(canvasViewCorners[i].first));
    if (controller)
        controller->retranslate();
    if (navigator)
        navigator->retranslate();
}

void CanvasViewPrivate::setNavigatorGeometry()
{
    if (!navigator)
        return;
    // The navigator is a child of the view, not of its viewport, so its coordinates include the
    // strips taken by the scroll bars. Visible bars are subtracted to keep it from covering them.
    const int scrollWidth = view.verticalScrollBar()->isVisible() ? view.verticalScrollBar()->width() : 0;
    const int scrollHeight = view.horizontalScrollBar()->isVisible() ? view.horizontalScrollBar()->height() : 0;
    const QSize available(view.width() - scrollWidth, view.height() - scrollHeight);
    // Passed before sizeHint() is read, so that a hint depending on the available size is up to
    // date.
    navigator->setAvailableSize(available);
    const QSize hint = navigator->sizeHint();
    // Only the Right and Bottom flags are tested; without them the coordinate is 0. For a view of
    // 800 by 600 with two 16 pixel scroll bars and a hint of 200 by 150, the available size is 784
    // by 584, and the bottom right corner gives x = 584 and y = 434.
    const int x = (navigatorCorner & Right) ? available.width() - hint.width() : 0;
    const int y = (navigatorCorner & Bottom) ? available.height() - hint.height() : 0;
    navigator->resize(hint);
    navigator->move(x, y);
    updateNavigatorViewRect();
}

void CanvasViewPrivate::updateNavigatorViewRect()
{
    if (!navigator)
        return;
    const QWidget *port = view.viewport();
    // In the mirrored rear view the viewport's left edge maps to the larger scene x, which would
    // give a rectangle of negative width; normalized() swaps the edges back.
    navigator->showVisibleRect(
        QRectF(view.mapToScene(QPoint(0, 0)), view.mapToScene(QPoint(port->width(), port->height()))).normalized());
}

void CanvasViewPrivate::setNavigatorVisible(bool on)
{
    // The navigator is placed before it is shown, so it does not appear at an old position. The
    // legend is placed last because its position depends on whether the navigator is visible.
    if (navigator) {
        setNavigatorGeometry();
        navigator->setVisible(on);
    }
    setTemperatureScaleGeometry();
}

void CanvasViewPrivate::setNavigatorCorner(int corner)
{
    if (corner == navigatorCorner)
        return;
    // The corner is kept here as well as in the navigator, so it can be chosen with no navigator
    // present and is handed to the next one in setNavigator(). The legend moves too, since it
    // gives way to a navigator on the right side.
    navigatorCorner = corner;
    if (navigator)
        navigator->corner = corner;
    setNavigatorGeometry();
    setTemperatureScaleGeometry();
}

void CanvasViewPrivate::setTemperatureScaleGeometry()
{
    QWidget *legend = temperatureScale;
    if (!legend)
        return;
    const QSize size = legend->sizeHint();
    const int scrollWidth = view.verticalScrollBar()->isVisible() ? view.verticalScrollBar()->width() : 0;
    const int x = view.width() - scrollWidth - size.width();
    // The legend sits at the right edge, centred in the full height. A visible navigator on the
    // same side shifts it by half the navigator's height, which centres it in the space left over.
    // With a view 600 high, a legend of 200 and a navigator of 150 at the bottom right, y goes
    // from 200 to 125, the middle of the upper 450 pixels; with the navigator at the top right it
    // becomes 275.
    int y = (view.height() - size.height()) / 2;
    if (navigator && navigator->isVisible() && (navigatorCorner & Right)) {
        const int half = navigator->sizeHint().height() / 2;
        y += (navigatorCorner & Bottom) ? -half : half;
    }
    legend->resize(size);
    legend->move(x, y);
}

void CanvasViewPrivate::setTemperatureScaleVisible(bool on)
{
    if (QWidget *legend = temperatureScale) {
        setTemperatureScaleGeometry();
        legend->setVisible(on);
    }
}

void CanvasViewPrivate::enteredMirelModeState()
{
    // Taken before the scroll bars go: their going moves the middle of the viewport.
    savedZoom = controller ? controller->zoomLevel() : 0;
    savedCentre = viewCentreScenePoint();
    // A disabled action ignores its shortcut and trigger() as well, so F1 to F6 cannot change the
    // mode while Mirel mode is active.
    for (QAction *action : modeGroup->actions())
        action->setEnabled(false);
    toggleNavigatorAction->setEnabled(false);
    // Hides the navigator directly and leaves the toggle's checked state alone;
    // exitedMirelModeState() reads that state to decide whether to show it again.
    setNavigatorVisible(false);
    setTemperatureScaleVisible(false);
    if (controller)
        controller->setEnabled(false);
    // The scroll bars go before the fit below, so that it can work with the viewport at its full
    // size.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mirelModeActive = true;
    zoomToVisibleFixtures();
}

void CanvasViewPrivate::exitedMirelModeState()
{
    for (CanvasDisplayMode mode : {CanvasDisplayMode::Edit, CanvasDisplayMode::RearEdit, CanvasDisplayMode::HeatMap})
        modeAction(mode)->setEnabled(true);
    // Uses the stored flag instead of plain true, so a Low Latency change or a project closed
    // during Mirel mode still counts after it.
    for (CanvasDisplayMode mode :
         {CanvasDisplayMode::VideoOnly, CanvasDisplayMode::VideoAndFixtures, CanvasDisplayMode::VideoOnFixturesOnly})
        modeAction(mode)->setEnabled(videoModesEnabled);
    // The toggle is usable only with both a navigator and a scene, either of which may have gone
    // while the mode was active.
    toggleNavigatorAction->setEnabled(navigator != nullptr && !scene.isNull());
    setNavigatorVisible(toggleNavigatorAction->isChecked());
    setTemperatureScaleVisible(displayMode == CanvasDisplayMode::HeatMap);
    if (controller)
        controller->setEnabled(scene != nullptr);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mirelModeActive = false;
    // Zero stands for no controller at entry, in which case there is no zoom to restore. The zoom
    // comes before the centring because changing the scale can move the view's centre.
    if (controller && savedZoom != 0)
        controller->setZoomLevel(savedZoom);
    view.centerOn(savedCentre);
    // The work area gives the view back its lower pane only when the window lays itself out, and
    // through that resize the view keeps its top left, not its centre: once every handler of the
    // mode's end has run, the layout is done and the view centred again.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Delivers the pending layout requests of all widgets now, so the resize happens
            // before the centring and not after it. If Mirel mode was entered again before this
            // queued call ran, the centre is left alone so the new fit is not disturbed. The call
            // is bound to this object and is dropped if the object is destroyed first.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (!mirelModeActive)
                view.centerOn(savedCentre);
        },
        Qt::QueuedConnection);
}

// ---- CanvasView operations of the actions

QAction *CanvasView::zoomToFitAction()
{
    return canvasViewSharedActions().zoomToFit;
}

QAction *CanvasView::zoomToSelectionAction()
{
    return canvasViewSharedActions().zoomToSelection;
}

QAction *CanvasView::toggleNavigatorAction()
{
    return canvasViewSharedActions().toggleNavigator;
}

QActionGroup *CanvasView::displayModeGroup()
{
    return canvasViewSharedActions().modes;
}

void CanvasView::retranslate()
{
    d->retranslate();
}

void CanvasView::setNavigator(CanvasNavigator *n)
{
    // Without this test, setting the same navigator again would delete it and then go on using it.
    if (n == d->navigator)
        return;
    // The member is cleared before the delete, so code that runs during the navigator's
    // destruction finds null and not a half-destroyed object.
    delete std::exchange(d->navigator, nullptr);
    d->navigator = n;
    // Disconnected on every change and connected again only for a new navigator, so the toggle
    // never calls setNavigatorVisible() more than once per click.
    disconnect(d->toggleNavigatorAction, &QAction::toggled, d.get(), &CanvasViewPrivate::setNavigatorVisible);
    if (!n)
        return;
    connect(d->toggleNavigatorAction, &QAction::toggled, d.get(), &CanvasViewPrivate::setNavigatorVisible);
    // The navigator makes a toggle of its own; the view's stays the process-wide one, so deleting
    // a navigator never leaves the pointer dangling.
    CanvasNavigator::setToggleAction(d->toggleNavigatorAction);
    n->retranslate();
    n->setAutoFillBackground(true);
    if (d->controller)
        n->setController(d->controller);
    n->setMirrored(int(d->displayMode));
    n->corner = d->navigatorCorner;
    // Lets eventFilter() open the corner menu on a right click over the navigator.
    n->installEventFilter(this);
    // setParent() hides a widget, so the visibility has to be set after it. The placement comes
    // last, when the parent and the corner are both known.
    n->setParent(this);
    n->setVisible(d->toggleNavigatorAction->isChecked());
    d->setNavigatorGeometry();
}

void CanvasView::setTemperatureScale(QWidget *scale)
{
    if (scale == d->temperatureScale)
        return;
    // The view owns the legend it was given, so the old one is destroyed here; deleting null is
    // harmless when there was none.
    delete d->temperatureScale.data();
    d->temperatureScale = scale;
    if (!scale)
        return;
    scale->setAutoFillBackground(true);
    scale->setParent(this);
    // Reparenting has hidden the legend, so it is shown again explicitly if the heat map is the
    // current mode.
    d->setTemperatureScaleVisible(d->displayMode == CanvasDisplayMode::HeatMap);
}

void CanvasView::setPlatformConfiguration(CanvasVideoCapability capability)
{
    // Only stored here: whether the modes are enabled is worked out at the next
    // updateVideoModesEnabled(), so the capability should be set before refreshFromProject() is
    // called.
    d->videoCapability = capability;
    const bool visible = capability != CanvasVideoCapability::None;
    for (CanvasDisplayMode mode :
         {CanvasDisplayMode::VideoOnly, CanvasDisplayMode::VideoAndFixtures, CanvasDisplayMode::VideoOnFixturesOnly})
        d->modeAction(mode)->setVisible(visible);
}

void CanvasView::disableVideoDisplayModes()
{
    // The flag is cleared along with the actions; otherwise leaving Mirel mode would enable them
    // again. The current display mode is not changed.
    d->videoModesEnabled = false;
    for (CanvasDisplayMode mode :
         {CanvasDisplayMode::VideoOnly, CanvasDisplayMode::VideoAndFixtures, CanvasDisplayMode::VideoOnFixturesOnly})
        d->modeAction(mode)->setEnabled(false);
}

void CanvasView::refreshFromProject()
{
    // The object is held while it is read; without a project database the video modes stay as
    // Low Latency off leaves them.
    Archive::ConstObjectPtr held;
    try {
        held = Archive::getObject(videoPropertiesRef);
    } catch (const Archive::archive_exception &) {
        held = Archive::ConstObjectPtr();
    }
    const auto *video = held.as<VideoProperties>();
    // Low Latency counts as on when it is either enabled or required. Without a video properties
    // object the value is false, which enables the video modes.
    d->updateVideoModesEnabled(video && (video->lowLatencyEnabled || video->lowLatencyRequired));
    if (d->navigator)
        d->navigator->updateFromProject();
}

void CanvasView::onVideoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    // The signal may concern another object, so both the array and the object id must match those
    // of the video properties.
    if (change.arrayId != videoPropertiesRef.arrayId || change.objectId != videoPropertiesRef.objectId)
        return;
    const auto *video = change.newObject.as<VideoProperties>();
    d->updateVideoModesEnabled(video && (video->lowLatencyEnabled || video->lowLatencyRequired));
}

bool CanvasView::eventFilter(QObject *watched, QEvent *event)
{
    if (d && d->navigator && watched == d->navigator && event->type() == QEvent::ContextMenu) {
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        QMenu menu(this);
        // The menu does not take ownership of these actions, so they outlive this local menu and
        // can be added again next time.
        for (QAction *corner : d->cornerActions)
            menu.addAction(corner);
        menu.addSeparator();
        menu.addAction(d->toggleNavigatorAction);
        // exec() blocks in its own event loop until the menu closes, so the handler of the chosen
        // action has already moved or hidden the navigator when it returns.
        menu.exec(menuEvent->globalPos());
        event->accept();
        // Returning true ends the handling here, so the navigator itself does not receive the
        // context menu event.
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

QSize CanvasView::minimumSizeHint() const
{
    // Room for both scroll bars is added even when they are hidden, so a navigator at its minimum
    // size still fits once they appear.
    if (d->navigator && d->navigator->isVisible())
        return d->navigator->minimumSizeHint() + QSize(verticalScrollBar()->width(), horizontalScrollBar()->height());
    // An invalid size tells the layout that the view has no minimum of its own.
    return QSize(-1, -1);
}
