#pragma once
// The Restore Factory Settings page of the settings screen, over the application's restore action.
// Main thread only.

#include "widgets/settings/ResetSettingsWidget.h"

class RestoreFactorySettingsWidget : public ResetSettingsWidget
{
    Q_OBJECT

public:
    explicit RestoreFactorySettingsWidget(FeedbackAction *action, ProjectOpenQuery projectOpen,
                                          QWidget *parent = nullptr);
};
