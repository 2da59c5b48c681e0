#pragma once
// The editor of the target column (0) of the live-control profile table. A cell whose edit value
// is an unsigned integer holds a group id and is edited in a combo box of the groups (the sorted
// group list, role 257 the id); one holding a VideoInputKey is edited in a combo box of the video
// inputs with the no-input row shown (role 258 the key). Choosing an entry writes its value and
// closes the editor at once; a value not in the list leaves the combo box without a current item.
// Other values and other columns get the standard editor. Main thread only.

#include <QStyledItemDelegate>

class QSortFilterProxyModel;

class LiveControlDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The video input model is not owned; the groups default to the application's sorted group
    // list (GroupProxyModel).
    LiveControlDelegate(QAbstractItemModel *videoInputs, QObject *parent = nullptr,
                        QAbstractItemModel *groups = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    QAbstractItemModel *videoInputList() const;
    QAbstractItemModel *groupList() const { return m_groups; }

private:
    QSortFilterProxyModel *m_videoInputs;
    QAbstractItemModel *m_groups;
};
