/*
 * Draws a title with a description below it, sharing the work with QStyledItemDelegate. The
 * constructor makes one static text per description, and a model row finds its text by position.
 * The base class measures and paints the title with the option that initStyleOption fills;
 * sizeHint then adds the height of the wrapped description, and paint draws it under the title.
 * paint sets no width itself, so it draws with the wrapping that sizeHint last left in the shared
 * texts.
 */
#include "widgets/delegates/DescriptionDelegate.h"

#include "zentavo_objects/IconFiles.h"

#include <QComboBox>
#include <QPainter>

namespace {

QFont descriptionFontOf(QFont font)
{
    // A font sized in pixels reports -1 here and keeps its size, as setPointSizeF needs a value
    // above 0. A 9 point font becomes 8.
    if (font.pointSizeF() > 1.0)
        font.setPointSizeF(font.pointSizeF() - 1.0);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

DescriptionDelegate::DescriptionDelegate(const std::vector<QString> &descriptions, QComboBox *parent)
    : QStyledItemDelegate(parent)
{
    const QFont font = parent ? parent->font() : QFont();
    m_titleFont = font;
    m_titleFont.setWeight(75);
    m_descriptionFont = descriptionFontOf(font);
    m_texts.reserve(descriptions.size());
    for (const QString &description : descriptions) {
        QStaticText text(description);
        text.prepare(QTransform(), m_descriptionFont);
        m_texts.push_back(text);
    }
}

void DescriptionDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    option->features |= QStyleOptionViewItem::HasDisplay;
    option->font = m_titleFont;
    option->fontMetrics = QFontMetrics(m_titleFont);
    option->text = index.data(Qt::DisplayRole).toString();
    // Top alignment keeps the title on the first line of the taller row, clear of the description.
    option->displayAlignment = Qt::AlignLeft | Qt::AlignTop;
}

void DescriptionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const int row = index.row();
    if (row < 0 || size_t(row) >= m_texts.size())
        return;
    painter->save();
    painter->setFont(m_descriptionFont);
    // In the colour of the title above it.
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    painter->setPen(option.palette.color(
        group, option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    // The base class paints from its own copy of the option, so the font metrics here are still
    // the caller's, not those set by initStyleOption.
    painter->drawStaticText(
        QPointF(option.rect.left() + int(dpiScaled(6)), option.rect.top() + option.fontMetrics.height()),
        m_texts[size_t(row)]);
    painter->restore();
}

QSize DescriptionDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int row = index.row();
    if (row < 0 || size_t(row) >= m_texts.size())
        return size;
    auto *widget = qobject_cast<QWidget *>(parent());
    const int width = widget ? widget->width() : 200;
    QStaticText &text = m_texts[size_t(row)];
    // Leaves the margin that paint puts on the left free on both sides: with a margin of 6, a
    // width of 200 wraps at 188.
    text.setTextWidth(width - 2 * int(dpiScaled(6)));
    size.setHeight(int(int(dpiScaled(3)) + text.size().height() + size.height()));
    return size;
}
