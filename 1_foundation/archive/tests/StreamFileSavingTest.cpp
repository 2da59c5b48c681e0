/*
 * Checks that saving through the archive's out-streams replaces the old file whole at close or not
 * at all. Two helpers write and read one string. The parameterized tests run for both encodings:
 * each saves "old" first, then starts a second save that succeeds, throws or fills the disk. The
 * last test marks the data stream of its own BinaryOutStream as failed and ends it in three ways.
 * Afterwards each test reads the file back and lists the folder, so a leftover file fails it just
 * as changed content does.
 */
#include "StreamTestSupport.h"

#include "archive/BinaryOutStream.h"
#include "archive/StreamFiles.h"

#include "os/files/RenameJournal.h"

#include "testing/Bytes.h"
#include "testing/Files.h"
#include "testing/PrivateTmpfs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using archive_test::failure;
using testing_support::folderEntries;
using testing_support::readFileBytes;

// Saves a file of the encoding holding one string.
void save(const QString &path, bool binary, const QString &content)
{
    std::unique_ptr<OutStream> out = Archive::openOutStreamFile(path, binary, 502, true);
    *out << content;
    // A failed save throws here, so a test can't go on without its old file.
    out->close();
}

QString load(const QString &path, bool binary)
{
    std::unique_ptr<InStream> in = Archive::openInStreamFile(path, binary, 502);
    QString content;
    *in >> content;
    return content;
}

class StreamFileSavingTest : public ::testing::TestWithParam<bool>
{
protected:
    bool binary() const { return GetParam(); }
    QString fileName() const { return binary() ? "project.bin" : "project.txt"; }
};

TEST_P(StreamFileSavingTest, TheOldFileStaysUntilClose)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName());
    save(path, binary(), "old");
    const QByteArray old = readFileBytes(path);
    {
        std::unique_ptr<OutStream> out = Archive::openOutStreamFile(path, binary(), 502, false);
        *out << QStringLiteral("new");
        // The new string may be buffered or written elsewhere, but the path itself must still hold
        // the old bytes.
        EXPECT_EQ(readFileBytes(path), old);
        out->close();
    }
    EXPECT_EQ(load(path, binary()), "new");
    EXPECT_EQ(folderEntries(dir.path()), QStringList{fileName()});
}

// A writer that fails half-way leaves the last good file, not a truncated one.
TEST_P(StreamFileSavingTest, AnExceptionWhileWritingKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName());
    save(path, binary(), "old");
    // The throw destroys the stream during unwinding without a close, so its destructor has to
    // discard the half-written content.
    EXPECT_THROW(
        {
            std::unique_ptr<OutStream> out = Archive::openOutStreamFile(path, binary(), 502, true);
            *out << QStringLiteral("half");
            throw std::runtime_error("writer failed");
        },
        std::runtime_error);
    EXPECT_EQ(load(path, binary()), "old");
    EXPECT_EQ(folderEntries(dir.path()), QStringList{fileName()});
}

TEST_P(StreamFileSavingTest, AFullDiskFailsTheCloseAndKeepsTheOldFile)
{
    SKIP_UNLESS_ROOT("mount a small tmpfs in a private mount namespace");
    const bool binary = this->binary();
    const QString name = fileName();
    // The body reports by returning a text, empty for success, instead of using the EXPECT macros.
    RUN_ON_PRIVATE_TMPFS(256 * 1024, [&](const QString &mount) -> std::string {
        const QString path = mount + "/" + name;
        save(path, binary, "old");
        std::unique_ptr<OutStream> out = Archive::openOutStreamFile(path, binary, 502, true);
        const QString chunk(1000, QLatin1Char('x'));
        try {
            // 400 strings of 1000 characters need at least 400,000 bytes, more than the 262,144 of
            // the disk, in either encoding.
            for (int i = 0; i < 400; ++i)
                *out << chunk;
            // Buffering decides whether the full disk shows at a write, here or in the close, so
            // all three stand in the try block.
            out->checkStatus();
            out->close();
            return "a file larger than the disk was saved";
        } catch (const std::runtime_error &) { }
        // Dropping the failed writer must not put what it has written in place either.
        out.reset();
        if (load(path, binary) != "old")
            return "the old file changed";
        if (folderEntries(mount) != QStringList{name})
            return "left behind: " + folderEntries(mount).join(' ').toStdString();
        return std::string();
    });
}

// A writer of its own that fails on the data stream (the device saw every byte it was given) fails
// the file as a failed write to the disk would: closed, staged in a journal or dropped, the old
// file stays and nothing is left beside it.
TEST(StreamFileWriterFailure, AFailedWriterNeverReplacesTheFile)
{
    enum class End { Close, Stage, Drop };
    struct Case
    {
        const char *name;
        End end;
    } cases[] = {{"closed", End::Close}, {"staged in a journal", End::Stage}, {"dropped", End::Drop}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("project.bin");
        save(path, true, "old");
        {
            // Declared before the writer, so that the journal outlives the stream that is given
            // its address.
            RenameJournal journal(dir.path(), "save.journal");
            auto out = std::make_unique<BinaryOutStream>(502, true);
            out->open(path, nullptr, c.end == End::Stage ? &journal : nullptr);
            *out << QStringLiteral("new");
            QDataStream &data = out->dataStream();
            data << qint32(7);
            // Only the status of the data stream tells of this failure, since the device took
            // every byte.
            data.setStatus(QDataStream::WriteFailed);
            if (c.end == End::Drop) {
                out.reset();
            } else {
                EXPECT_EQ(failure([&] { out->close(); }), "Error writing to file");
                // The destructor runs after the failed close and must not put the file in place
                // either.
                out.reset();
            }
            if (c.end == End::Stage) {
                EXPECT_TRUE(journal.isEmpty()) << "a failed file was staged";
            }
        }
        EXPECT_EQ(load(path, true), "old");
        EXPECT_EQ(folderEntries(dir.path()), QStringList{"project.bin"});
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, StreamFileSavingTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "binary" : "text"; });

} // namespace
