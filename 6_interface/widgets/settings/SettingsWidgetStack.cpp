/*
 * Builds the settings pages from one table and passes the screen's calls on to them. For each
 * table row the constructor takes a plugged factory or the default switch, registers the widget
 * under the row's id and collects its hooks; the forwarding methods then walk those hooks and call
 * the ones that are set. The same table supplies the ids, the titles and the texts for a language
 * change. Visibility of the Calvio Profiles and Developer entries is decided each time the stack
 * is shown.
 */
#include "widgets/settings/SettingsWidgetStack.h"

#include "widgets/calvio/AvailableProfiles.h"
#include "widgets/calvio/ProfileTableWidget.h"
#include "widgets/calvio/ProfiledTypes.h"
#include "widgets/calvio/ProfilesManagementWidget.h"
#include "widgets/settings/AboutWidget.h"
#include "widgets/settings/CrashManagementWidget.h"
#include "widgets/settings/DateTimeEditWidget.h"
#include "widgets/settings/DeveloperWidget.h"
#include "widgets/settings/FixtureLibraryManagementWidget.h"
#include "widgets/settings/FormatInternalStorageWidget.h"
#include "widgets/settings/ManageFixturePacksAction.h"
#include "widgets/settings/NotificationsSettingsWidget.h"
#include "widgets/settings/PasswordEditWidget.h"
#include "widgets/settings/PlainSettingsPage.h"
#include "widgets/settings/PreferencesWidget.h"
#include "widgets/settings/ProcessorFirmwareWidget.h"
#include "widgets/settings/ProcessorPropertiesWidget.h"
#include "widgets/settings/RestoreFactorySettingsWidget.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QCoreApplication>

namespace {

// Must equal the context written in the table's QT_TRANSLATE_NOOP entries, or the lookups find no
// translation.
const char *const settingsStackContext = "SettingsWidgetStack";

// One row of the menu. The title is the source text and is translated at each use, so the table
// itself does not depend on the language.
struct SettingsStackEntry
{
    int id;
    const char *title;
    const char *iconFile;
};

// The row order is the order of creation, of the menu and of the hooks. Ids must be unique, since
// pages and actions are looked up by them. A new page needs an enum value and a row here; without
// a case in settingsStackDefaultPage or a plugged factory it shows as a plain page.
const SettingsStackEntry settingsStackEntries[] = {
    {SettingsWidgetStack::ProcessorPage, QT_TRANSLATE_NOOP("SettingsWidgetStack", "Processor"),
     ":/icons/settings_processor_22x22.png"},
    {SettingsWidgetStack::SecurityPage, QT_TRANSLATE_NOOP("SettingsWidgetStack", "Security"),
     ":/icons/settings_security_22x22.png"},
    {SettingsWidgetStack::DateTimePage, QT_TRANSLATE_NOOP("SettingsWidgetStack", "Date and Time"),
     ":/icons/settings_date_and_time_22x22.png"},
    {SettingsWidgetStack::FixtureLibraryPage, QT_TRANSLATE_NOOP("SettingsWidgetStack", "Fixture Library"),
     ":/icons/settings_fixture_library_22x22.png"},
    {SettingsWidgetStack::CalvioProfilesPage, QT_TRANSLATE_NOOP("SettingsWidgetStack", "Calvio Profiles"),
     ":/icons/settings_calvio_profiles_22x22.png"},
    {SettingsWidgetStack::PreferencesPage, QT_TRANSLATE_NOOP("SettingsWidgetStack", "Preferences"),
     ":/icons/settings_preferences_22x22.png"},
    {SettingsWidgetStack::CrashManagementPage, QT_TRANSLATE_NOOP("SettingsWidgetStack", "Crash Management"),
     ":/icons/settings_crash_management_22x22.png"},
    {SettingsWidgetStack::RestoreFactorySettingsPage,
     QT_TRANSLATE_NOOP("SettingsWidgetStack", "Restore Factory Settings"),
     ":/icons/settings_restore_factory_settings_22x22.png"},
    {SettingsWidgetStack::FormatInternalStoragePage,
     QT_TRANSLATE_NOOP("SettingsWidgetStack", "Format Internal Storage"),
     ":/icons/settings_format_internal_storage_22x22.png"},
    {SettingsWidgetStack::ReloadFirmwarePage, QT_TRANSLATE_NOOP("SettingsWidgetStack", "Reload Firmware"),
     ":/icons/settings_reload_firmware_22x22.png"},
    {SettingsWidgetStack::ProcessorStatusPage, QT_TRANSLATE_NOOP("SettingsWidgetStack", "Processor Status"),
     ":/icons/settings_processor_status_22x22.png"},
    {SettingsWidgetStack::NotificationsPage, QT_TRANSLATE_NOOP("SettingsWidgetStack", "Notifications"),
     ":/icons/settings_notifications_settings_22x22.png"},
    {SettingsWidgetStack::AboutPage, QT_TRANSLATE_NOOP("SettingsWidgetStack", "About"),
     ":/icons/settings_about_22x22.png"},
    {SettingsWidgetStack::DeveloperPage, QT_TRANSLATE_NOOP("SettingsWidgetStack", "Developer"),
     ":/icons/settings_developer_22x22.png"},
};

QString settingsStackTitle(const char *title)
{
    return QCoreApplication::translate(settingsStackContext, title);
}

// Comes without hooks, so the forwarded calls pass this page by.
SettingsWidgetStack::Page settingsStackPlainPage(const char *title)
{
    return {new PlainSettingsPage(settingsStackTitle(title)), {}};
}

// The stack's own page of the id, over the services.
SettingsWidgetStack::Page settingsStackDefaultPage(const SettingsStackEntry &entry,
                                                   const SettingsWidgetStack::Services &services)
{
    using Stack = SettingsWidgetStack;
    // There are three outcomes: a real page, an empty Page that removes the entry from the menu,
    // or a break that falls through to the plain page at the end. ProcessorStatusPage has no case
    // and so gets the plain page.
    switch (entry.id) {
    case Stack::ProcessorPage:
        return {new ProcessorPropertiesWidget, {}};
    case Stack::SecurityPage:
        return {new PasswordEditWidget, {}};
    case Stack::DateTimePage:
        return {new DateTimeEditWidget, {}};
    case Stack::FixtureLibraryPage:
        // The null widget makes the constructor skip id 3, so neither a menu entry nor a page
        // exists for it.
        if (!services.fixtureLibrary)
            return {};
        return {new FixtureLibraryManagementWidget(services.fixtureLibrary, services.progressHandler,
                                                   services.projectOpen, nullptr),
                {}};
    case Stack::CrashManagementPage:
        return {new CrashManagementWidget, {}};
    case Stack::RestoreFactorySettingsPage:
        // Made even when the action is null; the page then has an empty description and a disabled
        // button.
        return {new RestoreFactorySettingsWidget(services.restoreFactorySettingsAction, services.projectOpen), {}};
    case Stack::FormatInternalStoragePage:
        return {new FormatInternalStorageWidget(services.formatInternalStorageAction, services.projectOpen), {}};
    case Stack::ReloadFirmwarePage:
        return {new ProcessorFirmwareWidget, {}};
    case Stack::PreferencesPage:
        return {new PreferencesWidget, {}};
    case Stack::AboutPage:
        return {new AboutWidget, {}};
    case Stack::CalvioProfilesPage: {
        using Calvio::Widgets::ProfileTableWidget;
        auto *profiles = new Calvio::Widgets::ProfilesManagementWidget(
            services.calvioDelegate, ProfileTableWidget::ShowFixtureTypeColumn | ProfileTableWidget::ButtonsAbove);
        Stack::Page page{profiles, {}};
        // The hooks below hold bare pointers to their pages, so a page must not be deleted while
        // the stack can still forward calls. The casts turn a model of another type into null
        // instead of passing it on under a wrong type.
        page.hooks.setProfileModels = [profiles](QAbstractItemModel *available, QAbstractItemModel *profiled) {
            profiles->setModels(qobject_cast<Calvio::Models::AvailableProfiles *>(available),
                                qobject_cast<Calvio::Models::ProfiledTypes *>(profiled));
        };
        return page;
    }
    case Stack::DeveloperPage: {
        auto *developer = new DeveloperWidget;
        Stack::Page page{developer, {}};
        // This page takes only the definition; the configuration itself is not handed on.
        page.hooks.setPlatformConfiguration = [developer](const BlankSlateWidget::Platform &platform) {
            developer->setPlatformConfiguration(platform.definition);
        };
        page.hooks.projectOpened = [developer] { developer->projectOpened(); };
        page.hooks.projectClosed = [developer] { developer->projectClosed(); };
        page.hooks.handleObjectChange = [developer](const Archive::ObjectChangeSignal &change) {
            developer->handleObjectChange(change);
        };
        return page;
    }
    case Stack::NotificationsPage: {
        // Unlike the fixture library, missing notification settings keep the menu entry and put
        // the plain page behind it.
        if (!services.notificationsSettings)
            break;
        auto *notifications = new NotificationsSettingsWidget(services.notificationsSettings);
        if (services.connectTestEmailResult)
            services.connectTestEmailResult(notifications);
        Stack::Page page{notifications, {}};
        // Copied, because the hook runs long after the setup that services refers to may be gone.
        const auto recipientsOf = services.emailSettingsModel;
        page.hooks.setPlatformConfiguration = [notifications,
                                               recipientsOf](const BlankSlateWidget::Platform &platform) {
            // Without a lookup function or a configuration the page gets a null recipient model,
            // which replaces the one of the previous platform.
            EmailSettingsModel *recipients =
                recipientsOf && platform.configuration ? recipientsOf(platform.configuration.get()) : nullptr;
            notifications->setPlatformConfiguration(recipients, platform.definition);
        };
        return page;
    }
    default:
        break;
    }
    return settingsStackPlainPage(entry.title);
}

} // namespace

// The project query is copied out of the setup because showEvent asks it at every show.
SettingsWidgetStack::SettingsWidgetStack(const Setup &setup, QWidget *parent)
    : ZentavoPagedToolWidget(parent), m_projectOpen(setup.services.projectOpen)
{
    setObjectName(QStringLiteral("settingsWidgetStack"));
    // Created ahead of the loop, so the action already exists while the pages are being built. The
    // pointer is global and serves one stack at a time.
    manageFixturePacksAction = new QAction(this);
    manageFixturePacksAction->setObjectName(QStringLiteral("manageFixturePacksAction"));
    for (const SettingsStackEntry &entry : settingsStackEntries) {
        // An entry holding an empty function counts as no factory, since calling it would throw. A
        // factory under 12 replaces the plain Processor Status page; one under 6 is never looked
        // up, as the loop runs over the table's ids.
        const auto plugged = setup.pageFactories.find(entry.id);
        Page made = plugged != setup.pageFactories.end() && plugged->second
            ? plugged->second()
            : settingsStackDefaultPage(entry, setup.services);
        // A skipped id gets no action either, which is why the other methods check action() for
        // null.
        if (!made.widget)
            continue;
        addPage(made.widget, settingsStackTitle(entry.title), iconFromFiles({QLatin1String(entry.iconFile)}), entry.id);
        m_pages[entry.id] = made.widget;
        // The position in m_hooks is not the id: without the fixture library page, index 3 holds
        // the hooks of id 4.
        m_hooks.push_back(std::move(made.hooks));
    }
}

// Resets the global pointer while the action still exists; the action itself is deleted afterwards
// as a child of the stack.
SettingsWidgetStack::~SettingsWidgetStack()
{
    manageFixturePacksAction = nullptr;
}

// Lists the 14 ids of the table, including one whose page was left out; page() tells whether a
// page exists.
std::vector<int> SettingsWidgetStack::pageIds()
{
    std::vector<int> ids;
    for (const SettingsStackEntry &entry : settingsStackEntries)
        ids.push_back(entry.id);
    return ids;
}

// For example 4 gives "Calvio Profiles" and 6 gives null. The text is a literal, so the pointer
// stays valid.
const char *SettingsWidgetStack::pageTitle(int id)
{
    for (const SettingsStackEntry &entry : settingsStackEntries) {
        if (entry.id == id)
            return entry.title;
    }
    return nullptr;
}

// Uses find because operator[] would insert a null entry for an unknown id and cannot be called on
// a const map.
QWidget *SettingsWidgetStack::page(int id) const
{
    const auto found = m_pages.find(id);
    return found == m_pages.end() ? nullptr : found->second;
}

// Reaches the pages in menu order. The platform is not kept here, so a page that needs it later
// has to store it itself.
void SettingsWidgetStack::setPlatformConfiguration(const BlankSlateWidget::Platform &platform)
{
    for (const PageHooks &hooks : m_hooks) {
        if (hooks.setPlatformConfiguration)
            hooks.setPlatformConfiguration(platform);
    }
}

// The models go out as base pointers; the Calvio Profiles hook casts them to the types it needs.
void SettingsWidgetStack::setProfileModels(QAbstractItemModel *available, QAbstractItemModel *profiled)
{
    for (const PageHooks &hooks : m_hooks) {
        if (hooks.setProfileModels)
            hooks.setProfileModels(available, profiled);
    }
}

// Only runs the hooks; the Calvio Profiles entry gets its visibility in showEvent.
void SettingsWidgetStack::projectOpened()
{
    for (const PageHooks &hooks : m_hooks) {
        if (hooks.projectOpened)
            hooks.projectOpened();
    }
}

void SettingsWidgetStack::projectClosed()
{
    for (const PageHooks &hooks : m_hooks) {
        if (hooks.projectClosed)
            hooks.projectClosed();
    }
}

void SettingsWidgetStack::handleObjectChange(const Archive::ObjectChangeSignal &change)
{
    for (const PageHooks &hooks : m_hooks) {
        if (hooks.handleObjectChange)
            hooks.handleObjectChange(change);
    }
}

// Sets each text from the table's source title, not from the text shown now, so repeated language
// changes work. Ids without a page have no action and are passed over.
void SettingsWidgetStack::retranslatePages()
{
    for (const SettingsStackEntry &entry : settingsStackEntries) {
        if (QAction *pageAction = action(entry.id))
            pageAction->setText(settingsStackTitle(entry.title));
    }
}

void SettingsWidgetStack::showDeveloperPage()
{
    QAction *developer = action(DeveloperPage);
    if (!developer)
        return;
    developer->setVisible(true);
    developer->setChecked(true);
    // setChecked does not emit triggered, so the page switch has to be started by calling the
    // handler directly.
    onPageActionTriggered(developer);
}

// Both entries are set before the base class handles the event. The Developer entry is hidden
// again at each show, even if it was revealed before, and an empty project query hides the Calvio
// Profiles entry.
void SettingsWidgetStack::showEvent(QShowEvent *event)
{
    if (QAction *developer = action(DeveloperPage))
        developer->setVisible(false);
    if (QAction *calvio = action(CalvioProfilesPage))
        calvio->setVisible(m_projectOpen && m_projectOpen());
    ZentavoPagedToolWidget::showEvent(event);
}
