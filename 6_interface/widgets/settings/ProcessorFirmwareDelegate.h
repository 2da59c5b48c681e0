#pragma once
// The firmware operations the settings screen hands to the application object: importing a
// package chosen from a file, reloading a library package and deleting one. The implementation
// asks for confirmation and reports errors itself. The page finds the application's
// implementation through the provider the application object installs; without one the page is
// a read-only list. Main thread only.

#include <QString>

#include <functional>

class ProcessorFirmwareDelegate
{
public:
    virtual ~ProcessorFirmwareDelegate() = default;

    // Asks for a package file, then imports or only validates it and reloads the unit with it.
    virtual void importFirmware() = 0;
    // Reloads the unit with the library package at the absolute path, after a confirmation.
    virtual void reloadFirmware(const QString &path) = 0;
    // Deletes the library package at the absolute path; confirms first unless skipConfirmation.
    virtual void deleteFirmware(const QString &path, bool skipConfirmation) = 0;

    // The application object's delegate: what the installed provider gives, null without a
    // provider. An empty provider removes the current one.
    using Provider = std::function<ProcessorFirmwareDelegate *()>;
    static void setApplicationProvider(Provider provider);
    static ProcessorFirmwareDelegate *ofApplication();
};
