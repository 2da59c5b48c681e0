#pragma once
// A combo box whose drop-down first lists only the items of a short list (a predicate over the
// combo's model), with a "More..." button below them that expands the same drop-down to every
// item. Each opening starts from the short list again. Choosing an item makes it current (when it
// is not) and emits activated with its row in the combo box's own model. An empty combo box does
// not open.
//
// The drop-down is made on the first opening and kept, a child of the combo box. Main thread only.

#include "vortan_widgets/ShowMoreComboBoxFilterModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>

class QToolButton;
class QVBoxLayout;
class ShowMoreComboBox;
class ShrinkWrappedListView;

// The drop-down: a popup frame with a shrink-wrapped list over the filter model and the button.
class ShowMoreComboBoxPopup : public QFrame
{
    Q_OBJECT

public:
    explicit ShowMoreComboBoxPopup(ShowMoreComboBox *combo);

    void setFilterModel(ShowMoreComboBoxFilterModel *model);
    // Makes the row of sourceIndex (an index of the combo's model) current and scrolls to it;
    // nothing when the short list lacks it.
    void scrollToSource(const QModelIndex &sourceIndex, QAbstractItemView::ScrollHint hint);
    // Just below the combo box, as large as its list and button; moved left to stay on the
    // screen, cut short at the screen's bottom.
    void positionPopup();

    ShrinkWrappedListView *view() const { return m_view; }
    QToolButton *moreButton() const { return m_moreButton; }

signals:
    // The chosen item, as an index of the combo box's own model.
    void itemSelected(QModelIndex index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void expand();
    // Hides the drop-down and reports the item (an index of the combo's model).
    void choose(const QModelIndex &sourceIndex);

    ShowMoreComboBox *m_combo;
    ShrinkWrappedListView *m_view;
    QVBoxLayout *m_layout;
    QToolButton *m_moreButton;
    ShowMoreComboBoxFilterModel *m_filterModel = nullptr;
};

class ShowMoreComboBox : public QComboBox
{
public:
    explicit ShowMoreComboBox(QWidget *parent = nullptr);
    ~ShowMoreComboBox() override;

    void setShortListFilter(ShowMoreComboBoxFilterModel::Predicate predicate);

    void showPopup() override;
    void hidePopup() override;

    ShowMoreComboBoxPopup *popup() const { return m_popup; }
    ShowMoreComboBoxFilterModel *filterModel() const { return m_filterModel; }

protected:
    // A subclass may make its own drop-down.
    virtual ShowMoreComboBoxPopup *createPopup();

private:
    void onItemSelected(const QModelIndex &index);

    ShowMoreComboBoxFilterModel *m_filterModel;
    ShowMoreComboBoxPopup *m_popup = nullptr;
};
