#pragma once
// The Format Internal Storage page of the settings screen, over the application's storage format
// action (see ResetSettingsWidget for what the page shows and when). Main thread only.

#include "widgets/settings/ResetSettingsWidget.h"

class FormatInternalStorageWidget : public ResetSettingsWidget
{
    Q_OBJECT

public:
    // The action is the application's format action (not owned); projectOpen tells whether a
    // project is open now.
    explicit FormatInternalStorageWidget(FeedbackAction *action, ProjectOpenQuery projectOpen,
                                         QWidget *parent = nullptr);
};
