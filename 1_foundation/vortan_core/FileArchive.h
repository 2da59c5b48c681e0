#pragma once
// The one class through which the system reads and writes archive files (GNU tar with gzip, GNU
// tar, zip, 7-zip), on libarchive. One archive handle, in read or in write mode, over a QIODevice
// the caller owns and has opened (never opened, closed or owned here), or over the caller's read
// or write function. Device archives may start inside a file: every seek is relative to the
// device's position at open (pack bundles put their archive after a 30-byte header).
//
// Extraction writes only directories and regular files strictly inside the target directory:
// absolute entry paths, paths that climb out through "..", and paths through a symbolic link
// already in the target end the extraction with false before anything is written for them; links,
// hard links, devices, fifos and sockets are passed over; set-id and sticky bits are dropped. The
// extraction limits bound the entries, the bytes and the free space an archive may use up, so
// that a crafted archive cannot fill the unit's storage. Extracting all syncs once, after the last
// entry and the stream's check: the target's file system writes out every file and folder made
// (syncfs); a caller that publishes the tree by a rename does so after a true result. Extracting
// one file syncs it.
//
// A gzip-compressed tar is read to the end of its last gzip member, and every member's CRC-32 and
// length are checked: listing, extracting all and extracting one file succeed only when the whole
// stream checks, and a damaged stream fails with "The archive is damaged (<reason>)". Files already
// extracted from a damaged stream are left for the caller to remove (extracting one file removes
// its own). The check reads the stream in order, so a TarGzip archive over a device does not seek.
//
// Every failure is a false result; nothing throws. One thread at a time; callers on pool threads
// make their own instance.

#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class ProgressReporter;
class QIODevice;
struct archive;

class FileArchive
{
public:
    enum Format : int { TarGzip = 0, Tar = 1, Zip = 2, SevenZip = 3 };
    // Default: the format's own. Lzma2: 7-zip only. Store: gzip framing without compression,
    // gzip-compressed tar only. Matters only when writing.
    enum Compression : int { Default = 0, Lzma2 = 1, Store = 2 };
    enum Mode : int { Read = 0, Write = 1 };

    // Sets *buffer to the next block of archive bytes and returns its length, 0 at the end, -1 on
    // failure.
    using ReadFunction = std::function<int64_t(const void **buffer)>;
    // Takes length bytes; returns the number taken or -1.
    using WriteFunction = std::function<int64_t(const void *buffer, size_t length)>;

    // What one extraction may write. Entries counts every header read; bytes counts the files'
    // sizes (holes of sparse files included); the reserve is what the target's file system keeps
    // free, in bytes and in inodes.
    struct ExtractionLimits
    {
        uint64_t maxEntries = 1000000;
        uint64_t maxBytes = uint64_t(64) << 30;
        uint64_t reservedFreeBytes = uint64_t(64) << 20;
        uint64_t reservedFreeInodes = 1024;
    };

    // For tests of what a crash leaves behind: called on the extracting thread after each entry
    // extractAll has written, before the next is read. Null for none.
    using EntryWrittenHook = void (*)(const QString &entryPath);
    static void setEntryWrittenHook(EntryWrittenHook hook);

    static bool formatSupportsCompressionMode(int format, int compression);
    // The nine permission bits of an entry's mode as QFile permissions (owner bits as the User
    // flags); set-id and sticky bits are dropped.
    static QFileDevice::Permissions entryPermissions(unsigned mode);

    FileArchive();
    // Closes.
    ~FileArchive();
    FileArchive(const FileArchive &) = delete;
    FileArchive &operator=(const FileArchive &) = delete;

    // Not owned; may be null. Extraction advances an indeterminate stage once per entry, adding a
    // file once per 8192-byte chunk.
    void setProgressReporter(ProgressReporter *reporter);
    void setExtractionLimits(const ExtractionLimits &limits);

    // mode Read (compression ignored) or Write; false when already open, for another mode or
    // format, or an unsupported format and compression pair.
    bool open(int mode, QIODevice *device, int format, int compression = Default);
    // The function variants install no seek callback: they serve the formats libarchive reads
    // as a stream (not 7-zip).
    bool openRead(ReadFunction read, int format);
    bool openWrite(WriteFunction write, int format, int compression = Default);
    // Frees the handle. For a write archive this flushes the compressor and the last block to the
    // device, so a writer must check the result. True when closed already.
    bool close();
    bool isOpen() const { return m_handle != nullptr; }

    // The payload bytes of the files and buffers added since the last open, and the same with each
    // rounded up to whole 4096-byte blocks.
    uint64_t bytesAdded() const;
    uint64_t blockBytesAdded() const;
    // libarchive's text for the last failure, kept after close.
    QString errorString() const;
    // True once a read found its gzip stream damaged (errorString says how); kept after close,
    // cleared by the next open.
    bool isDamaged() const;

    // Reading. The list is cleared first, then gets every entry path in archive order.
    bool listEntries(QStringList &entries);
    bool extractAll(const QString &targetDirectory);
    // Extracts the first entry whose path equals the name; false when it is not a regular file.
    bool extractFile(const QString &entryName, const QString &targetDirectory);

    // Writing. Entry paths are parent + "/" + name (the name alone for an empty parent); an empty
    // name stands for the file name of the path.
    // A file or a directory tree at the top of the archive under its own name.
    bool addPath(const QString &path);
    bool addPathAs(const QString &path, const QString &nameInArchive);
    bool addDirectoryUnder(const QString &directoryPath, const QString &parentInArchive);
    bool addFile(const QString &filePath, const QString &parentInArchive, const QString &nameInArchive);
    // The directory's entry, then its children (links to directories are passed over).
    bool addDirectory(const QString &directoryPath, const QString &parentInArchive, const QString &nameInArchive);
    bool addData(const QByteArray &data, const QString &nameInArchive);
    bool addEmptyFile(const QString &nameInArchive);

    // A TarGzip archive file's entries; the list is empty on failure.
    static bool listArchive(const QString &archivePath, QStringList &entries);
    static bool extractArchive(const QString &targetDirectory, const QString &archivePath, int format);
    static bool extractArchive(const QString &targetDirectory, QIODevice *device, int format);
    static bool extractArchive(const QString &targetDirectory, const ReadFunction &read, int format);
    // One entry of a TarGzip archive file.
    static bool extractArchiveFile(const QString &archivePath, const QString &entryName,
                                   const QString &targetDirectory);

    // The implementation's state, opaque to users.
    struct State;

private:
    bool prepareRead(int format);
    bool prepareWrite(int format, int compression);
    bool openReadHandle(int format, bool withDevice);
    bool openWriteHandle(int format, int compression, bool withDevice);
    enum class HeaderResult { Entry, End, Failed };
    // Reads the next entry's header; a failure keeps libarchive's text.
    HeaderResult nextHeader(struct archive_entry **entry);
    // After the archive's end (the tar end marker, or a 7-zip archive's last header): checks that
    // nothing but padding follows. A gzip stream is read to its end with every member's trailer
    // checked, and after the tar end marker its inflated bytes may hold only the zero padding of
    // the last tar record; so may a plain tar's bytes; a 7-zip archive may be followed by at most
    // a tar record of zeros. False with the error text when the stream is damaged or data follows
    // the end; true for every other format.
    bool readToTheEnd();
    // After a 7-zip archive's last header: true when at most a tar record of zero padding follows
    // (or the archive cannot be measured); false with the damage otherwise.
    bool sevenZipEndsThere();
    // Reads the rest of a gzip stream into its check; false when the stream is damaged.
    bool checkTheRest();
    bool canRead() const { return m_handle && m_mode == Read; }
    bool canWrite() const { return m_handle && m_mode == Write; }
    bool writeHeader(const QString &entryPath, unsigned type, unsigned permissions, int64_t size, bool stamped);
    void countAdded(uint64_t bytes);
    void keepError();
    // Sets the error text "Refused to extract <entry>: <reason>"; false.
    bool refuse(const QString &entryPath, const QString &reason);
    // The library's error text for a failure of the archive itself, else the refusal; false.
    bool refuseOrKeepError(const QString &entryPath, const QString &reason);
    void freeHandle();

    std::unique_ptr<State> m_state;
    struct archive *m_handle = nullptr;
    Mode m_mode = Read;
};
