#pragma once
// The item delegate of parameter tables. For the edit values of ParameterEditValues.h it makes and
// fills its own editors and writes back with the edit role: "NamedIdEditValue" a combo box of the
// names (the chosen item's Qt::UserRole id is written), "CentiPercentEditValue" and
// "DeciPercentEditValue" a percent spin box within the limits (the integer value in hundredths or
// tenths is written), Qt::CheckState a check box. Any other value is QStyledItemDelegate's. Every
// editor it makes has the parameter editor look (styleParameterEditor). Main thread only.

#include <QStyledItemDelegate>

class ParameterDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ParameterDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

public slots:
    // For an editor of this delegate that sent the signal: its value is written.
    void commitEditor();
    // The same, then the editor closes.
    void commitAndCloseEditor();
};

// The look of parameter editors: the window brush of every colour group #121212, the background
// filled in it.
void styleParameterEditor(QWidget *editor);
