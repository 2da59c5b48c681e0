#pragma once
// The kinds of file that the system reads and writes, with each kind's extension (no leading
// dot), display name and file-dialog filter. Display names are not translated: pack manifests
// store them to name the kind of each listed file. Pure functions; any thread.

#include "zentavo_objects/FixTemplateKey.h"

#include <QString>
#include <QtGlobal>

enum class FileType : qint32 {
    Project = 0,
    ProcessorFirmware = 1,
    FixtureConfig = 2,
    FixtureDefinition = 3,
    ProjectText = 4,
    FixturePack = 5,
    Manifest = 6,
    ManufacturerList = 7,
    FpgaImage = 8,
    EfpgaImage = 9,
    NiosImage = 10,
    MirelSettings = 11,
    CalvioProfiles = 12,
    ProcessorStatus = 13,
    CompressedFixturePack = 14,
    Iiv2Image = 15,
};

// "zvb" for Project and so on; "???" for a number outside the enumeration.
QString fileTypeExtension(FileType type);

// "Corvane Project" for Project and so on, untranslated; "???" for EfpgaImage, MirelSettings,
// Iiv2Image and any number outside the enumeration.
QString fileTypeDisplayName(FileType type);

// The name filter of a file dialog: "*.zvb" and so on; for both pack kinds the translated
// "Fixture Pack (*.ldx *.ldxz)" (context "FixturePackFilter").
QString fileTypeFilter(FileType type);

// The lowest kind whose display name equals the text without regard to case, as its number; -1
// when none does. "Fixture Pack Archive" gives FixturePack, never CompressedFixturePack.
qint32 fileTypeFromDisplayName(const QString &displayName);

// The file of a template: the key's hex form, ".", the kind's extension (032cffff.ldd).
QString fixTemplateFileName(const FixTemplateKey &key, FileType type);
