#pragma once
// An X server of the test's own: Xvfb with one screen and no window manager, as a unit's display
// without one (where a window in the full-screen state is not resized for it), on the first free
// display number from 100 up, so that it meets no developer's display. Stopped with the object.
// The windows on it are read with xwininfo. Main thread of the test.

#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace testing_support {

class XServer
{
public:
    // A top-level window: its id, name, the class of its WM_CLASS, its geometry on the root and
    // whether it is viewable (mapped).
    struct Window
    {
        QString id;
        QString name;
        QString className;
        QRect geometry;
        bool viewable = false;
    };

    explicit XServer(const QSize &screen = QSize(1920, 1080));
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // Whether the server answers; when not, error() says why.
    bool running() const { return m_display >= 0; }
    QString error() const { return m_error; }
    // ":N", for DISPLAY.
    QString display() const { return QStringLiteral(":%1").arg(m_display); }

    // The children of the root window, bottom to top.
    std::vector<Window> topLevelWindows() const;
    // The viewable top-level windows whose WM_CLASS class is className, as "<name> WxH+X+Y" lines
    // (a failure shows them all).
    QString viewableWindows(const QString &className) const;

private:
    QString runClient(const QStringList &arguments) const;

    QProcess m_server;
    int m_display = -1;
    QString m_error;
};

} // namespace testing_support
