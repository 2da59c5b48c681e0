/*
 * Draws one line of text cut to the label's width. elide() derives the shown text and m_isElided
 * from the full text, and painting and tool tips only read these results. A new text or a resize
 * leads to elide(), while the size hint stays that of the full text.
 */
#include "vortan_widgets/ElidedLabel.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QFrame(parent), m_text(text)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    elide();
}

ElidedLabel::ElidedLabel(QWidget *parent) : ElidedLabel(QString(), parent) { }

void ElidedLabel::setText(const QString &text)
{
    m_text = text;
    elide();
    // A negative size marks the cached hint as stale, so the layout prompted by updateGeometry()
    // measures the new text instead of reading the old width.
    m_sizeHint = QSize(-1, -1);
    updateGeometry();
    update();
}

void ElidedLabel::clear()
{
    setText(QString());
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void ElidedLabel::elide()
{
    m_elidedText = QFontMetrics(font()).elidedText(m_text, m_elideMode, contentsRect().width(), 0);
    m_isElided = m_elidedText != m_text;
}

QSize ElidedLabel::sizeHint() const
{
    if (m_sizeHint.width() >= 0 && m_sizeHint.height() >= 0)
        return m_sizeHint;
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    m_sizeHint = QSize(metrics.horizontalAdvance(m_text) + margins.left() + margins.right(),
                       metrics.height() + margins.top() + margins.bottom());
    return m_sizeHint;
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, 0);
}

bool ElidedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_isElided) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), m_text, this, rect());
        return true;
    }
    return QFrame::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, contentsRect(), int(m_alignment), option.palette, isEnabled(), m_elidedText,
                          foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Once the label is wide enough the width test fails, and only m_isElided still leads to the
    // call that brings the whole text back.
    if (contentsRect().width() < sizeHint().width() || m_isElided)
        elide();
}
