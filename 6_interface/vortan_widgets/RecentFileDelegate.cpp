/*
 * Lays out and paints one row from the left: icon, text, then countdown. paint narrows one
 * rectangle, t, step by step: past the icon, to the upper half when the path is shown, and short
 * of the countdown. The order of these steps matters, because the path is placed by moving t down
 * and the countdown starts at its right end.
 */
#include "vortan_widgets/RecentFileDelegate.h"

#include "zentavo_objects/IconFiles.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

constexpr int PathRole = Qt::UserRole + 1;
constexpr int CountdownRole = Qt::UserRole + 2;

// Lengths written for a 96-DPI screen, scaled as the rest of the interface scales them.
int scaledPixels(double length)
{
    return int(dpiScaled(length));
}

} // namespace

RecentFileDelegate::RecentFileDelegate(QObject *parent) : QAbstractItemDelegate(parent) { }

QSize RecentFileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The height leaves a little space around the icon, whose side is scaled from 48; the width is
    // a fixed 100 whatever the text.
    return QSize(100, scaledPixels(50));
}

void RecentFileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = option.rect;
    const QFontMetrics &fm = option.fontMetrics;
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(r, option.palette.color(QPalette::AlternateBase));
    if ((option.state & QStyle::State_HasFocus) && option.version > 3 && option.type == QStyleOption::SO_ViewItem) {
        QStyleOptionFocusRect focus;
        // This copies just the base part that both option types share, such as rectangle, state
        // and palette.
        focus.QStyleOption::operator=(option);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup group =
            (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor = option.palette.color(
            group, (option.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
    }

    const QString name = index.data(Qt::DisplayRole).toString();
    const QString path = index.data(PathRole).toString();
    const QVariant decoration = index.data(Qt::DecorationRole);
    QIcon icon;
    if (decoration.canConvert<QIcon>()) {
        icon = decoration.value<QIcon>();
    } else {
        icon = m_iconProvider.icon(QFileInfo(path));
        if (icon.isNull())
            icon = m_iconProvider.icon(QFileIconProvider::File);
    }
    const int iconSide = scaledPixels(48);
    const QPixmap pixmap = icon.pixmap(QSize(iconSide, iconSide), QIcon::Normal, QIcon::Off);
    // Pixmap sizes are in device pixels, so a 96-pixel pixmap at ratio 2 counts as 48. In a row 50
    // high the margin is then 1, and with an icon side of 48 the text starts 50 from the left.
    const int m = int((r.height() - pixmap.width() / pixmap.devicePixelRatio()) * 0.5);
    painter->drawPixmap(r.left() + m, r.top() + m, pixmap);

    QRect t = r;
    t.setLeft(int(r.left() + 2 * m + iconSide));
    // Returning here also skips the countdown, even when the entry has one.
    if (path.isEmpty()) {
        painter->drawText(t, Qt::AlignVCenter, name);
        return;
    }
    const QVariant countdown = index.data(CountdownRole);
    const int countdownWidth =
        countdown.isValid() ? int(scaledPixels(10) + fm.horizontalAdvance(tr("Auto-load in"))) : 0;
    QFont nameFont = option.font;
    nameFont.setWeight(QFont::Bold);
    nameFont.setPointSize(int(option.font.pointSize() * 1.25));
    // In a row 50 high the name gets the upper 25, drawn at its bottom, and the path the next 25,
    // drawn at its top, so the two lines meet in the middle.
    if (m_showPath)
        t.setBottom(t.top() - 1 + t.height() / 2);
    t.setRight(t.right() - countdownWidth);
    painter->setFont(nameFont);
    painter->drawText(t, m_showPath ? Qt::AlignBottom : Qt::AlignVCenter, name);
    painter->setFont(option.font);
    if (m_showPath) {
        t.translate(0, t.height());
        const QString shown =
            fm.horizontalAdvance(path) > t.width() ? fm.elidedText(path, Qt::ElideMiddle, t.width()) : path;
        painter->drawText(t, Qt::AlignTop, shown);
    }
    if (countdown.isValid()) {
        // Caption and number split the row 40 to 60: of 50 pixels the caption gets 20 and the
        // number 30, and their alignments bring them together at the split.
        const int upperHeight = int(r.height() * 0.4);
        const QRect upper(QPoint(t.right(), r.top()), QPoint(r.width() - 1, r.top() + upperHeight - 1));
        painter->drawText(upper, Qt::AlignBottom | Qt::AlignHCenter, tr("Auto-load in"));
        const QRect lower(QPoint(t.right(), upper.bottom() + 1), QPoint(r.width() - 1, r.bottom()));
        QFont numberFont = option.font;
        numberFont.setPointSize(int(option.font.pointSize() * 1.8));
        painter->setFont(numberFont);
        painter->drawText(lower, Qt::AlignTop | Qt::AlignHCenter, QString::number(countdown.toUInt()));
    }
}
