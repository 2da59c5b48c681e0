#pragma once
// A layout that places its items left to right and wraps them into further rows when the width
// runs out, like words in a paragraph. An item wraps when its left edge plus its width reaches
// the inner right edge (QRect::right(), so one pixel early); the first item of a row never wraps.
// A negative spacing comes from the parent widget's style, or the parent layout's spacing, or,
// without a parent, from the style's spacing between two push buttons per item.
//
// Owns its items. Main thread only.

#include <QLayout>
#include <QList>

class QLayoutItem;
class QWidget;

class FlowLayout : public QLayout
{
public:
    // All four contents margins become margin; a negative margin leaves them to the style.
    FlowLayout(QWidget *parent, int margin, int horizontalSpacing, int verticalSpacing);
    FlowLayout(int margin, int horizontalSpacing, int verticalSpacing);
    ~FlowLayout() override;

    // Ignored for a null widget or the layout's own parent; a negative index or one past the
    // end appends.
    void insertWidget(int index, QWidget *widget);

    void addItem(QLayoutItem *item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    int horizontalSpacing() const;
    int verticalSpacing() const;

private:
    // Places the items in rect (only measures on a dry run) and returns the height used.
    int place(const QRect &rect, bool dryRun) const;
    int surroundingSpacing(bool horizontal) const;

    QList<QLayoutItem *> m_items;
    int m_horizontalSpacing;
    int m_verticalSpacing;
};
