/*
 * Compiles a translation at run time and checks that commands created before the translator is
 * installed take the new texts through retranslate(), then return to the source texts once it is
 * removed. The same command objects serve all three readings, so a text fixed at construction
 * would fail the first comparison.
 */
#include "commands/CanvasPropertyCommands.h"
#include "commands/ColourParameterCommands.h"
#include "commands/tests/CommandHarness.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A translation built from translations/commands_test.ts with lrelease (qttools5-dev-tools), then
// every command asked for its text again, as the undo stack does after a change of language.
TEST(RetranslationTest, EveryCommandOnTheStackTakesTheNewLanguage)
{
    if (QStandardPaths::findExecutable(QStringLiteral("lrelease")).isEmpty())
        GTEST_SKIP() << "lrelease (qttools5-dev-tools) is not installed";
    // QTemporaryDir deletes its folder when it goes out of scope; being declared before the
    // translator, it outlives it.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString qm = command_test::buildTestTranslation(QStringLiteral(COMMANDS_TEST_TRANSLATION), folder.path());
    ASSERT_FALSE(qm.isEmpty());

    std::vector<std::unique_ptr<ArchiveCommand>> commands;
    commands.push_back(std::make_unique<SetColourSpaceGammaCommand>(0x2000, 1));
    commands.push_back(std::make_unique<SetRedGainCommand>(100, 1));
    commands.push_back(std::make_unique<SetCanvasCapacityCommand>(CanvasCapacity()));
    commands.push_back(std::make_unique<SetCanvasGridSpacingCommand>(4));
    // Matched by position with the commands above, so a command added there needs its German text
    // at the same index.
    const QStringList german = {QStringLiteral("Gamma setzen"), QStringLiteral("Rotverstärkung setzen"),
                                QStringLiteral("Leinwandkapazität setzen"), QStringLiteral("Rasterabstand setzen")};
    // Read before the translator is installed, because the final comparison uses these as its
    // reference.
    QStringList english;
    for (const auto &command : commands)
        english << command->text();

    QTranslator translator;
    ASSERT_TRUE(translator.load(qm));
    QCoreApplication::installTranslator(&translator);
    QStringList translated;
    for (const auto &command : commands) {
        command->retranslate();
        translated << command->text();
    }
    EXPECT_EQ(translated, german);

    QCoreApplication::removeTranslator(&translator);
    QStringList back;
    for (const auto &command : commands) {
        command->retranslate();
        back << command->text();
    }
    EXPECT_EQ(back, english) << "and back to the source texts";
}

} // namespace
