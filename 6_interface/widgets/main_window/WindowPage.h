#pragma once
// What the main window asks of the screens it pushes and of its main work area: a widget for its
// page stack, the project and platform hooks, the change forwarders of the work area and a local
// event loop for the screens that run one. Every hook does nothing by default, so each screen
// implements only its own. The page's widget implements it (widget() returns the widget itself),
// so the window's widget tree owns the page. Main thread.

#include "archive/ArrayChangeSignal.h"
#include "archive/ObjectChangeSignal.h"
#include "widgets/blank_slate/BlankSlateWidget.h"

#include <QString>
#include <QtGlobal>

class QAbstractItemModel;
class QWidget;

class WindowPage
{
public:
    virtual ~WindowPage();

    virtual QWidget *widget() = 0;

    virtual void projectOpened() { }
    virtual void projectClosed() { }
    // The work area shows the file name of the path; empty: no project.
    virtual void setProjectPath(const QString &) { }
    // The hardware model (no definition: none) and the hardware error code of the launch.
    virtual void setPlatformConfiguration(quint32, const BlankSlateWidget::Platform &) { }
    // The work area's canvas view takes the engine's canvas scene, or lets it go.
    virtual void attachCanvasScene() { }
    virtual void detachCanvasScene() { }
    virtual void canvasScaleChanged(qreal, qreal) { }
    virtual void canvasPropertiesChanged(const Archive::ObjectChangeSignal &) { }
    virtual void videoPropertiesChanged(const Archive::ObjectChangeSignal &) { }
    virtual void presetsChanged(const Archive::ArrayChangeSignal &) { }
    virtual void panelNetworkStateChanged(const Archive::ObjectChangeSignal &) { }
    virtual void setSettingsModels(QAbstractItemModel *, QAbstractItemModel *) { }
    // Runs the screen until it is closed (page -1: no particular one; showSolo: that page alone)
    // and returns its result; a screen without a loop of its own returns 0 at once.
    virtual int exec(int, bool) { return 0; }
};
