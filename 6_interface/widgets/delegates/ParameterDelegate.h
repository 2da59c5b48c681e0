#pragma once
// The item delegate of parameter tables. Model data is read in the edit role; the value kinds of
// ParameterEditValues.h pick the editor, tested in this order: "NamedIdEditValue" a combo box of
// the names (in the value's order when it lists every name, else by ascending id; each item's
// Qt::UserRole data is its id, which is written when an item is activated, and the editor closes;
// the alternative names are drawn below the names as descriptions when there is one per name),
// "CentiPercentEditValue" and "DeciPercentEditValue" a percent editor within the value's limits
// (its slider value, in hundredths or tenths, is written at most every 250 ms while it changes;
// the slider takes the index's decoration colour as its highlight), Qt::CheckState a check box
// (written on every change, a partial state never; a refused write shows the model's state again).
// Any other value is QStyledItemDelegate's. Every editor it makes has the opaque editor background
// (styleParameterEditor). A value that claims a kind but cannot be read gives the editor neutral
// contents. The percent editors' timers run on the given clock. Main thread only.

#include "os/threads/WaitClock.h"

#include <QStyledItemDelegate>

class ParameterDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ParameterDelegate(QObject *parent = nullptr, WaitClock &clock = systemWaitClock());

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

public slots:
    // Emits commitData for the editor that sent the signal (null when the sender is no widget).
    void commitEditor();
    // commitData, then closeEditor without a hint, for the sender.
    void commitAndCloseEditor();

protected:
    // The base behaviour; the decoration size is then -1 x -1.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    WaitClock &m_clock;
};

// The opaque background of every editor of the parameter delegates, so that the cell behind does
// not show through: the Window brush of every colour group is the colour scheme's base (#121212),
// filled automatically as the background role.
void styleParameterEditor(QWidget *editor);
