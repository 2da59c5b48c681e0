#pragma once
// A grid that places a list of widgets row by row into a fixed number of columns (everything in
// one row until a count is set) and places them all again when the count changes. A destroyed
// widget leaves its cell empty until the next reflow, which closes the gap. A column count below 1
// is taken as 1.
//
// The widgets are held through guarded pointers. Main thread only.

#include <QGridLayout>
#include <QList>
#include <QPointer>

class QWidget;

class FlowingGridLayout : public QGridLayout
{
    Q_OBJECT

public:
    explicit FlowingGridLayout(QWidget *parent = nullptr);

    int columnCount() const { return m_columns; }
    void setColumnCount(int columns);

    // At or past the end the widget is appended at row index / columns, column index % columns
    // (an index beyond the end leaves empty cells before it); before the end it joins the list
    // at index and the grid is placed again. Null widgets are ignored.
    void insertWidget(int index, QWidget *widget);

private:
    void reflow();

    QList<QPointer<QWidget>> m_widgets;
    int m_columns = INT_MAX;
};
