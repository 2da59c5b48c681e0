#pragma once
// The list view of the built-in file browser; a type of its own so that the style can address it.
// While its model lists nothing it can show a text in its middle ("emptyNote"), so that an empty
// list says why it is empty. Main thread.

#include <QListView>

class QLabel;

class FileBrowserList : public QListView
{
    Q_OBJECT

public:
    explicit FileBrowserList(QWidget *parent = nullptr);
    ~FileBrowserList() override;

    void setModel(QAbstractItemModel *model) override;
    // The text shown while the list is empty; an empty text shows nothing.
    void setEmptyText(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateEmptyNote();

    QLabel *m_emptyNote;
};
