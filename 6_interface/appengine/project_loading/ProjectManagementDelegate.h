#pragma once
// Through which the start screen, the new-project form and the project pages ask for project
// operations; the application object implements it, the callers hold a plain pointer and never
// own it. Main thread.

#include "zentavo_objects/NewProjectData.h"

#include <QString>

class ProjectManagementDelegate
{
public:
    virtual ~ProjectManagementDelegate() = default;

    // Creates the project file at data.filePath and opens it; true when the project is open.
    virtual bool newProject(const NewProjectData &data) = 0;
    virtual void createProject(const QString &path) = 0;
    virtual void browseAndOpenProject() = 0;
    virtual void openProjectFile(const QString &path) = 0;
    virtual void importProjectFile() = 0;
    virtual void exportProjectFile(const QString &path) = 0;
    virtual void deleteProjectFile(const QString &path) = 0;
};
