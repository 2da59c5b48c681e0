/*
 * Provides the frame shared by the property panels: a title bar over one exchangeable content
 * widget, painted on a rounded background that can flash. A derived panel first installs its form
 * with setContentWidget and then calls setModel, which swaps the model's tool bar action and
 * refreshes title and values through virtual calls. The bar's order is fixed as model action,
 * title, spacer, the widget's own actions, pin, close; later insertions use the title and pin
 * actions as anchors.
 */
#include "property_widgets/PropertiesWidgetContainer.h"

#include "widgets/style/ZentavoStyle.h"

#include "zentavo_objects/IconFiles.h"

#include <QAbstractAnimation>
#include <QAction>
#include <QActionEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// A picture with its double-resolution file, both for mode Normal and state Off.
QIcon pinIcon(const QString &path)
{
    QIcon icon;
    icon.addFile(path, QSize(), QIcon::Normal, QIcon::Off);
    const QString doubled = hiDpiFilePathFor(path, 2.0);
    // An unchanged path means there is no separate double-resolution file, and the same picture is
    // not added twice.
    if (doubled != path)
        icon.addFile(doubled, QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

} // namespace

PinAction::PinAction(QObject *parent) : QWidgetAction(parent)
{
    setCheckable(true);
}

QWidget *PinAction::createWidget(QWidget *parent)
{
    auto *button = new PinWidget(parent);
    // As default action, PinAction drives the button's checked state and is triggered by its
    // clicks, so every button made for it stays in step.
    button->setDefaultAction(this);
    return button;
}

PinWidget::PinWidget(QWidget *parent)
    : QToolButton(parent),
      m_pinnedIcon(pinIcon(QStringLiteral(":/icons/pin_on_16x16.png"))),
      m_unpinnedIcon(pinIcon(QStringLiteral(":/icons/pin_off_16x16.png")))
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void PinWidget::updateIcon()
{
    setIcon(isChecked() ? m_pinnedIcon : m_unpinnedIcon);
}

bool PinWidget::event(QEvent *event)
{
    // Polish arrives before the button is first shown, so it never appears without a picture.
    if (event->type() == QEvent::Polish)
        updateIcon();
    return QToolButton::event(event);
}

void PinWidget::actionEvent(QActionEvent *event)
{
    // The base class goes first: on a change of the default action it copies that action's icon,
    // which is empty here, over the button's. updateIcon then puts the pin picture back.
    QToolButton::actionEvent(event);
    if (event->type() == QEvent::ActionChanged)
        updateIcon();
}

void PinWidget::nextCheckState()
{
    // The base call triggers the action and so flips the checked state; only afterwards does
    // updateIcon see the new one.
    QToolButton::nextCheckState();
    updateIcon();
}

void PinWidget::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Removing State_On keeps the style from drawing a pinned button as pressed in. Pinned shows
    // as raised instead, and the picture tells the rest.
    option.state &= ~QStyle::State_On;
    if (isChecked())
        option.state |= QStyle::State_Raised;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

PropertiesWidgetContainer::PropertiesWidgetContainer(QWidget *parent) : TranslatableWidget(parent)
{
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
    m_pinAction = new PinAction(this);
    m_pinAction->setObjectName(QStringLiteral("pinButton"));
    m_pinAction->setVisible(false);
    connect(m_pinAction, &QAction::toggled, this, &PropertiesWidgetContainer::pinToggled);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("titleBar"));
    m_toolBar->setBackgroundRole(QPalette::Highlight);
    m_toolBar->setAutoFillBackground(true);
    const int iconSide = int(dpiScaled(16));
    m_toolBar->setIconSize(QSize(iconSide, iconSide));
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The spacer has the height of a tool button, so the bar does not shrink when pin and close
    // are both hidden.
    spacer->setFixedHeight(style()->sizeFromContents(QStyle::CT_ToolButton, nullptr, QSize(0, iconSide)).height());
    m_titleLabelAction = m_toolBar->addWidget(m_titleLabel);
    m_toolBar->addWidget(spacer);
    m_toolBar->addAction(m_pinAction);
    m_toolBar->addAction(m_closeAction);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_toolBar, 0, Qt::AlignTop);
    // An empty placeholder until a derived class installs its form.
    setContentWidget(new QWidget);

    m_highlight = ZentavoStyle::createHighlightAnimation(this);
    connect(m_highlight, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

PropertiesWidgetContainer::~PropertiesWidgetContainer() = default;

void PropertiesWidgetContainer::setContentWidget(QWidget *widget)
{
    if (widget == m_content)
        return;
    if (m_content) {
        m_layout->removeWidget(m_content);
        // Detached at once but deleted later, since the call may come from a signal of the old
        // content itself. Once detached, it is also no longer found by disconnectChildren.
        m_content->setParent(nullptr);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = widget;
    if (!widget)
        return;
    m_layout->addWidget(widget, 1);
    // Replaces the margins the form set for itself. This works only if the layout exists by now,
    // so a form must be built before it is passed in.
    if (QLayout *inner = widget->layout()) {
        const int margin = int(dpiScaled(4));
        inner->setContentsMargins(margin, margin, margin, margin);
    }
}

void PropertiesWidgetContainer::setModel(AbstractPropertyModel *newModel)
{
    if (AbstractPropertyModel *old = model()) {
        if (newModel == old)
            return;
        // The old action has to go while model() still returns the old model; after the base call
        // it could no longer be looked up.
        if (QAction *action = old->action(toolBarActionProperty()))
            m_toolBar->removeAction(action);
    } else if (!newModel) {
        return;
    }
    TranslatableWidget::setModel(newModel);
    if (newModel) {
        if (QAction *action = newModel->action(toolBarActionProperty()))
            m_toolBar->insertAction(m_titleLabelAction, action);
    }
    refreshTitle();
    // Runs for a null model as well, when one was bound before, so overrides must cope with having
    // no model.
    refreshProperties();
}

void PropertiesWidgetContainer::setCloseVisible(bool visible)
{
    m_closeAction->setVisible(visible);
}

void PropertiesWidgetContainer::setPinActionVisible(bool visible)
{
    m_pinAction->setVisible(visible);
}

void PropertiesWidgetContainer::setPinChecked(bool checked)
{
    // Emits pinToggled just as a click does, but only when the state really changes.
    m_pinAction->setChecked(checked);
}

QString PropertiesWidgetContainer::shownTitle() const
{
    return m_titleLabel->text();
}

void PropertiesWidgetContainer::flash()
{
    // start() does nothing on a running animation, so it is stopped first to make a second flash
    // begin anew.
    m_highlight->stop();
    m_highlight->start();
}

bool PropertiesWidgetContainer::isFlashing() const
{
    return m_highlight->state() == QAbstractAnimation::Running;
}

void PropertiesWidgetContainer::refreshTitle()
{
    // The panel's own title wins; the model's is used only when that is empty.
    QString text = title();
    if (text.isEmpty()) {
        if (AbstractPropertyModel *bound = model())
            text = bound->title();
    }
    setLabelText(m_titleLabel, text);
}

QAction *PropertiesWidgetContainer::toolBarAction()
{
    return propertyAction(toolBarActionProperty());
}

void PropertiesWidgetContainer::retranslate()
{
    m_pinAction->setText(tr("Pin"));
    m_closeAction->setText(tr("Close"));
    refreshTitle();
    refreshProperties();
}

void PropertiesWidgetContainer::actionEvent(QActionEvent *event)
{
    // Actions added to this widget appear in the title bar, left of the pin. Pin and close are
    // added to the bar directly and so do not pass through here.
    if (event->type() == QEvent::ActionAdded)
        m_toolBar->insertAction(m_pinAction, event->action());
    else if (event->type() == QEvent::ActionRemoved)
        m_toolBar->removeAction(event->action());
}

void PropertiesWidgetContainer::disconnectChildren()
{
    // Covers children at every depth, but cuts only their connections to this object. Meant for
    // the destructors of derived classes, while their members still exist.
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

void PropertiesWidgetContainer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The half-pixel inset puts the one-pixel outline on whole pixels: at width 100 the frame runs
    // from 0.5 to 99.5 and the pen covers 0 to 100.
    const QRectF frame(0.5, 0.5, width() - 1.0, height() - 1.0);
    const ZentavoStyle::Colours &colours = ZentavoStyle::colours();
    const QColor outline = colours.highlight;
    QColor fill = colours.base;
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
