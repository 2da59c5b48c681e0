#include "widgets/main_window/KeyboardReturn.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

KeyboardReturn::KeyboardReturn(QWidget *mainWindow) : QObject(mainWindow), m_mainWindow(mainWindow)
{
    qApp->installEventFilter(this);
}

KeyboardReturn::~KeyboardReturn()
{
    qApp->removeEventFilter(this);
}

bool KeyboardReturn::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Hide && type != QEvent::Show) || !watched->isWidgetType() || m_queued)
        return false;
    const auto *widget = static_cast<QWidget *>(watched);
    if (type == QEvent::Show) {
        if (widget == m_mainWindow)
            queueGiveBack();
        return false;
    }
    if (!widget->isWindow() || widget == m_mainWindow || widget->windowType() == Qt::ToolTip)
        return false;
    // A popup is closed before its hide event is sent, so it is known by its type here.
    if (widget == QApplication::activeWindow() || widget->isModal() || widget->windowType() == Qt::Popup)
        queueGiveBack();
    return false;
}

void KeyboardReturn::queueGiveBack()
{
    m_queued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_queued = false;
            giveBack();
        },
        Qt::QueuedConnection);
}

void KeyboardReturn::giveBack()
{
    if (!m_mainWindow || QApplication::activePopupWidget())
        return;
    QWidget *target = QApplication::activeModalWidget();
    if (!target)
        target = m_mainWindow;
    if (!target->isVisible() || target->isMinimized())
        return;
    // Not QWidget::activateWindow: it asks nothing while Qt still counts the window, or the window
    // that went (a transient of it), as active.
    if (QWindow *handle = target->window()->windowHandle())
        handle->requestActivate();
}
