#pragma once
// A list view whose size hint follows its rows, so that a popup or panel holding it is exactly as
// tall (the rows' heights plus spacing and frame) and as wide (the widest row, the spacing, a
// scroll bar and the frame) as its contents, in the orientations chosen (both by default). The
// hint is cached until the model resets, changes, gains or loses rows; a hint computed as zero
// (before the items are laid out) is not kept.
//
// In a plain list (list mode, top to bottom, no wrapping, grid, uniform sizes or word wrap, laid
// out in one pass) a row is as tall as its delegate's size hint, so each row's hint is asked once
// and kept, and only the rows a model change touches are asked again: a list that grows one row
// at a time then costs one delegate call per row instead of a relayout and a walk over every row
// after each insert. Any other arrangement measures the laid-out rows each time.
//
// Main thread only.

#include <QFont>
#include <QListView>
#include <QLocale>
#include <QPersistentModelIndex>
#include <QPointer>

#include <vector>

class ShrinkWrappedListView : public QListView
{
    Q_OBJECT

public:
    explicit ShrinkWrappedListView(QWidget *parent = nullptr);
    ~ShrinkWrappedListView() override;

    Qt::Orientations shrinkWrapOrientations() const { return m_orientations; }
    void setShrinkWrapOrientations(Qt::Orientations orientations);

    void setModel(QAbstractItemModel *model) override;
    QSize sizeHint() const override;

public slots:
    void invalidateSizeHint();

private:
    // One row's delegate size hint and the delegate that gave it.
    struct RowSize
    {
        QSize hint;
        QAbstractItemDelegate *delegate = nullptr;
        bool measured = false;
    };
    // What the delegates' size hints depend on besides a row's data and delegate.
    struct MeasuredWith
    {
        QPointer<QAbstractItemModel> model;
        QPersistentModelIndex root;
        QFont font;
        QSize iconSize;
        QStyle *style = nullptr;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        Qt::TextElideMode elideMode = Qt::ElideRight;
        QLocale locale;

        bool operator==(const MeasuredWith &other) const;
    };

    bool rowsTallAsTheirHints() const;
    MeasuredWith measuringState() const;
    // The widest row hint and the summed row heights with spacing.
    QSize laidOutRows(int rows) const;
    QSize keptRowHints(int rows) const;
    void forgetRowHints() const;
    void keepInsertedRows(const QModelIndex &parent, int first, int last);
    void keepRemovedRows(const QModelIndex &parent, int first, int last);
    void forgetChangedRows(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void rowHintChanged(const QModelIndex &index);

    mutable QSize m_sizeHint{-1, -1};
    Qt::Orientations m_orientations = Qt::Horizontal | Qt::Vertical;
    // Row r's kept hint; valid only while m_rowHintsKept and the state matches m_measuredWith.
    mutable std::vector<RowSize> m_rowHints;
    mutable bool m_rowHintsKept = false;
    mutable MeasuredWith m_measuredWith;
};
