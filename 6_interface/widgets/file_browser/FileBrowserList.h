#pragma once
// The list view of the built-in file browser; a type of its own so that the style can address it.
// Main thread.

#include <QListView>

class FileBrowserList : public QListView
{
    Q_OBJECT

public:
    explicit FileBrowserList(QWidget *parent = nullptr);
    ~FileBrowserList() override;
};
