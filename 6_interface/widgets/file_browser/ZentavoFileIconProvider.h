#pragma once
// The icons of the file browser's entries: drives, folders, project files, processor firmware and
// fixture packs have the application's own pictures (":/file_icons/..."); every other file gets
// the platform's icon. Suffixes are compared case-sensitively, so "X.ZVB" gets the platform icon.
// Main thread.

#include <QFileIconProvider>
#include <QIcon>

class ZentavoFileIconProvider : public QFileIconProvider
{
public:
    ZentavoFileIconProvider();
    ~ZentavoFileIconProvider() override;

    // Drive and Folder: the application's pictures; other kinds: the platform's.
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo &info) const override;

private:
    QIcon firmwareIcon;
    QIcon fixturePackIcon;
    QIcon folderIcon;
    QIcon projectIcon;
    QIcon driveIcon;
};
