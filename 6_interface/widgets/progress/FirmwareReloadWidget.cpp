#include "widgets/progress/FirmwareReloadWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTouchEvent>
#include <QWheelEvent>

#include <memory>
#include <utility>
#include <vector>

namespace {

// A copy of the event as the class its type names, or null when it is not of that class.
template<class Event> std::unique_ptr<QEvent> copyAs(QEvent *event)
{
    auto *typed = dynamic_cast<Event *>(event);
    return typed ? std::make_unique<Event>(*typed) : nullptr;
}

// A copy of a user input event that can be posted again, or null for an event this page lets
// through (one it cannot copy safely, or one whose class does not match its type).
std::unique_ptr<QEvent> copyOfInput(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return copyAs<QKeyEvent>(event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return copyAs<QMouseEvent>(event);
    case QEvent::Wheel:
        return copyAs<QWheelEvent>(event);
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return copyAs<QTouchEvent>(event);
    case QEvent::ContextMenu:
        return copyAs<QContextMenuEvent>(event);
    default:
        return nullptr;
    }
}

// While installed on the application, keeps the user input delivered to any object and eats the
// original, and holds back socket notifications; release() posts the copies again in the order they
// came, to the receivers still alive.
class InputHold : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A posted key press asks for a matching shortcut before it passes the filters of its own
        // delivery. The override, taken here, keeps the shortcut from firing now; the press, held
        // below, asks again when it comes back.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        // The GLib event dispatcher delivers ready sockets in spite of ExcludeSocketNotifiers. The
        // readiness stays with the descriptor, so the notifier fires again once the reload returns.
        if (event->type() == QEvent::SockAct) {
            return true;
        }
        std::unique_ptr<QEvent> copy = copyOfInput(event);
        if (!copy) {
            return false;
        }
        m_held.emplace_back(watched, std::move(copy));
        return true;
    }

    void release()
    {
        auto held = std::move(m_held);
        m_held.clear();
        for (auto &[receiver, event] : held) {
            if (receiver) {
                QCoreApplication::postEvent(receiver, event.release());
            }
        }
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_held;
};

// The hold of the outermost report; a report made while another one processes events (from a
// timer, say) processes them inside the same hold.
InputHold *activeHold = nullptr;

void processEventsButInput()
{
    constexpr auto flags = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers;
    if (activeHold || !QCoreApplication::instance()) {
        QCoreApplication::processEvents(flags);
        return;
    }
    InputHold hold;
    activeHold = &hold;
    QCoreApplication::instance()->installEventFilter(&hold);
    QCoreApplication::processEvents(flags);
    QCoreApplication::instance()->removeEventFilter(&hold);
    activeHold = nullptr;
    hold.release();
}

} // namespace

FirmwareReloadWidget::FirmwareReloadWidget(QWidget *parent) : ZentavoProgressWidget(nullptr, parent)
{
    setCancelVisible(false);
}

void FirmwareReloadWidget::setProgress(quint64 done, quint64 total)
{
    ZentavoProgressWidget::setProgress(done, total);
    processEventsButInput();
}

void FirmwareReloadWidget::setText(const QString &text)
{
    ZentavoProgressWidget::setText(text);
    processEventsButInput();
}
