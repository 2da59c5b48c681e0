/*
 * Draws one list row at a time from the model's data; the only state is the icon and a sample date
 * text, both set at construction. Painting goes from back to front: selection or hover fill, focus
 * frame, icon, then the two texts, whose columns are worked out from the right edge of the row.
 * The height in the size hint and the one that centres the icon are the same expression and have
 * to change together.
 */
#include "widgets/delegates/ProjectFileDelegate.h"

#include "appengine/drawing/DrawingUtilities.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace {

int scaled(double length)
{
    return int(dpiScaled(length));
}

} // namespace

ProjectFileDelegate::ProjectFileDelegate(QObject *parent)
    : QAbstractItemDelegate(parent),
      m_dateWidthTemplate(QStringLiteral("HH:MM:SS ddd d MMM yyyy")),
      m_icon(pixmapFromFile(QStringLiteral(":/file_icons/project_file_32x32.png"), 32))
{ }

ProjectFileDelegate::~ProjectFileDelegate() = default;

QSize ProjectFileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Only the height follows the screen scale; the width is a fixed hint, as paint fits the name
    // to whatever rectangle it gets.
    return QSize(100, scaled(40));
}

void ProjectFileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect &rect = option.rect;
    const QPalette &palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    QColor textColour = palette.color(QPalette::Text);
    if (selected) {
        const bool active = option.widget && option.widget->isActiveWindow();
        painter->fillRect(rect, palette.color(active ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
        textColour = palette.color(QPalette::HighlightedText);
    } else if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(rect, palette.color(QPalette::AlternateBase));
    }

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        // Some styles leave the frame out unless the focus came from the keyboard, so the flag is
        // set for every focused row.
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup group =
            (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor = palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
    }

    const int rowHeight = scaled(40);
    drawPixmap(*painter, rect.x() + int((rowHeight - m_icon.width()) / 2),
               rect.y() + int((rowHeight - m_icon.height()) / 2), m_icon);

    QFont font = option.font;
    font.setWeight(75);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const int left = rect.x() + int(dpiScaled(40));
    const int dateWidth = int(dpiScaled(20) + metrics.horizontalAdvance(m_dateWidthTemplate));
    // For a row from 0 to 399 at scale 1 and a sample text 150 wide, left is 40, dateWidth 170 and
    // nameMax 182; the name starts at 44 and the date at 230.
    const int nameMax = int((rect.right() - left + 1 - dateWidth) - dpiScaled(8));
    const QRect nameRect(QPoint(int(left + dpiScaled(4)), rect.top()), QPoint(rect.right() - dateWidth, rect.bottom()));
    const QRect dateRect(QPoint(int(left + (dpiScaled(8) + nameMax)), rect.top()), rect.bottomRight());

    QString name = index.data(Qt::UserRole + 1).toString();
    if (metrics.horizontalAdvance(name) > nameMax)
        name = metrics.elidedText(name, Qt::ElideMiddle, nameMax);
    const QVariant dateValue = index.data(Qt::UserRole + 2);
    // A missing or unsuitable value becomes an invalid date, whose text is empty, so the column
    // stays blank.
    const QDateTime date = dateValue.canConvert<QDateTime>() ? dateValue.toDateTime() : QDateTime();

    painter->setPen(textColour);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->drawText(dateRect, Qt::AlignLeft | Qt::AlignVCenter, date.toString(Qt::TextDate));
}
