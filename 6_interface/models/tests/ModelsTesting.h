#pragma once
// The settings the models' tests edit: the defaults with a file of their own in a temporary
// folder, so that commits and imports write nowhere else.

#include "appengine/notifications_settings/NotificationsSettings.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace models_testing {

struct SettingsUnderTest
{
    SettingsUnderTest()
        : settings(
              std::make_unique<NotificationsSettings>(folder.filePath(QStringLiteral("notifications_settings.xml"))))
    {
        settings->resetToDefaults();
    }

    QString path(const char *name) const { return folder.filePath(QString::fromLatin1(name)); }
    void addRecipient(const char *server, const char *address)
    {
        settings->addEmailSettings(EmailSettings{QString::fromLatin1(server), QString::fromLatin1(address), {}});
    }

    QTemporaryDir folder;
    std::unique_ptr<NotificationsSettings> settings;
};

} // namespace models_testing
