#pragma once
// The manufacturer list of a pack ("manufacturers.xml") and of the application's resources: the
// display name of each manufacturer id, as a two-way table (an id has one name and a name one id).
// Document element "Manufacturers" with one "Manufacturer" per pair: attribute "Id" (any base by
// prefix, 32 bits; text that is not a number gives 0) and the text element "Name". Reading adds to
// the table without emptying it; a pair whose id or name is already there is dropped silently,
// so the first element with an id or a name wins. Writing lists the pairs in ascending id, the id
// as "0x" and at least four lower-case hex digits. Stream version 60.
//
// Each "Manufacturer" starts from id 0 and an empty name, so an element without "Id" or "Name"
// never repeats the values of the one before it.
//
// One streamer per file and per thread.

#include "fixture_library/ZentavoXmlStreamer.h"

#include <QString>

#include <boost/bimap.hpp>

using ManufacturerNames = boost::bimaps::bimap<unsigned int, QString>;

class ManufacturersXmlStreamer : public ZentavoXmlStreamer<ManufacturerNames>
{
public:
    static constexpr quint32 CurrentStreamVersion = 60;

    explicit ManufacturersXmlStreamer(quint32 streamVersion = CurrentStreamVersion);

    void parse(QXmlStreamReader &reader, ManufacturerNames &table) override;
    void write(QXmlStreamWriter &writer, const ManufacturerNames &table) override;

    void parseManufacturer(QXmlStreamReader &reader, ManufacturerNames &table);

    // The pair of the "Manufacturer" element being read.
    quint32 currentId = 0;
    QString currentName;
};
