#pragma once
// A box layout whose widgets the user reorders by dragging them with the left button along the
// layout's direction. The dragged widget follows the pointer, displaced from its slot; once its
// edge passes the middle of a neighbour it takes that neighbour's index and the others close up,
// so the order changes live. A DragStopLayoutItem fences off a run: no widget is dragged past its
// middle; a run without a stop before it ends at the leading contents margin, one without a stop
// after it at the parent widget's last pixel. Widgets that are hidden (an empty slot) are never
// reorder targets. The layout watches its widgets' mouse events through an event filter and never
// consumes them. Main thread only.

#include <QBoxLayout>
#include <QPoint>

#include <map>

class DraggableWidgetItem;

class DragBoxLayout : public QBoxLayout
{
    Q_OBJECT

public:
    enum Option {
        RaiseOnDrag = 1, // the pressed widget is raised above its siblings
    };

    explicit DragBoxLayout(Direction direction, QWidget *parent = nullptr);
    ~DragBoxLayout() override;

    // Makes the widget a child of the parent widget and adds it as a draggable item.
    void addWidget(QWidget *widget);
    void insertWidget(int index, QWidget *widget);
    void setOption(int option, bool on);
    int options() const { return m_options; }
    bool isDragging() const { return m_dragging; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void setGeometry(const QRect &rect) override;
    // Taking the dragged item out ends its drag without dragEnded; the widget is no longer watched.
    QLayoutItem *takeAt(int index) override;

signals:
    void dragStarted();
    void dragEnded();

public slots:
    // Runs the drag step again at the cursor's current position while a drag runs, for a view
    // that scrolled under a resting pointer (the argument is not used).
    void updateDrag(const QPoint &);

private:
    bool isHorizontal() const;
    int along(const QPoint &point) const;
    void press(QWidget *widget, const QPoint &pos);
    // pos in the dragged widget's coordinates.
    void move(const QPoint &pos);
    void release();

    int m_options = 0;
    // Slot centre along the direction -> item index, of every item with a slot of at least one
    // pixel; rebuilt by every layout pass.
    std::map<int, int> m_centres;
    DraggableWidgetItem *m_dragged = nullptr;
    bool m_dragging = false;
    QPoint m_pressPos;
    QPoint m_start;
    QPoint m_last;
};
