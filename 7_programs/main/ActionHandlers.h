#pragma once
// The firmware check of the firmware reload, as a function of the library's two look-ups so that
// it runs without a loaded fixture library. Main thread (it reads the committed panels).

#include <QString>
#include <QStringList>

#include <functional>

class Bitvector;
class FixtureTemplate;
struct FixTemplateKey;

struct FirmwareLookups
{
    // The library's template of the key, null when it has none.
    std::function<const FixtureTemplate *(const FixTemplateKey &)> findTemplate;
    // Whether a loaded pack contains the key.
    std::function<bool(const FixTemplateKey &)> inLoadedPack;
};

// Drops from the set the ids without a committed panel (silently) and the panels whose known
// template no loaded pack contains (the maker's distribution boxes excepted); returns the names
// of those templates, in ascending panel id order. Panels of unknown templates stay.
QStringList dropPanelsWithoutFirmware(Bitvector &panelIds, const FirmwareLookups &lookups);
