#pragma once
// A list view whose size hint follows its rows, so that a popup or panel holding it is exactly as
// tall (the rows' heights plus spacing and frame) and as wide (the widest row, the spacing, a
// scroll bar and the frame) as its contents, in the orientations chosen (both by default). The
// hint is cached until the model resets, changes, gains or loses rows; a hint computed as zero
// (before the items are laid out) is not kept.
//
// Main thread only.

#include <QListView>

class ShrinkWrappedListView : public QListView
{
    Q_OBJECT

public:
    explicit ShrinkWrappedListView(QWidget *parent = nullptr);

    Qt::Orientations shrinkWrapOrientations() const { return m_orientations; }
    void setShrinkWrapOrientations(Qt::Orientations orientations);

    void setModel(QAbstractItemModel *model) override;
    QSize sizeHint() const override;

public slots:
    void invalidateSizeHint();

private:
    mutable QSize m_sizeHint{-1, -1};
    Qt::Orientations m_orientations = Qt::Horizontal | Qt::Vertical;
};
