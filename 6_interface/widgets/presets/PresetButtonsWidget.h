#pragma once
// A grid of square numbered tiles, 80 x 80 pixels a cell at 96 dpi (a 76-pixel tile image with a
// margin of 2 on each side), as many columns as the width holds (at least one) and as many rows as
// the tiles need. It turns pointer positions into tile ids and hands presses, double clicks and
// clicks (a press released on the tile it began on, without leaving it) to virtual hooks; what a
// tile is, how many there are and how one is drawn is a subclass's. A tile id is a double; +infinity
// stands for no tile. Here the id of grid index i is i itself.
//
// One press is tracked at a time: a press while another button is held is ignored, and only the
// left and right buttons reach the hooks. Mouse tracking stays off unless a subclass turns it on.
//
// A plain QWidget without a meta-object of its own. Main thread only.

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <QtGlobal>

class QPainter;

class PresetButtonsWidget : public QWidget
{
public:
    explicit PresetButtonsWidget(QWidget *parent = nullptr);
    ~PresetButtonsWidget() override;

    QSize sizeHint() const override;
    // Rows of (cached count) tiles in (width / cell width, at least 1) columns; the live column
    // count is not used.
    int heightForWidth(int width) const override;

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    double cellWidth() const;
    double cellHeight() const;
    // The tile under the pointer at the last move (+infinity for none).
    double hoverId() const { return m_hoverId; }

    static double noTile();

    // Lengths at 96 dpi (scaled with dpiScaled): the tile image's side, the gap on each side of a
    // tile and the number label's inset from the cell's corner.
    static constexpr double TileEdge = 76;
    static constexpr double TileMargin = 2;
    static constexpr double LabelInset = 4;

protected:
    // Draws the tile background of the cell whose top-left corner is (x, y): the selected or the
    // unselected tile image at (x + margin, y + margin), at its own pixel size.
    virtual void drawTile(bool selected, QPainter *painter, int x, int y, double id);
    // The number of tiles; here the tile count field.
    virtual quint64 count() const;
    // A press (kind 1) or a double click (kind 2) began on the tile with that button
    // (Qt::MouseButton) and keyboard modifiers.
    virtual void tilePressed(int button, int modifiers, int kind, double id);
    // The tracked press on the tile was released on it.
    virtual void tileClicked(int modifiers, double id);
    // The id of grid index row * columns + column, or +infinity. A negative index arrives as a
    // large unsigned value; the subclass bounds the index.
    virtual double idAt(unsigned int index) const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // Caches count() and recomputes the rows for the current columns.
    void updateRows();
    // The id of the tile under the point (widget pixels).
    double tileAt(const QPoint &point) const;
    // The top-left corner of the cell of a grid index.
    QPoint tilePosition(int index) const;
    // The white number label of the cell at (x, y), left-aligned and centred vertically in a
    // 30-pixel-wide rectangle at (x + 4, y + 4).
    void drawLabel(const QString &text, QPainter *painter, int x, int y);

    double m_fontHeight;
    quint64 m_tileCount = 0;
    quint64 m_cachedCount = 0;
    int m_columns = 2;
    int m_rows = 0;
    int m_pressedButton = Qt::NoButton;
    double m_hoverId;
    double m_pressedId;
    bool m_pressArmed = false;
    QPixmap m_selectedTile;
    QPixmap m_unselectedTile;

private:
    void press(QMouseEvent *event, int kind);
};
