#include "remote_api/registry/Enumerations.h"

#include <boost/bimap.hpp>
#include <boost/bimap/set_of.hpp>

#include <array>
#include <vector>

namespace RemoteApi {
namespace {

struct EnumTable
{
    const char *typeName;
    std::vector<const char *> names; // in value order, from 0
};

// The constant lists the name tables are filled from, by kind.
const std::array<EnumTable, EnumKindCount> &enumTables()
{
    static const std::array<EnumTable, EnumKindCount> tables = {{
        {"RedundantCableLoopState", {"loop-found", "no-loop-found", "incorrect-loop-found", "one-to-many-error"}},
        {"FailoverRoleId", {"primary", "backup"}},
        {"HdmiInputColourFormat", {"from-input", "rgb", "ycbcr"}},
        {"DviInputColourFormat", {"rgb", "ypbpr601", "ypbpr709"}},
        {"InputColourSpace", {"rec-2020", "dci-p3", "rec-709", "aces-cg", "custom"}},
        {"HdmiInputHdrFormat", {"standard-dynamic-range", "perceptual-quantiser", "hybrid-log-gamma"}},
        {"InputHdrFormatOverride",
         {"from-input", "standard-dynamic-range", "perceptual-quantiser", "hybrid-log-gamma"}},
        {"HdmiInputQuantisationRange", {"from-input", "full", "limited"}},
        {"ProcessorType", {"casko", "ferro", "orlen", "dunlo", "varro"}},
        {"TestPatternFormat", {"from-input", "standard-dynamic-range", "perceptual-quantiser", "hybrid-log-gamma"}},
        {"TestPatternType",
         {"mavrel",
          "red",
          "green",
          "blue",
          "cyan",
          "magenta",
          "yellow",
          "white",
          "black",
          "grid",
          "scrolling-grid",
          "checkerboard",
          "scrolling-checkerboard",
          "colour-bars",
          "scrolling-colour-bars",
          "gradient",
          "scrolling-gradient",
          "strobe",
          "smpte-bars",
          "scrolling-smpte-bars",
          "custom-colour",
          "custom",
          "forty-five-degree-grid",
          "scrolling-forty-five-degree-grid",
          "custom-gradient",
          "scrolling-custom-gradient"}},
        {"VideoSource", {"dvi", "hdmi", "sdi"}},
        {"FrameRemappingMode", {"colour", "video"}},
        {"QuentType", {"none", "speed", "angle"}},
        {"QuentViewerMode", {"eye", "camera"}},
        {"QuentDarkTimeMode", {"time", "percentage"}},
        {"HdmiInputSampling", {"rgb", "ycbcr422", "ycbcr444", "ycbcr420"}},
        {"ColourReplaceMethod", {"set-to-colour", "transform-to-colour"}},
        {"GenlockPhaseOffsetMode", {"none", "angle", "fraction", "absolute"}},
        {"GenlockSource", {"internal", "sdi", "sdi-a", "sdi-b", "hdmi", "dvi", "ref-in", "active-input"}},
        {"SpectrelInputWhiteGamut", {"d65", "aces", "colour-temperature", "custom"}},
        {"SpectrelOutputRgbMode", {"achievable", "custom"}},
        {"SpectrelOutputMode", {"match-input", "achievable", "custom"}},
        {"Orientation", {"horizontal", "vertical"}},
        {"QuentSensorType", {"any", "global-shutter", "rolling-shutter"}},
        {"HiddenMarkersMode", {"none", "redspy", "startracker", "custom"}},
        {"ImageScalingMode", {"1:1", "stretch", "fit", "fill"}},
    }};
    return tables;
}

using NameTable = boost::bimap<boost::bimaps::set_of<int>, boost::bimaps::set_of<QString>>;

// One two-way table per kind, built once from the constant lists.
const std::array<NameTable, EnumKindCount> &nameTables()
{
    static const std::array<NameTable, EnumKindCount> tables = [] {
        std::array<NameTable, EnumKindCount> built;
        for (size_t kind = 0; kind < built.size(); ++kind) {
            const std::vector<const char *> &names = enumTables()[kind].names;
            for (size_t value = 0; value < names.size(); ++value)
                built[kind].insert(NameTable::value_type(int(value), QString::fromLatin1(names[value])));
        }
        return built;
    }();
    return tables;
}

} // namespace

QString enumValueName(EnumKind kind, int value)
{
    if (kind >= EnumKindCount)
        return QStringLiteral("???");
    const NameTable &table = nameTables()[kind];
    const auto found = table.left.find(value);
    return found == table.left.end() ? QStringLiteral("???") : found->second;
}

int enumValueOfName(EnumKind kind, const QString &name)
{
    if (kind >= EnumKindCount)
        return -1;
    const NameTable &table = nameTables()[kind];
    const auto found = table.right.find(name);
    return found == table.right.end() ? -1 : found->second;
}

QStringList enumNames(EnumKind kind)
{
    QStringList names;
    if (kind >= EnumKindCount)
        return names;
    for (const auto &entry : nameTables()[kind].left)
        names << entry.second;
    return names;
}

QString enumTypeName(EnumKind kind)
{
    return kind < EnumKindCount ? QString::fromLatin1(enumTables()[kind].typeName) : QString();
}

} // namespace RemoteApi
