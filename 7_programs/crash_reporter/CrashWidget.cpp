/*
 * Builds the crash page and passes the user's choices on as signals, without acting on them
 * itself. It also listens to the notification controller for the one id it was given and shows or
 * hides the area below the form to match. Crash time and version are handed through to the form.
 */
#include "crash_reporter/CrashWidget.h"

#include "appengine/notifications/NotificationController.h"
#include "crash_reporter/ReportWidget.h"
#include "widgets/base/StyledFrame.h"
#include "widgets/menu/MenuWidget.h"
#include "widgets/notifications/NotificationWidget.h"
#include "widgets/pages/ShutdownWidget.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

CrashWidget::CrashWidget(const NotificationId &autoSaveId, QWidget *parent)
    : QWidget(parent), m_autoSaveId(autoSaveId), m_picture(new QLabel(this)), m_menu(new MenuWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_picture, 0, Qt::AlignCenter);
    layout->addWidget(new StyledFrame(QFrame::HLine));
    layout->addWidget(m_menu, 1);

    auto *page = new QWidget;
    m_save = new QAction(tr("Save Report"), page);
    m_restart = new QAction(iconFromFiles({QStringLiteral(":/icons/restart_32x32.png")}), tr("Restart"), page);
    m_shutdown = new QAction(iconFromFiles({QStringLiteral(":/icons/shutdown_32x32.png")}), tr("Shutdown"), page);
    page->addActions({m_save, m_restart, m_shutdown});
    // Signal to signal: whoever owns the page decides what saving, restarting and shutting down
    // mean.
    connect(m_save, &QAction::triggered, this, &CrashWidget::saveTriggered);
    connect(m_restart, &QAction::triggered, this, &CrashWidget::restartTriggered);
    connect(m_shutdown, &QAction::triggered, this, &CrashWidget::shutdownTriggered);
    auto *content = new QVBoxLayout(page);
    m_report = new ReportWidget(page);
    content->addWidget(m_report, 1);
    m_notification = new NotificationWidget(page);
    QPalette palette = m_notification->palette();
    palette.setColor(QPalette::Window, QColor(32, 64, 128));
    m_notification->setPalette(palette);
    // A child widget does not paint its palette's window colour by itself; without this the colour
    // set above would not be seen.
    m_notification->setAutoFillBackground(true);
    m_notification->hide();
    content->addWidget(m_notification);
    m_menu->addPage(page);

    // The lambda captures nothing and gets the page back through the context pointer. Signals for
    // other ids are dropped, and each type but Removed shows the area.
    m_listener = NotificationController::addListener(
        [](const NotificationId &id, NotificationController::SignalType type, void *context) {
            auto *self = static_cast<CrashWidget *>(context);
            if (id != self->m_autoSaveId)
                return;
            if (type == NotificationController::Removed) {
                self->m_notification->hide();
            } else {
                self->m_notification->setNotificationId(id);
                self->m_notification->show();
            }
        },
        this);
}

// The controller holds a bare pointer to this page, so a listener left behind would be called with
// a destroyed object.
CrashWidget::~CrashWidget()
{
    NotificationController::removeListener(m_listener);
}

// A type without a picture gives an empty path, and the null pixmap then clears whatever was shown
// before.
void CrashWidget::setPlatformPicture(int type)
{
    const QString path = ShutdownWidget::renderPath(type);
    m_picture->setPixmap(path.isEmpty() ? QPixmap() : QPixmap(hiDpiFilePath(path)));
}

void CrashWidget::setCrashTime(const QDateTime &time)
{
    m_report->setCrashTime(time);
}

void CrashWidget::setVersion(const QString &version, const QString &revision)
{
    m_report->setVersion(version, revision);
}
