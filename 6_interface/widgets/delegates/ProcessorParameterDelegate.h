#pragma once
// The parameter delegate of the processor parameter table: the panel-profile value
// ("CalvioProfileEditValue") is edited in a CurrentProfileDisplay made with the context, showing the
// profile's name; every other value is ParameterDelegate's. The display chooses a profile through
// its own button, so closing it writes nothing to the cell. Main thread only.

#include "widgets/delegates/ParameterDelegate.h"

namespace Calvio {
class OperationDelegate;
}

class ProcessorParameterDelegate : public ParameterDelegate
{
public:
    // The context (not owned, may be null) is handed to every profile display.
    ProcessorParameterDelegate(Calvio::OperationDelegate *context, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    Calvio::OperationDelegate *m_context;
};

// The profile name of a "CalvioProfileEditValue" in the variant (held or converted to); a null
// string for any other value.
QString profileNameOf(const QVariant &value);
