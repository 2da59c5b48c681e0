#pragma once
// The main work area as the main window's project page: the window's page hooks passed on to
// MainWidget. The platform arrives as the window's generic record; a configuration of another
// type counts as none. Main thread.

#include "main_work_area/MainWidget.h"
#include "widgets/main_window/WindowPage.h"

class MainWorkAreaPage : public MainWidget, public WindowPage
{
public:
    MainWorkAreaPage(ZentavoAppEngine &engine, KeyboardModifierMonitor &monitor, QWidget *parent = nullptr,
                     Calvio::OperationDelegate *profileProvider = nullptr);

    QWidget *widget() override { return this; }
    void projectOpened() override { MainWidget::projectOpened(); }
    void projectClosed() override { MainWidget::projectClosed(); }
    void setProjectPath(const QString &path) override { MainWidget::setProjectPath(path); }
    // The canvas view takes the engine's scene as local editing does, and lets it go.
    void attachCanvasScene() override { MainWidget::enableLocalEditing(); }
    void detachCanvasScene() override { MainWidget::disableLocalEditing(); }
    void setPlatformConfiguration(quint32 hardwareErrorCode, const BlankSlateWidget::Platform &platform) override;
    void canvasScaleChanged(qreal newScale, qreal oldScale) override;
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void videoPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void presetsChanged(const Archive::ArrayChangeSignal &change) override;
};
