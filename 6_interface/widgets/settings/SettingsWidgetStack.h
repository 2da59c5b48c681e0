#pragma once
// The page stack of the settings screen: one page per entry of its page table, created in
// ascending id (0 to 5 and 8 to 15), each with its menu action (the title translated in the context
// "SettingsWidgetStack", the icon from its file and its double-resolution file). A factory that
// makes no widget leaves its id out: the Fixture Library page (3) exists only with a fixture
// library. The Calvio Profiles entry (4) is visible only while a project is open and the Developer
// entry (15) is hidden each time the stack is shown, until showDeveloperPage reveals it.
//
// Each page may come with hooks for the calls the screen forwards: the platform configuration,
// the profile models, the project's opening and closing and its object changes. The pages that
// other parts of the program build are plugged in by id through the factories of the setup; until
// then a PlainSettingsPage with the title holds the place. The Calvio Profiles page is the stack's
// own ProfilesManagementWidget over the Calvio delegate of the services; it takes the profile
// models that setProfileModels hands over.
//
// The stack creates manageFixturePacksAction (its child) first and clears it when it goes. Main
// thread only.

#include "archive/ObjectChangeSignal.h"
#include "widgets/blank_slate/BlankSlateWidget.h"
#include "widgets/pages/ZentavoPagedToolWidget.h"

#include <functional>
#include <map>
#include <vector>

namespace Calvio {
class OperationDelegate;
}

class EmailSettingsModel;
class FeedbackAction;
class FixtureLibrary;
class NotificationsSettings;
class NotificationsSettingsWidget;
class QAbstractItemModel;
class ZentavoProgressHandler;

class SettingsWidgetStack : public ZentavoPagedToolWidget
{
    Q_OBJECT

public:
    // What a page takes of the calls the screen forwards; each may be empty.
    struct PageHooks
    {
        std::function<void(const BlankSlateWidget::Platform &)> setPlatformConfiguration;
        std::function<void(QAbstractItemModel *, QAbstractItemModel *)> setProfileModels;
        std::function<void()> projectOpened;
        std::function<void()> projectClosed;
        std::function<void(const Archive::ObjectChangeSignal &)> handleObjectChange;
    };
    struct Page
    {
        QWidget *widget = nullptr;
        PageHooks hooks;
    };
    // Makes the page without a parent; a null widget: no page under this id.
    using PageFactory = std::function<Page()>;

    // What the stack's own pages take of the application; every pointer may be null (the page that
    // needs it then stays a plain page, the fixture library's is left out).
    struct Services
    {
        FixtureLibrary *fixtureLibrary = nullptr;
        NotificationsSettings *notificationsSettings = nullptr;
        ZentavoProgressHandler *progressHandler = nullptr;
        FeedbackAction *restoreFactorySettingsAction = nullptr;
        FeedbackAction *formatInternalStorageAction = nullptr;
        // The Calvio Profiles page acts through it (null: its buttons do nothing).
        Calvio::OperationDelegate *calvioDelegate = nullptr;
        // Whether a project is open now; empty: never.
        std::function<bool()> projectOpen;
        // The recipient model of a platform configuration (null: none).
        std::function<EmailSettingsModel *(QObject *configuration)> emailSettingsModel;
        // Connects the application's test e-mail results to the page's onTestEmailResult.
        std::function<void(NotificationsSettingsWidget *)> connectTestEmailResult;
    };

    struct Setup
    {
        Services services;
        // Replace the factory of the table's id (ids outside the table are ignored).
        std::map<int, PageFactory> pageFactories;
    };

    enum PageId {
        ProcessorPage = 0,
        SecurityPage = 1,
        DateTimePage = 2,
        FixtureLibraryPage = 3,
        CalvioProfilesPage = 4,
        PreferencesPage = 5,
        CrashManagementPage = 8,
        RestoreFactorySettingsPage = 9,
        FormatInternalStoragePage = 10,
        ReloadFirmwarePage = 11,
        ProcessorStatusPage = 12,
        NotificationsPage = 13,
        AboutPage = 14,
        DeveloperPage = 15,
    };

    explicit SettingsWidgetStack(const Setup &setup, QWidget *parent = nullptr);
    ~SettingsWidgetStack() override;

    // The ids of the table in menu order.
    static std::vector<int> pageIds();
    // The untranslated title of the id; null for an id outside the table.
    static const char *pageTitle(int id);

    void setPlatformConfiguration(const BlankSlateWidget::Platform &platform);
    void setProfileModels(QAbstractItemModel *available, QAbstractItemModel *profiled);
    void projectOpened();
    void projectClosed();
    void handleObjectChange(const Archive::ObjectChangeSignal &change);
    // The menu texts of the table anew.
    void retranslatePages();
    // Reveals the Developer entry and switches to it (asking first about uncommitted changes).
    void showDeveloperPage();

    // Null for an id without a page.
    QWidget *page(int id) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::function<bool()> m_projectOpen;
    std::map<int, QWidget *> m_pages;
    std::vector<PageHooks> m_hooks;
};
