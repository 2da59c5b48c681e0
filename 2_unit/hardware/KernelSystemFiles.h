#pragma once
// The unit's file operations as the kernel's calls; a copy moves the data inside the kernel
// (copy_file_range), and falls back to reads and writes where the file systems cannot.

#include "hardware/SystemFiles.h"

namespace Hardware {

class KernelSystemFiles : public SystemFiles
{
public:
    int remove(const QString &path) override;
    int copy(const QString &source, const QString &target) override;
    int rename(const QString &from, const QString &to) override;
    void sync() override;
};

} // namespace Hardware
