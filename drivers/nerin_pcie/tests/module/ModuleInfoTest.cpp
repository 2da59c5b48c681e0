// The built module files: what modinfo reads from them.

#include "BuiltModule.h"

#include <QProcess>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

QString modinfo(const QString &module, const QString &field)
{
    QProcess process;
    process.start(BuiltModule::program("modinfo"), {"-F", field, BuiltModule::koPath(module)});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<modinfo failed>");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class ModuleInfoTest : public ::testing::Test
{
protected:
    void skipWithout(const QString &module)
    {
        if (!BuiltModule::missingReason(module).isEmpty())
            GTEST_SKIP() << BuiltModule::missingReason(module).toStdString();
        if (BuiltModule::program("modinfo").isEmpty())
            GTEST_SKIP() << "modinfo is not installed (kmod)";
    }
};

TEST_F(ModuleInfoTest, BoardModuleNamesItselfItsLicenceKernelAndBoards)
{
    skipWithout("nerin_pcie");
    if (IsSkipped())
        return;

    EXPECT_EQ(modinfo("nerin_pcie", "name").toStdString(), "nerin_pcie");
    EXPECT_EQ(modinfo("nerin_pcie", "license").toStdString(), "GPL");
    EXPECT_EQ(modinfo("nerin_pcie", "depends").toStdString(), "");
    EXPECT_TRUE(modinfo("nerin_pcie", "vermagic").startsWith(BuiltModule::kernelRelease() + " SMP "))
        << modinfo("nerin_pcie", "vermagic").toStdString();

    QStringList aliases = modinfo("nerin_pcie", "alias").split('\n');
    aliases.sort();
    std::vector<std::string> names;
    for (const QString &alias : aliases)
        names.push_back(alias.toStdString());
    EXPECT_THAT(names,
                ::testing::ElementsAre("pci:v00001172d0000E005sv*sd*bc*sc*i*", "pci:v00001172d0000E008sv*sd*bc*sc*i*",
                                       "pci:v00001172d0000E105sv*sd*bc*sc*i*", "pci:v00001172d0000E205sv*sd*bc*sc*i*",
                                       "pci:v00001172d0000E305sv*sd*bc*sc*i*", "pci:v00001172d0000E308sv*sd*bc*sc*i*"));
}

// The module creates its own platform device, so nothing loads it by an alias.
TEST_F(ModuleInfoTest, SwdModuleNamesItselfItsLicenceDescriptionAndKernel)
{
    skipWithout("nerin_swd");
    if (IsSkipped())
        return;

    EXPECT_EQ(modinfo("nerin_swd", "name").toStdString(), "nerin_swd");
    EXPECT_EQ(modinfo("nerin_swd", "license").toStdString(), "GPL");
    EXPECT_EQ(modinfo("nerin_swd", "description").toStdString(), "Bitbanged SWD platform library");
    EXPECT_EQ(modinfo("nerin_swd", "depends").toStdString(), "");
    EXPECT_EQ(modinfo("nerin_swd", "alias").toStdString(), "");
    EXPECT_TRUE(modinfo("nerin_swd", "vermagic").startsWith(BuiltModule::kernelRelease() + " SMP "))
        << modinfo("nerin_swd", "vermagic").toStdString();
}

} // namespace
