// The built module file: what modinfo reads from it.

#include "BuiltModule.h"

#include <QProcess>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

QString modinfo(const QString &field)
{
    QProcess process;
    process.start(BuiltModule::program("modinfo"), {"-F", field, BuiltModule::koPath()});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<modinfo failed>");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

TEST(ModuleInfoTest, ModuleNamesItselfItsLicenceKernelAndBoards)
{
    if (!BuiltModule::missingReason().isEmpty())
        GTEST_SKIP() << BuiltModule::missingReason().toStdString();
    if (BuiltModule::program("modinfo").isEmpty())
        GTEST_SKIP() << "modinfo is not installed (kmod)";

    EXPECT_EQ(modinfo("name").toStdString(), "nerin_pcie");
    EXPECT_EQ(modinfo("license").toStdString(), "GPL");
    EXPECT_EQ(modinfo("depends").toStdString(), "");
    EXPECT_TRUE(modinfo("vermagic").startsWith(BuiltModule::kernelRelease() + " SMP "))
        << modinfo("vermagic").toStdString();

    QStringList aliases = modinfo("alias").split('\n');
    aliases.sort();
    std::vector<std::string> names;
    for (const QString &alias : aliases)
        names.push_back(alias.toStdString());
    EXPECT_THAT(names,
                ::testing::ElementsAre("pci:v00001172d0000E005sv*sd*bc*sc*i*", "pci:v00001172d0000E008sv*sd*bc*sc*i*",
                                       "pci:v00001172d0000E105sv*sd*bc*sc*i*", "pci:v00001172d0000E205sv*sd*bc*sc*i*",
                                       "pci:v00001172d0000E305sv*sd*bc*sc*i*", "pci:v00001172d0000E308sv*sd*bc*sc*i*"));
}

} // namespace
