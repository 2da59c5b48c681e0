/*
 * Draws a grid of numbered tiles and turns pointer events into calls on virtual hooks. resizeEvent
 * derives the columns from the width, and updateRows then caches count() and derives the rows, so
 * a subclass whose count changes has to call updateRows again. tileAt and tilePosition are
 * opposite mappings over the same m_columns, which keeps hit testing and drawing in step. A press
 * arms a tile, a move off it disarms, and a release while still armed delivers the click.
 */
#include "widgets/presets/PresetButtonsWidget.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "zentavo_objects/IconFiles.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QSize>
#include <QSizePolicy>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Not scaled: the label's width in pixels.
constexpr int presetGridLabelWidth = 30;

} // namespace

PresetButtonsWidget::PresetButtonsWidget(QWidget *parent)
    : QWidget(parent),
      m_fontHeight(QFontMetricsF(font()).height()),
      m_hoverId(noTile()),
      m_pressedId(noTile()),
      m_selectedTile(hiDpiFilePath(QStringLiteral(":/images/style/tile_square_selected.png"))),
      m_unselectedTile(hiDpiFilePath(QStringLiteral(":/images/style/tile_square_unselected.png")))
{
    // The flag makes layouts ask heightForWidth; without it they would settle for sizeHint and not
    // follow the wrapping of the tiles.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumHeight(int(cellHeight()));
}

PresetButtonsWidget::~PresetButtonsWidget() = default;

double PresetButtonsWidget::noTile()
{
    // Infinity equals itself, so ids can be compared directly even when both mean no tile;
    // std::isfinite tells a real id apart.
    return std::numeric_limits<double>::infinity();
}

double PresetButtonsWidget::cellWidth() const
{
    return dpiScaled(TileEdge) + 2 * dpiScaled(TileMargin);
}

double PresetButtonsWidget::cellHeight() const
{
    return dpiScaled(TileEdge) + 2 * dpiScaled(TileMargin);
}

QSize PresetButtonsWidget::sizeHint() const
{
    return QSize(int(std::lround(cellWidth())), int(std::lround(m_rows * cellHeight())));
}

int PresetButtonsWidget::heightForWidth(int width) const
{
    // At 96 dpi a width of 250 gives 250 / 80 = 3 columns, and 7 tiles then need (7 + 2) / 3 = 3
    // rows, 240 pixels. No tiles give height 0.
    const quint64 columns = quint64(std::max(1, int(width / cellWidth())));
    const quint64 rows = (m_cachedCount + columns - 1) / columns;
    return int(double(rows) * cellHeight());
}

void PresetButtonsWidget::drawTile(bool selected, QPainter *painter, int x, int y, double)
{
    const double margin = dpiScaled(TileMargin);
    drawPixmap(*painter, x + margin, y + margin, selected ? m_selectedTile : m_unselectedTile);
}

quint64 PresetButtonsWidget::count() const
{
    return m_tileCount;
}

void PresetButtonsWidget::tilePressed(int, int, int, double) { }

void PresetButtonsWidget::tileClicked(int, double) { }

double PresetButtonsWidget::idAt(unsigned int index) const
{
    return double(index);
}

void PresetButtonsWidget::updateRows()
{
    m_cachedCount = count();
    m_rows = (m_columns + int(m_cachedCount) - 1) / m_columns;
}

double PresetButtonsWidget::tileAt(const QPoint &point) const
{
    // With 80-pixel cells and 3 columns, (170, 90) is column 2, row 1, index 5. The strip right of
    // the last column has to be refused, since its column would otherwise count as the first tile
    // of the next row.
    const int column = int(point.x() / cellWidth());
    if (column >= m_columns)
        return noTile();
    const int row = int(point.y() / cellHeight());
    return idAt(unsigned(row * m_columns + column));
}

QPoint PresetButtonsWidget::tilePosition(int index) const
{
    // The product is truncated, not the cell size, so fractional cells at odd scales do not add up
    // to a drift.
    return QPoint(int((index % m_columns) * cellWidth()), int((index / m_columns) * cellHeight()));
}

void PresetButtonsWidget::drawLabel(const QString &text, QPainter *painter, int x, int y)
{
    const QPen pen = painter->pen();
    painter->setPen(Qt::white);
    const QRect rect(int(x + dpiScaled(LabelInset)), int(y + dpiScaled(LabelInset)), presetGridLabelWidth,
                     int(m_fontHeight));
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->setPen(pen);
}

void PresetButtonsWidget::press(QMouseEvent *event, int kind)
{
    // buttons() includes the button just pressed, so a difference means another one is already
    // held.
    if (event->buttons() != event->button()) {
        event->ignore();
        return;
    }
    // Recorded before the filter, so that the release of a middle button is matched and cleared as
    // well.
    m_pressedButton = event->button();
    if (m_pressedButton != Qt::LeftButton && m_pressedButton != Qt::RightButton)
        return;
    const double id = tileAt(event->pos());
    m_pressedId = id;
    m_pressArmed = std::isfinite(id);
    if (m_pressArmed)
        tilePressed(m_pressedButton, int(event->modifiers()), kind, id);
    update();
}

void PresetButtonsWidget::mousePressEvent(QMouseEvent *event)
{
    press(event, 1);
}

void PresetButtonsWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    press(event, 2);
}

void PresetButtonsWidget::mouseMoveEvent(QMouseEvent *event)
{
    const double id = tileAt(event->pos());
    // Leaving the pressed tile disarms for good: coming back before the release does not bring the
    // click back.
    if (m_pressArmed) {
        m_hoverId = id;
        if (id != m_pressedId) {
            m_pressArmed = false;
            update();
        }
    } else if (id != m_hoverId) {
        m_hoverId = id;
        update();
    }
}

void PresetButtonsWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (int(event->button()) != m_pressedButton) {
        event->ignore();
        return;
    }
    // A double click arms the tile too, so its second release also ends in tileClicked.
    if (m_pressArmed && std::isfinite(m_pressedId)) {
        tileClicked(int(event->modifiers()), m_pressedId);
        m_pressArmed = false;
        update();
    }
    m_pressedButton = Qt::NoButton;
    m_pressedId = noTile();
}

void PresetButtonsWidget::leaveEvent(QEvent *)
{
    m_hoverId = noTile();
    update();
}

void PresetButtonsWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (quint64 i = 0; i < m_tileCount; ++i) {
        const QPoint cell = tilePosition(int(i));
        drawTile(false, &painter, cell.x(), cell.y(), double(i));
        drawLabel(QString::number(i + 1), &painter, cell.x(), cell.y());
    }
}

void PresetButtonsWidget::resizeEvent(QResizeEvent *)
{
    // A width below one cell, or of 0, still gives 1 column, which keeps the divisions by
    // m_columns valid.
    const double columns = rect().width() / cellWidth();
    m_columns = columns > 1.0 ? int(columns) : 1;
    updateRows();
}
