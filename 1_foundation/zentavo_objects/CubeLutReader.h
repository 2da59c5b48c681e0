#pragma once
// The reader of colour look-up tables in the ".cube" text format: an optional "TITLE" in quotes,
// "DOMAIN_MIN" and "DOMAIN_MAX" (three numbers each), one of "LUT_1D_SIZE" and "LUT_3D_SIZE", then
// one line of three numbers per entry (3D tables with red varying fastest). Empty lines and lines
// whose first character is `commentChar` may stand anywhere; nothing is trimmed. Keywords are
// compared case-sensitively with the first word of a line.
//
// A reader is configured (the defaults are what the look-up-table settings and the remote
// control use), parses one text and is dropped; building the table takes its entries over. Bad
// input never throws or logs: it ends the parse with a non-zero `status`, and `errorText` says
// what was wrong (for the remote control's reply and the log of its caller).
//
// Memory follows the input: the entries grow as data lines arrive (reserved up front only as far
// as the bytes of the input can hold them), so a short text claiming a large size allocates
// little. One thread at a time.

#include "zentavo_objects/ColourLutData.h"
#include "zentavo_objects/Rgbf.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <memory>
#include <vector>

class QTextStream;

class CubeLutReader
{
public:
    enum Status : int {
        Complete = 0,
        NotRead = 1,
        StreamError = 2, // reading the input or a keyword line failed
        EndOfHeader = 4, // the input ended while the header was read
        BadKeyword = 6, // unknown keyword, a repeated one, or a second size
        BadTitle = 7, // the title does not begin with quoteChar
        BadDomain = 8, // domainMin not below domainMax in some channel
        BadSize = 9, // no size keyword, or a size outside its accepted range
        BadData = 10, // a data line without three numbers, or too few data lines
    };

    // Reads header and data; returns (and keeps in `status`) the outcome.
    int parse(QTextStream &text);
    // One line on what failed; empty after a complete parse.
    const QString &errorText() const { return m_errorText; }

    // The table read: a ColourLut3dData when a 3D size was read, else a ColourLut1dData; the
    // entries are moved out. Null unless the last parse completed.
    std::shared_ptr<ColourLutData> takeTable();

    int status = NotRead;
    QString title;
    Rgbf domainMin{0.0f, 0.0f, 0.0f};
    Rgbf domainMax{1.0f, 1.0f, 1.0f};
    std::vector<Rgbf> table1d;
    // N³ entries in file order: red fastest, then green, then blue.
    std::vector<Rgbf> table3d;
    int min1dSize = 2;
    int max1dSize = 65536;
    int min3dSize = 2;
    int max3dSize = 256;
    QChar commentChar = QLatin1Char('#');
    QChar quoteChar = QLatin1Char('"');
    QString titleKeyword = QStringLiteral("TITLE");
    QString domainMinKeyword = QStringLiteral("DOMAIN_MIN");
    QString domainMaxKeyword = QStringLiteral("DOMAIN_MAX");
    QString size1dKeyword = QStringLiteral("LUT_1D_SIZE");
    QString size3dKeyword = QStringLiteral("LUT_3D_SIZE");

private:
    // The next line that is neither empty nor a comment; at the end of the input EndOfHeader and
    // an empty line, on a stream error StreamError.
    QString readSignificantLine(QTextStream &text);
    void fail(Status failure, const QString &why);
    void readHeader(QTextStream &text);
    void readData(QTextStream &text);
    // Reads the data lines straight from the bytes of the text's device, with the same results;
    // false (nothing read) unless the text reads a device in an encoding that keeps ASCII and the
    // comment character is ASCII.
    bool readDataBytes(QTextStream &text, std::vector<Rgbf> &table, uint64_t count);
    // Reserves for the entries no more than the rest of the input can hold.
    void reserveEntries(QTextStream &text, std::vector<Rgbf> &table, uint64_t count);

    QString m_errorText;
    int m_size1d = 0;
    int m_size3d = 0;
};

// Reads the file at the path; null when it cannot be opened (status unchanged) or does not parse.
// The table's file name is the last component of the path.
std::shared_ptr<ColourLutData> readColourLutFile(CubeLutReader &reader, const QString &path);
// Reads posted bytes; the table has no file name, which marks it as received over the network.
std::shared_ptr<ColourLutData> readColourLutData(CubeLutReader &reader, const QByteArray &bytes);
