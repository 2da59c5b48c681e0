#pragma once
// An item view in which a press on empty space, or on an item that was already selected, clears
// the selection (after the view's own press handling). Used with QTableView and QTreeView. Main
// thread only.

#include <QItemSelectionModel>
#include <QMouseEvent>

namespace Calvio::Widgets {

template<typename Base> class DeselectableView : public Base
{
public:
    using Base::Base;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        const QModelIndex pressed = this->indexAt(event->pos());
        QItemSelectionModel *selection = this->selectionModel();
        const bool wasSelected = selection && pressed.isValid() && selection->isSelected(pressed);
        Base::mousePressEvent(event);
        if ((!pressed.isValid() || wasSelected) && this->selectionModel())
            this->selectionModel()->clearSelection();
    }
};

} // namespace Calvio::Widgets
