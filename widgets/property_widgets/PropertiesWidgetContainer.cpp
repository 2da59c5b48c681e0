/*
 * A framed panel with a title bar and one exchangeable content widget below it. The constructor
 * builds the bar and puts in an empty content widget, which setContentWidget later replaces. The
 * actions report through signals and leave closing or pinning to the owner. flash starts an
 * animation whose steps trigger repaints, and paintEvent mixes the fill colour from its current
 * state.
 */
#include "widgets/property_widgets/PropertiesWidgetContainer.h"

#include "widgets/style/ZentavoStyle.h"

#include "zentavo_objects/IconFiles.h"

#include <QAbstractAnimation>
#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

PropertiesWidgetContainer::PropertiesWidgetContainer(QWidget *parent) : TranslatableWidget(parent)
{
    // paintEvent fills only a rounded rectangle, so the corners outside it must let the background
    // through.
    setAttribute(Qt::WA_TranslucentBackground);
    m_titleLabel = new QLabel;
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setIndent(int(dpiScaled(5)));
    QFont font(QStringLiteral("FreeSans"));
    font.setPointSizeF(9.0);
    font.setCapitalization(QFont::AllUppercase);
    m_titleLabel->setFont(font);
    m_titleLabel->setForegroundRole(QPalette::WindowText);
    m_titleLabel->setProperty("label_style", 3);

    m_closeAction = new QAction(this);
    m_closeAction->setObjectName(QStringLiteral("closeButton"));
    m_closeAction->setIcon(iconFromFiles({QStringLiteral(":/icons/close_16x16.png")}));
    connect(m_closeAction, &QAction::triggered, this, &PropertiesWidgetContainer::closeRequested);
    m_pinAction = new QAction(this);
    m_pinAction->setObjectName(QStringLiteral("pinButton"));
    m_pinAction->setCheckable(true);
    // The pin stays hidden until setPinActionVisible asks for it.
    m_pinAction->setVisible(false);
    connect(m_pinAction, &QAction::toggled, this, &PropertiesWidgetContainer::pinToggled);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("titleBar"));
    m_toolBar->setBackgroundRole(QPalette::Highlight);
    m_toolBar->setAutoFillBackground(true);
    const int iconSide = int(dpiScaled(16));
    m_toolBar->setIconSize(QSize(iconSide, iconSide));
    // The expanding spacer pushes the pin and close actions to the right end; its height is that
    // of a tool button with this icon size.
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spacer->setFixedHeight(style()->sizeFromContents(QStyle::CT_ToolButton, nullptr, QSize(0, iconSide)).height());
    m_toolBar->addWidget(m_titleLabel);
    m_toolBar->addWidget(spacer);
    m_toolBar->addAction(m_pinAction);
    m_toolBar->addAction(m_closeAction);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_toolBar, 0, Qt::AlignTop);
    setContentWidget(new QWidget);

    m_highlight = ZentavoStyle::createHighlightAnimation(this);
    connect(m_highlight, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

PropertiesWidgetContainer::~PropertiesWidgetContainer() = default;

void PropertiesWidgetContainer::setContentWidget(QWidget *widget)
{
    // Without this test, setting the same widget again would schedule the shown content for
    // deletion.
    if (widget == m_content)
        return;
    // The container owns its content: the old widget is detached and hidden at once and deleted by
    // the event loop, so a caller must not keep using it.
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->setParent(nullptr);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = widget;
    if (!widget)
        return;
    m_layout->addWidget(widget, 1);
    // Margins are set only if the widget already has a layout; one installed later keeps its own.
    if (QLayout *inner = widget->layout()) {
        const int margin = int(dpiScaled(4));
        inner->setContentsMargins(margin, margin, margin, margin);
    }
}

void PropertiesWidgetContainer::setPinActionVisible(bool visible)
{
    m_pinAction->setVisible(visible);
}

void PropertiesWidgetContainer::setPinChecked(bool checked)
{
    // A real change of state also emits pinToggled, just as a click does; setting the same state
    // emits nothing.
    m_pinAction->setChecked(checked);
}

QString PropertiesWidgetContainer::shownTitle() const
{
    return m_titleLabel->text();
}

void PropertiesWidgetContainer::flash()
{
    // Starting a running animation has no effect, so it is stopped first to make a repeated flash
    // begin anew.
    m_highlight->stop();
    m_highlight->start();
}

bool PropertiesWidgetContainer::isFlashing() const
{
    return m_highlight->state() == QAbstractAnimation::Running;
}

void PropertiesWidgetContainer::retranslate()
{
    // The visible texts are set here and not in the constructor, so that they can follow a change
    // of language.
    m_pinAction->setText(tr("Pin"));
    m_closeAction->setText(tr("Close"));
    m_titleLabel->setText(title());
}

void PropertiesWidgetContainer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The half pixel puts the 1 pixel outline on pixel centres: at a width of 100 it runs from 0.5
    // to 99.5 and covers columns 0 and 99 sharply.
    const QRectF frame(0.5, 0.5, width() - 1.0, height() - 1.0);
    const ZentavoStyle::Colours &colours = ZentavoStyle::colours();
    const QColor outline = colours.highlight;
    QColor fill = colours.base;
    // Outside a flash the plain base colour is used, so the last animated colour does not linger.
    if (m_highlight->state() == QAbstractAnimation::Running)
        fill = ZentavoStyle::animatedColour(m_highlight, fill, outline);
    QPen pen(outline, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(fill);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal radius = dpiScaled(4);
    painter.drawRoundedRect(frame, radius, radius, Qt::AbsoluteSize);
    painter.setRenderHint(QPainter::Antialiasing, false);
}
