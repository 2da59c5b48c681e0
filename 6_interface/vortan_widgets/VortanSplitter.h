#pragma once
// Child widgets in one direction, each followed by a handle that the user drags to give that child
// a new fixed width (or height); the space after the last child stays empty. Unlike QSplitter the
// space is not shared out: every child keeps the size it was given. Main thread.

#include <QWidget>

class QBoxLayout;

class VortanSplitter : public QWidget
{
    Q_OBJECT

public:
    explicit VortanSplitter(QWidget *parent = nullptr);
    ~VortanSplitter() override;

    // Set it before adding widgets: widgets added earlier are no longer laid out.
    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return Qt::Orientation(m_orientation); }
    // The widget's layout index; its handle follows it.
    int addWidget(QWidget *widget);

signals:
    // On release of a handle, moved or not, with its child's size along the split.
    void splitterMoved(QWidget *widget, int width);

private:
    friend class VortanSplitterHandle;
    void widgetDestroyed(QObject *widget);

    int m_orientation = 0;
    QBoxLayout *m_layout = nullptr;
    bool m_destroying = false;
};

// The handle after a splitter's child: resizes that child and follows its visibility.
class VortanSplitterHandle : public QWidget
{
public:
    VortanSplitterHandle(QWidget *widget, QWidget *splitter);
    ~VortanSplitterHandle() override;

    void setOrientation(int orientation);
    // Position in splitter coordinates along the split; never below the child's minimum hint.
    void dragTo(int position);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool horizontal() const { return m_orientation == Qt::Horizontal; }

    int m_orientation = 0;
    bool m_hovered = false;
    bool m_pressed = false;
    int m_grabOffset = 0;
    QWidget *m_splitter;
    QWidget *m_widget;
};
