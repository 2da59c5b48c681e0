#pragma once
// Through which the start screen and the project pages ask for project operations. Main thread.

#include <QString>

class ProjectManagementDelegate
{
public:
    virtual ~ProjectManagementDelegate() = default;

    virtual void createProject(const QString &path) = 0;
    virtual void browseAndOpenProject() = 0;
    virtual void openProjectFile(const QString &path) = 0;
    virtual void importProjectFile() = 0;
    virtual void exportProjectFile(const QString &path) = 0;
    virtual void deleteProjectFile(const QString &path) = 0;
};
