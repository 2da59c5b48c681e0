#pragma once
// The box and dialog part of the engine's dialog seam as the application's own boxes and dialogs:
// the overwrite confirmation and the layer question as message boxes, the file-name clash as its
// dialog and the per-file errors as the error table. The file choosers and the other dialogs stay
// the headless ones of the seam until they are built. The program installs one with
// Dialogs::install. Main thread.

#include "appengine/dialogs/Dialogs.h"

class WidgetDialogs : public Dialogs
{
public:
    OverwriteAnswer confirmOverwrite(const QString &fileName, bool offerSkip, QWidget *parent) override;
    ClashAnswer fileNameClash(const QString &fileName, QWidget *parent) override;
    void showFileErrors(const std::vector<FileError> &errors, QWidget *parent) override;
    bool confirmDeletingLayerFixtures(QWidget *parent) override;
};
