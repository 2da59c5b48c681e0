#pragma once
// Makes a table header a column chooser: a right click on the header opens a menu with one
// checkable entry per column (data the column number, text its header text); unchecking an entry
// hides the column, except the last visible one. The entries are rebuilt lazily, when a menu is
// asked for and the header's model has changed since the last build. A child of its header, which
// it serves for its whole life; the owner only constructs it. Main thread only.

#include <QMenu>
#include <QPointer>

class QAbstractItemModel;
class QActionGroup;
class QHeaderView;

class HeaderColumnMenu : public QMenu
{
    Q_OBJECT

public:
    explicit HeaderColumnMenu(QHeaderView *header);

private:
    // Brings the entries up to date with the header's model and sections before a menu opens.
    void refresh();
    void showAt(const QPoint &position);
    void toggle(QAction *entry);

    QHeaderView *m_header;
    // Only compared with the header's model; a model deleted since the last build reads as null.
    QPointer<QAbstractItemModel> m_model;
    bool m_built = false;
    bool m_builtWithModel = false;
    QActionGroup *m_group;
};
