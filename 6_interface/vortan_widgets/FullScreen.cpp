#include "vortan_widgets/FullScreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

const char *const ScreenCoverName = "fullScreenCover";

// A child of the window that keeps it on the primary screen's geometry while it is full screen.
class ScreenCover : public QObject
{
public:
    explicit ScreenCover(QWidget &window) : QObject(&window), m_window(window)
    {
        setObjectName(QLatin1String(ScreenCoverName));
        window.installEventFilter(this);
        if (QScreen *screen = QGuiApplication::primaryScreen())
            connect(screen, &QScreen::geometryChanged, this, [this] { cover(); });
    }

    void cover()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen || !m_window.isFullScreen() || m_window.geometry() == screen->geometry())
            return;
        // A new geometry takes the window out of the full-screen state: it is set again after.
        const Qt::WindowStates states = m_window.windowState();
        m_window.setGeometry(screen->geometry());
        m_window.setWindowState(states);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The show event comes before the window is mapped, so it maps at the screen's size.
        if (watched == &m_window && (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange))
            cover();
        return false;
    }

private:
    QWidget &m_window;
};

} // namespace

void setFullScreen(QWidget &window)
{
    // The geometry first: setting it afterwards would leave the state again.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->geometry());
    window.setWindowState(window.windowState() | Qt::WindowFullScreen);
    auto *cover = dynamic_cast<ScreenCover *>(
        window.findChild<QObject *>(QLatin1String(ScreenCoverName), Qt::FindDirectChildrenOnly));
    if (!cover)
        cover = new ScreenCover(window);
    cover->cover();
}
