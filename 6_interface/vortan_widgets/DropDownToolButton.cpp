#include "vortan_widgets/DropDownToolButton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QStyleOptionToolButton>

#include <algorithm>

DropDownToolButton::DropDownToolButton(QWidget *parent) : QToolButton(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DropDownToolButton::sizeHint() const
{
    // The height a framed spin box gets in this font: a line edit's text height, grown by the
    // style's line-edit and spin-box frames.
    const QFontMetrics metrics = fontMetrics();
    const int textHeight = metrics.height() + std::max(metrics.leading(), 2);
    const QStyleOption lineEditOption;
    const QSize lineEdit = style()->sizeFromContents(QStyle::CT_LineEdit, &lineEditOption, QSize(0, textHeight));
    QStyleOptionSpinBox spinBoxOption;
    spinBoxOption.frame = true;
    const QSize spinBox = style()->sizeFromContents(QStyle::CT_SpinBox, &spinBoxOption, lineEdit);
    const int side = spinBox.height() - 2;
    return QSize(side, side);
}

void DropDownToolButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, this);
}
