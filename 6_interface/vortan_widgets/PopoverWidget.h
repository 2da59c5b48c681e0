#pragma once
// The panel of one popover: a child of the anchor widget's window (no window of its own) that
// holds the content in a vertical layout, places itself next to the anchor and lets its delegate
// paint it. It enters the popover stack when shown and leaves it when hidden, giving the content
// back to its old parent; a closed popover deletes itself later. Main thread.

#include "vortan_widgets/Popover.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

class PopoverWidget : public QWidget
{
public:
    PopoverWidget(Popover::WidgetDelegate *delegate, QWidget *anchorWidget);
    ~PopoverWidget() override;

    void setDismissAreaEnabled(bool on);
    void setContent(QWidget *widget);
    void setEdge(int edge);
    // The anchor in the coordinates of the popover's parent; places the popover.
    void setAnchorRect(const QRect &rect);
    void reposition();

    int edge() const { return m_edge; }
    int arrowOffset() const { return m_arrowOffset; }
    QRect anchorRect() const { return m_anchorRect; }
    QWidget *content() const { return m_content; }
    bool dismissAreaHovered() const { return m_dismissAreaHovered; }

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void returnContent();
    bool isInside(const QPoint &globalPosition) const;

    bool m_dismissAreaEnabled = false;
    bool m_dismissAreaHovered = false;
    QWidget *m_anchorWidget;
    QRect m_anchorRect;
    int m_edge = 0;
    int m_arrowOffset = 0;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_contentParent;
    Popover::WidgetDelegate *m_delegate;
};
