#include "zentavo_objects/MirelColourData.h"

#include <QCoreApplication>
#include <QDataStream>

namespace {

constexpr qint32 FormatVersion = 1;

} // namespace

QByteArray writeMirelColourData(const MirelColourValues &values)
{
    QByteArray blob;
    QDataStream out(&blob, QIODevice::WriteOnly);
    out << FormatVersion << qint32(values.size());
    for (const auto &[pid, raw] : values)
        out << qint32(quint32(pid.id) << 16 | pid.instance) << raw;
    return blob;
}

MirelColourValues readMirelColourData(const QByteArray &blob, QString &error)
{
    QDataStream in(blob);
    qint32 version = 0;
    in >> version;
    // The version is unsigned: one with the top bit set is newer, not older.
    if (in.status() == QDataStream::Ok && quint32(version) > quint32(FormatVersion)) {
        error = QCoreApplication::translate("QObject",
                                            "This MIREL colour data file can not be read as it is in a format only "
                                            "supported by newer versions of processor firmware.") +
            QLatin1Char('\n') +
            QCoreApplication::translate("QObject",
                                        "Please update the processor firmware to the latest version and try again.");
        return {};
    }
    qint32 count = 0;
    in >> count;
    MirelColourValues values;
    // A negative count cannot have been written; the loop stops at the first failed read, so a
    // damaged count cannot keep it spinning.
    bool valid = count >= 0;
    for (qint32 index = 0; valid && index < count; ++index) {
        qint32 key = 0;
        QByteArray raw;
        in >> key >> raw;
        valid = in.status() == QDataStream::Ok;
        if (valid)
            values.emplace_back(PID(quint16(quint32(key) >> 16), quint16(key)), raw);
    }
    if (!valid || in.status() != QDataStream::Ok) {
        error = QCoreApplication::translate("QObject", "This is not a valid MIREL colour data file.");
        return {};
    }
    return values;
}
