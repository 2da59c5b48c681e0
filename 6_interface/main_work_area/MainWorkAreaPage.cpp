/*
 * Passes the window's page hooks on to the MainWidget methods of the same names; only the platform
 * needs converting first.
 */
#include "main_work_area/MainWorkAreaPage.h"

#include "platform_configurations/PlatformConfiguration.h"

MainWorkAreaPage::MainWorkAreaPage(ZentavoAppEngine &engine, KeyboardModifierMonitor &monitor, QWidget *parent,
                                   Calvio::OperationDelegate *profileProvider)
    : MainWidget(engine, monitor, parent, profileProvider)
{ }

void MainWorkAreaPage::setPlatformConfiguration(quint32, const BlankSlateWidget::Platform &platform)
{
    // The cast shares ownership with the record's pointer and gives null when the configuration is
    // empty or of another type, which MainWidget takes as no platform. The hardware error code is
    // not used here.
    MainWidget::setPlatformConfiguration(std::dynamic_pointer_cast<PlatformConfiguration>(platform.configuration));
}

void MainWorkAreaPage::canvasScaleChanged(qreal newScale, qreal oldScale)
{
    MainWidget::canvasScaleChanged(newScale, oldScale);
}

void MainWorkAreaPage::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    MainWidget::canvasPropertiesChanged(change);
}

void MainWorkAreaPage::videoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    MainWidget::videoPropertiesChanged(change);
}

void MainWorkAreaPage::presetsChanged(const Archive::ArrayChangeSignal &change)
{
    MainWidget::presetsChanged(change);
}
