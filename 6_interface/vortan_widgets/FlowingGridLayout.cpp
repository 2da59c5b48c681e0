/*
 * Fills a grid row by row from an ordered list of widgets. The list decides the order, and a cell
 * follows from the index alone: with 3 columns, index 4 lands in row 1, column 1. Appending
 * touches one cell, while other changes go through reflow().
 */
#include "vortan_widgets/FlowingGridLayout.h"

#include <QWidget>

#include <algorithm>

FlowingGridLayout::FlowingGridLayout(QWidget *parent) : QGridLayout(parent) { }

void FlowingGridLayout::setColumnCount(int columns)
{
    // A count below 1 would divide by zero when placing.
    m_columns = std::max(columns, 1);
    reflow();
}

void FlowingGridLayout::insertWidget(int index, QWidget *widget)
{
    if (!widget)
        return;
    if (index >= m_widgets.size()) {
        m_widgets.append(QPointer<QWidget>(widget));
        addWidget(widget, index / m_columns, index % m_columns);
        return;
    }
    m_widgets.insert(std::max(index, 0), QPointer<QWidget>(widget));
    reflow();
}

void FlowingGridLayout::reflow()
{
    if (m_widgets.isEmpty())
        return;
    // All living widgets leave their old cells before the list is compacted and filled in again,
    // so none is added twice.
    for (const QPointer<QWidget> &widget : m_widgets)
        if (widget)
            removeWidget(widget);
    m_widgets.erase(std::remove_if(m_widgets.begin(), m_widgets.end(),
                                   [](const QPointer<QWidget> &widget) { return widget.isNull(); }),
                    m_widgets.end());
    for (int i = 0; i < m_widgets.size(); ++i)
        addWidget(m_widgets.at(i), i / m_columns, i % m_columns);
}
