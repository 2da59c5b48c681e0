/*
 * Passes its action and project query straight to the base class and adds no behaviour of its own.
 */
#include "widgets/settings/FormatInternalStorageWidget.h"

#include <utility>

FormatInternalStorageWidget::FormatInternalStorageWidget(FeedbackAction *action, ProjectOpenQuery projectOpen,
                                                         QWidget *parent)
    : ResetSettingsWidget(action, std::move(projectOpen), parent)
{ }
