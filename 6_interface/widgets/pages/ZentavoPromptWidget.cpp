#include "widgets/pages/ZentavoPromptWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

ZentavoPromptWidget::ZentavoPromptWidget(QWidget *parent)
    : QWidget(parent), m_label(new QLabel), m_button(new QPushButton)
{
    m_label->setObjectName(QStringLiteral("promptLabel"));
    m_button->setObjectName(QStringLiteral("promptButton"));
    m_label->setAlignment(Qt::AlignHCenter);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);

    auto *inner = new QWidget(this);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_label, 0, Qt::AlignHCenter);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // The gap keeps the text below the picture, which is painted over the middle of the page.
    auto *grid = new QGridLayout(this);
    grid->addItem(new QSpacerItem(0, 200, QSizePolicy::Preferred, QSizePolicy::Fixed), 1, 1);
    grid->addWidget(inner, 2, 0, 1, 3);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    QFont bold = font();
    bold.setPixelSize(16);
    bold.setWeight(QFont::Bold);
    setFont(bold);
    setAutoFillBackground(true);
}

void ZentavoPromptWidget::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    update();
}

void ZentavoPromptWidget::paintEvent(QPaintEvent *)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    // Centred in whole pixels; a picture larger than the page gets a negative offset.
    const int x = (width() - m_pixmap.width()) / 2;
    const int y = (height() - m_pixmap.height()) / 2;
    painter.drawPixmap(QPointF(x, y), m_pixmap);
}
