#pragma once
// The base of the application's dialogs: a frameless, translucent dialog that paints its own
// rounded frame (#204080) and title band with the window title, is moved by dragging the title
// band and resized by dragging any edge or corner (within m = dpiScaled(4) pixels of it; the top
// edge wins over the title band there), can show a close icon, and can flash its body from the
// frame colour back to #16181A when shown. Main thread.

#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <QPoint>

class QVariantAnimation;

class ZentavoDialog : public QDialog
{
public:
    enum Option { CloseButton = 1, HighlightOnShow = 2 };
    // The hover edges; corners combine two.
    enum Edge { TopEdge = 1, LeftEdge = 2, BottomEdge = 4, RightEdge = 8 };
    // 0 idle, 1 moving, 2 resize pressed (bounds not taken yet), 3 resizing.
    enum DragMode { Idle = 0, Moving = 1, ResizePressed = 2, Resizing = 3 };

    explicit ZentavoDialog(QWidget *parent = nullptr);
    ~ZentavoDialog() override;

    void setOption(int bits, bool on);
    int options() const { return m_options; }
    int dragMode() const { return m_dragMode; }
    int hoverEdges() const { return m_hoverEdges; }
    int titleHeight() const { return m_titleHeight; }
    const QFont &titleFont() const { return m_titleFont; }
    // The close icon in widget coordinates.
    QRect closeIconRect() const;
    const QVariantAnimation *highlightAnimation() const { return m_highlightAnimation; }

    bool event(QEvent *event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int edgeWidth() const;
    void updateHoverEdges(const QPoint &position);

    int m_dragMode = Idle;
    int m_options = 0;
    int m_hoverEdges = 0;
    int m_maxLeft = 0;
    int m_maxTop = 0;
    int m_minRight = 0;
    int m_minBottom = 0;
    QPoint m_pressOffset;
    QFont m_titleFont;
    int m_titleHeight = 0;
    QPixmap m_closePixmap;
    QVariantAnimation *m_highlightAnimation = nullptr;
};
