/*
 * Gives the shared reset page a class name, and so a translation context, of its own.
 */
#include "widgets/settings/RestoreFactorySettingsWidget.h"

RestoreFactorySettingsWidget::RestoreFactorySettingsWidget(FeedbackAction *action, ProjectOpenQuery projectOpen,
                                                           QWidget *parent)
    : ResetSettingsWidget(action, std::move(projectOpen), parent)
{ }
