#pragma once
// Where the unit's fixed paths lie in the file system of the machine the program runs on. On the
// unit every path is itself ("/data", "/mnt", "/usb", "/boot", "/.processor_properties.xml",
// "/proc/cmdline", "/sys/class/net/nerin0", "/usr/local/zentavo/fpga", ...); a simulated unit keeps
// them all under one root folder, so that nothing of the host is read or written. Immutable; any
// thread may call.

#include <QString>

#include <string>

namespace Hardware {

class StorageRoots
{
public:
    // The unit's own file system.
    StorageRoots() = default;
    // Every unit path under root (an absolute folder).
    explicit StorageRoots(const QString &root);

    // The host path of an absolute unit path. Under a root, ".." never leaves it.
    QString path(const QString &unitPath) const;
    QString path(const char *unitPath) const { return path(QString::fromUtf8(unitPath)); }
    std::string path(const std::string &unitPath) const;

    bool isRedirected() const { return !m_root.isEmpty(); }
    const QString &root() const { return m_root; }

private:
    QString m_root;
};

} // namespace Hardware
