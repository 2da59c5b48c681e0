#pragma once
// The page shown while no project is open: the unit's project library as a list with a search
// field and a Name/Date sort control, the actions that create, open, import, export and delete
// projects, the new-project form and the log page with its log-level combo; and which processor
// this is: its render, model logo, software version and revision, name and serial number, and
// boot source. A notification bar (with the beta tag on a pre-release build) heads it and a
// status bar with the language picker, shown while "Preferences/ShowStatusBar" is set, ends it.
// Every project operation goes to the delegate; the page never reads or writes project files
// itself. Main thread.

#include "widgets/base/TranslatableWidget.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <list>
#include <memory>

class AbstractPropertyModel;
class CreateProjectWidget;
class DeviceRenderLabel;
class MenuWidget;
class PlatformDefinition;
class ProjectLibraryFilterModel;
class ProjectManagementDelegate;
class QAbstractItemModel;
class QAction;
class QComboBox;
class QLabel;
class QListView;
class QStatusBar;
class SearchField;
class SegmentedControl;

class BlankSlateWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
public:
    // What the page takes of the application object besides the project operations: its
    // process-wide actions (a null one is left out) and whether the hardware came up without
    // error (empty: it did).
    struct Application
    {
        QAction *settingsAction = nullptr;
        QAction *shutdownAction = nullptr;
        QAction *rebootAction = nullptr;
        QAction *saveLogAction = nullptr;
        std::function<bool()> hardwareInitialised;
    };

    // What the page reads of a platform configuration (no definition: no platform); the
    // configuration itself is only held, so that it lives while the page shows it.
    struct Platform
    {
        std::shared_ptr<QObject> configuration;
        std::shared_ptr<const PlatformDefinition> definition;
        bool variant = false;
        AbstractPropertyModel *statusModel = nullptr;
    };

    // The log model is shown on the log page; the delegate is not owned.
    BlankSlateWidget(QAbstractItemModel *logModel, ProjectManagementDelegate *delegate, QWidget *parent = nullptr);
    BlankSlateWidget(QAbstractItemModel *logModel, ProjectManagementDelegate *delegate, QWidget *parent,
                     const Application &application);
    ~BlankSlateWidget() override;

    // The platform configuration chosen or replaced; an empty pointer means no platform. Any type
    // with definition(), variant() and processorStatusModel() (the interface's configuration).
    template<class Configuration> void setPlatform(const std::shared_ptr<Configuration> &configuration)
    {
        Platform platform;
        if (configuration) {
            platform.configuration = configuration;
            platform.definition = configuration->definition();
            platform.variant = configuration->variant();
            platform.statusModel = configuration->processorStatusModel();
        }
        setPlatformParts(platform);
    }
    void setPlatform(std::nullptr_t) { setPlatformParts(Platform()); }
    void setPlatformParts(const Platform &platform);

    // The model id of the platform's definition, 7 while there is none.
    int platformModel() const { return m_platformModel; }
    bool canCreateProjects() const { return m_canCreateProjects; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void retranslate() override;

private:
    void updateActions();
    void updatePlatformLogo();
    void updateProcessorLabels();
    // The file name of the only selected row, else empty.
    QString selectedProjectName() const;
    void deleteSelectedProjects();
    QWidget *createLogPage(QAbstractItemModel *logModel, QAction *saveLogAction);
    QWidget *createHeader();
    void selectLogLevel();

    ProjectManagementDelegate *m_delegate;
    std::function<bool()> m_hardwareInitialised;
    Platform m_platform;
    QPointer<AbstractPropertyModel> m_statusModel;
    QMetaObject::Connection m_statusConnection;
    int m_platformModel = 7;
    bool m_canCreateProjects = true;
    QAction *m_newAction;
    QAction *m_openAction;
    QAction *m_importAction;
    QAction *m_exportAction;
    QAction *m_deleteAction;
    QAction *m_logAction;
    DeviceRenderLabel *m_renderLabel;
    QLabel *m_platformLogoLabel;
    QLabel *m_versionLabel;
    QLabel *m_processorNameLabel;
    QLabel *m_bootSourceLabel;
    QLabel *m_makerLogoLabel;
    ProjectLibraryFilterModel *m_filterModel;
    QListView *m_listView;
    SearchField *m_searchField;
    SegmentedControl *m_sortControl;
    CreateProjectWidget *m_createForm;
    QComboBox *m_logLevelCombo = nullptr;
    QWidget *m_mainPage;
    QWidget *m_logPage;
    MenuWidget *m_menuWidget;
    QStatusBar *m_statusBar;
};
