#pragma once
// The table of the application log (LogModel or a list with its columns): one text line per row,
// no grid, no header row, whole rows selected, white text on a transparent base. The columns but
// the last are fitted to their contents and the last is stretched. Fitting reads every shown
// row, and the log can add thousands of lines a second, so the columns are fitted at once on the
// first change and then at most once every FitIntervalMs while changes keep coming (the last
// change is always followed by a fit). Main thread only.

#include <QTableView>
#include <QTimer>

class LogView : public QTableView
{
public:
    static constexpr int FitIntervalMs = 100;

    // The model is not owned.
    LogView(QAbstractItemModel *model, QWidget *parent = nullptr);
    ~LogView() override;

    // Fits the columns now.
    void fitColumns();

private:
    void contentsChanged();

    QTimer m_fitTimer;
    bool m_fitPending = false;
};
