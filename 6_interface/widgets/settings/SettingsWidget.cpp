/*
 * Assembles the settings screen and runs it as a nested event loop inside exec. Back (through
 * leave), an empty platform configuration and the destructor all end the loop through finish,
 * after which exec puts the menu back on the stack page. m_loop points at a local variable of exec
 * and doubles as the mark of a running screen. Platform, project, object and model calls are
 * passed on to the page stack.
 */
#include "widgets/settings/SettingsWidget.h"

#include "appengine/drawing/KeyboardModifierMonitor.h"
#include "appengine/progress/ZentavoProgressHandler.h"
#include "vortan_core/Log.h"
#include "widgets/base/StyledFrame.h"
#include "widgets/labels/BetaWarningLabel.h"
#include "widgets/labels/DeviceRenderLabel.h"
#include "widgets/menu/MenuWidget.h"
#include "widgets/notifications/NotificationToolBar.h"
#include "widgets/settings/FixturePacksWidget.h"
#include "widgets/settings/ManageFixturePacksAction.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QBoxLayout>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>

// The stack is built in the initializer list, so manageFixturePacksAction, which its constructor
// creates, exists when the body connects to it.
SettingsWidget::SettingsWidget(const Setup &setup, KeyboardModifierMonitor *monitor, QWidget *parent)
    : TranslatableWidget(parent),
      m_notificationBar(new NotificationToolBar(this)),
      m_renderLabel(new DeviceRenderLabel(this)),
      m_menu(new MenuWidget(this)),
      m_stack(new SettingsWidgetStack(setup.stack)),
      m_monitor(monitor)
{
    setObjectName(QStringLiteral("settingsWidget"));
    m_notificationBar->setEnabled(false);
    m_renderLabel->setAlignment(Qt::AlignCenter);
    m_menu->setRootBack(true);
    m_menu->addPage(m_stack);
    if (FixtureLibrary *library = setup.stack.services.fixtureLibrary) {
        ZentavoProgressHandler *progress = setup.stack.services.progressHandler;
        if (setup.makeFixturePacksPage) {
            m_fixturePacksPage = setup.makeFixturePacksPage(library, progress);
        } else {
            auto *packs = new FixturePacksWidget(library);
            // The handler's address is taken only from an existing progress object; without one
            // the page gets null.
            packs->setProgressHandler(progress ? &progress->handler() : nullptr);
            m_fixturePacksPage = packs;
        }
        m_fixturePacksPage->setObjectName(QStringLiteral("fixturePacksPage"));
        // A page from the setup's factory may come without a layout.
        if (QLayout *layout = m_fixturePacksPage->layout())
            layout->setContentsMargins(0, 0, 0, 0);
        m_menu->addPage(m_fixturePacksPage);
        connect(manageFixturePacksAction, &QAction::triggered, this, [this] { m_menu->pushPage(m_fixturePacksPage); });
    }
    // Only the stack is pushed here; the fixture packs page waits in the menu until its action is
    // triggered.
    m_menu->pushPage(m_stack);
    connect(m_menu, &MenuWidget::backPressed, this, &SettingsWidget::leave);

    auto *titleRow = new QWidget(this);
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    titleLayout->addWidget(m_notificationBar);
    // create may give no label; the separator is then left out too.
    if (BetaWarningLabel *beta = BetaWarningLabel::create()) {
        titleLayout->addWidget(new StyledFrame(QFrame::VLine));
        const int horizontal = int(dpiScaled(5));
        const int vertical = int(dpiScaled(3));
        beta->setContentsMargins(horizontal, vertical, horizontal, vertical);
        titleLayout->addWidget(beta);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleRow);
    layout->addWidget(new StyledFrame(QFrame::HLine));
    layout->addWidget(m_renderLabel, 0, Qt::AlignCenter);
    layout->addWidget(new StyledFrame(QFrame::HLine));
    // The stretch of 1 gives the menu the height the other rows leave over.
    layout->addWidget(m_menu, 1);
}

// When the screen is destroyed inside its own run, exec is still on the call stack, so m_loop is
// valid here and its loop can be told to end.
SettingsWidget::~SettingsWidget()
{
    finish();
}

int SettingsWidget::exec(int page, bool showSolo)
{
    // A second loop over the first would hold the first caller until the inner one ends.
    if (m_loop) {
        logMessage(LogPriorities::Warning, "%s", "The settings screen was run while it runs");
        return 0;
    }
    m_stack->setCurrentPage(page, showSolo);
    QEventLoop loop;
    m_loop = &loop;
    // Clears the mark the previous run left; finish sets it again.
    m_leaving = false;
    // The screen may go while it runs (its window closes); the caller is released without it.
    const QPointer<SettingsWidget> alive(this);
    const int result = loop.exec();
    if (!alive)
        return result;
    // Members may be touched only past the check above. The pointer must be cleared before the
    // local loop goes out of scope, or isRunning would stay true and finish would use a dead loop.
    m_loop = nullptr;
    // An empty configuration can end the run while the fixture packs page is open, so the stack is
    // made the root again for the next one.
    m_menu->setRootPage(m_stack);
    return result;
}

// The running check comes first, so the stack asks its question only during a run; if it refuses,
// the loop simply goes on.
void SettingsWidget::leave()
{
    if (m_loop && m_stack->canLeaveCurrentPage())
        finish();
}

// exit only marks the loop to end, and exec returns once control is back in it. Until then
// isLeaving is true. Without a run this does nothing, so the destructor may call it in any case.
void SettingsWidget::finish()
{
    if (!m_loop)
        return;
    m_leaving = true;
    m_loop->exit(0);
}

// The picture and the pages get the new platform even when its configuration is empty. That case
// calls finish directly, so the user is not asked about uncommitted changes.
void SettingsWidget::setPlatformConfiguration(quint32, const BlankSlateWidget::Platform &platform)
{
    m_renderLabel->setPlatform(platform.definition, platform.variant);
    m_stack->setPlatformConfiguration(platform);
    if (!platform.configuration)
        finish();
}

void SettingsWidget::projectOpened()
{
    m_stack->projectOpened();
}

void SettingsWidget::projectClosed()
{
    m_stack->projectClosed();
}

void SettingsWidget::panelNetworkStateChanged(const Archive::ObjectChangeSignal &change)
{
    m_stack->handleObjectChange(change);
}

void SettingsWidget::setSettingsModels(QAbstractItemModel *available, QAbstractItemModel *profiled)
{
    m_stack->setProfileModels(available, profiled);
}

void SettingsWidget::retranslate()
{
    m_stack->retranslatePages();
}

// Key presses that the focused child does not accept travel up to this widget, so the shortcut
// works from within the pages as long as they leave the key alone.
bool SettingsWidget::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_D) {
        // With a monitor the event's own modifiers are ignored altogether, even if the monitor
        // reports none.
        const Qt::KeyboardModifiers modifiers =
            m_monitor ? m_monitor->modifiers() : static_cast<QKeyEvent *>(event)->modifiers();
        // Further modifiers do not matter: Ctrl+Shift+Alt+D works as well.
        if (modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::ShiftModifier)) {
            m_stack->showDeveloperPage();
            return true;
        }
    }
    return TranslatableWidget::event(event);
}
