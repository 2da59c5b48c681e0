#pragma once
// The settings screen, a full-screen page of the main window: the notification strip (disabled),
// the picture of the unit, and a menu whose root page is the settings page stack; with a fixture
// library the menu also holds the fixture pack manager page, which manageFixturePacksAction opens.
//
// exec opens a page and runs a local event loop until the user leaves: Back or Escape at the
// stack (after the stack's question about uncommitted changes of the current page) or an empty
// platform configuration; it returns 0. A call while one runs is refused: it returns 0 at once and
// logs it. The next run starts on the stack again. Ctrl+Shift+D reveals the Developer page; the
// modifiers are those the main window's keyboard modifier monitor reports, not the key event's.
//
// Main thread only.

#include "widgets/base/TranslatableWidget.h"
#include "widgets/main_window/WindowPage.h"
#include "widgets/settings/SettingsWidgetStack.h"

#include <QWidget>

#include <functional>

class DeviceRenderLabel;
class KeyboardModifierMonitor;
class MenuWidget;
class NotificationToolBar;
class QEventLoop;

class SettingsWidget : public TranslatableWidget<QWidget, Ui::NoForm>, public WindowPage
{
    Q_OBJECT

public:
    struct Setup
    {
        SettingsWidgetStack::Setup stack;
        // The fixture pack manager page on the library, without a parent; empty: the
        // FixturePacksWidget on the library with the stack's progress handler. Made only when
        // there is a fixture library.
        std::function<QWidget *(FixtureLibrary *, ZentavoProgressHandler *)> makeFixturePacksPage;
    };

    // The monitor is not owned and may be null (the key event's own modifiers then count).
    SettingsWidget(const Setup &setup, KeyboardModifierMonitor *monitor, QWidget *parent = nullptr);
    ~SettingsWidget() override;

    // Opens the page (unknown: the first available one unless showSolo, which keeps the current
    // page) and runs until the user leaves or the screen is destroyed; 0.
    int exec(int page, bool showSolo) override;
    // From the start of exec until it returns.
    bool isRunning() const { return m_loop != nullptr; }
    // Running, and the loop was asked to end (it ends once control returns to it).
    bool isLeaving() const { return m_loop && m_leaving; }

    QWidget *widget() override { return this; }
    // An empty configuration ends a running screen.
    void setPlatformConfiguration(quint32 hardwareErrorCode, const BlankSlateWidget::Platform &platform) override;
    void projectOpened() override;
    void projectClosed() override;
    void panelNetworkStateChanged(const Archive::ObjectChangeSignal &change) override;
    void setSettingsModels(QAbstractItemModel *available, QAbstractItemModel *profiled) override;
    void retranslate() override;

    SettingsWidgetStack *stack() const { return m_stack; }
    MenuWidget *menu() const { return m_menu; }
    DeviceRenderLabel *renderLabel() const { return m_renderLabel; }
    NotificationToolBar *notificationBar() const { return m_notificationBar; }
    // Null without a fixture library.
    QWidget *fixturePacksPage() const { return m_fixturePacksPage; }

protected:
    bool event(QEvent *event) override;

private:
    void leave();
    void finish();

    NotificationToolBar *m_notificationBar;
    DeviceRenderLabel *m_renderLabel;
    MenuWidget *m_menu;
    SettingsWidgetStack *m_stack;
    QWidget *m_fixturePacksPage = nullptr;
    QEventLoop *m_loop = nullptr;
    bool m_leaving = false;
    KeyboardModifierMonitor *m_monitor;
};
