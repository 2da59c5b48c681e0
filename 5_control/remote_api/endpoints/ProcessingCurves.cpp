#include "remote_api/endpoints/ProcessingCurves.h"

#include "remote_api/endpoints/HandlerServices.h"

#include "commands/ColourCurveCommands.h"
#include "commands/ColourLutCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/ColourLutData.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/CubeLutReader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <memory>

// The curves and the look-up table of the current preset. A curve travels as an array of {x, y}
// objects (texts with three decimals when read); a table as ".cube" text, parsed in the request
// and refused above RemoteLutSizeLimit points per edge so that one request cannot make the main
// thread read and hold a table of millions of entries.

namespace RemoteApi {
namespace {

namespace CurveId {
constexpr EndPointId Enabled = 69;
constexpr EndPointId Blue = 70;
constexpr EndPointId Green = 71;
constexpr EndPointId Red = 72;
constexpr EndPointId White = 73;
constexpr EndPointId LutData = 362;
constexpr EndPointId LutEnabled = 363;
constexpr EndPointId LutFileName = 364;
constexpr EndPointId LutStrength = 365;
} // namespace CurveId

constexpr double CurveMinimumSpacing = 0.062;
constexpr size_t CurveMaximumPoints = 9;
constexpr quint16 LutHighestStrength = 1000;

std::optional<ColourCurves::Curve> curveOfEndPoint(EndPointId id)
{
    switch (id) {
    case CurveId::White:
        return ColourCurves::Curve::Master;
    case CurveId::Red:
        return ColourCurves::Curve::Red;
    case CurveId::Green:
        return ColourCurves::Curve::Green;
    case CurveId::Blue:
        return ColourCurves::Curve::Blue;
    default:
        return std::nullopt;
    }
}

bool isLutEndPoint(EndPointId id)
{
    return id >= CurveId::LutData && id <= CurveId::LutStrength;
}

QJsonArray curveJson(const std::vector<CurveControlPoint> &points)
{
    QJsonArray array;
    for (const CurveControlPoint &point : points)
        array.append(QJsonObject{{QStringLiteral("x"), QString::number(point.x, 'f', 3)},
                                 {QStringLiteral("y"), QString::number(point.y, 'f', 3)}});
    return array;
}

// A coordinate sent as a JSON number or a numeric text; none for anything else, and for a number
// that is not finite (it would break the order of the points).
std::optional<double> curveCoordinateOf(const QVariant &value)
{
    bool ok = false;
    double number = 0.0;
    if (value.userType() == QMetaType::QString)
        number = value.toString().toDouble(&ok);
    else if (value.userType() == QMetaType::Double || value.userType() == QMetaType::Int ||
             value.userType() == QMetaType::LongLong || value.userType() == QMetaType::UInt ||
             value.userType() == QMetaType::ULongLong || value.userType() == QMetaType::Float)
        number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

bool curvePointsTooClose(double dx)
{
    if (dx >= CurveMinimumSpacing)
        return false;
    // Equal within a relative tolerance of 1e-12 still passes (0.262 - 0.2 is not quite 0.062).
    return !(std::min(dx, CurveMinimumSpacing) >= 1e12 * std::fabs(dx - CurveMinimumSpacing));
}

// The table's setting as the current preset holds it, and the table it names.
const ColourLutData *currentLutData(const ColourLut &lut, Archive::ConstObjectPtr &holder)
{
    const ColourLutData *data = ColourLutCommands::committedLutData(lut.dataId, holder);
    return data && data->size() != 0 ? data : nullptr;
}

// The edge a header declares with LUT_3D_SIZE; none when the header declares none before the
// table starts. Only the message of a refusal depends on it: the reader decides what is taken.
std::optional<qlonglong> declaredCubeEdge(const QByteArray &text)
{
    int from = 0;
    while (from < text.size()) {
        int end = text.indexOf('\n', from);
        if (end < 0)
            end = text.size();
        const QList<QByteArray> words = text.mid(from, end - from).simplified().split(' ');
        from = end + 1;
        const QByteArray &first = words.first();
        if (first.isEmpty() || first.startsWith('#'))
            continue;
        const char lead = first.at(0);
        if ((lead >= '0' && lead <= '9') || lead == '-' || lead == '+' || lead == '.')
            return std::nullopt;
        if (first == "LUT_3D_SIZE" && words.size() > 1) {
            bool ok = false;
            const qlonglong edge = words.at(1).toLongLong(&ok);
            return ok ? std::optional<qlonglong>(edge) : std::nullopt;
        }
    }
    return std::nullopt;
}

// The refusal of a curve or table id on a model without its feature; none on one with it.
std::optional<EndPointResult> missingFeatureOf(EndPointId id)
{
    if (isLutEndPoint(id)) {
        if (hasPlatformFeature(PlatformFeature::Lut3d))
            return std::nullopt;
        return notSupportedOnPlatform(QStringLiteral("3D LUT"));
    }
    if (hasPlatformFeature(PlatformFeature::ColourCurves))
        return std::nullopt;
    return notSupportedOnPlatform(QStringLiteral("Colour curves"));
}

EndPointResult setCurvePoints(const ColourCurves &curves, ColourCurves::Curve curve, const QVariant &value)
{
    EndPointResult refusal;
    const std::optional<std::vector<CurveControlPoint>> points = curvePointsOf(value, refusal);
    if (!points)
        return refusal;
    if (*points == curves.controlPoints(curve))
        return statusResult(Code::Ok);
    return commandResult(std::make_unique<SetColourCurvesControlPointsCommand>(curve, *points, remoteMergeKey()));
}

EndPointResult setLutData(const QVariant &value)
{
    EndPointResult refusal;
    const std::shared_ptr<ColourLutData> table = lutDataOf(value.toByteArray(), refusal);
    if (!table)
        return refusal;
    // Replaces the table even when it equals the one loaded.
    return commandResult(std::make_unique<ReplaceColourLutDataCommand>(
        ColourLutData::TableObjectId, Archive::ConstObjectPtr(std::shared_ptr<const ColourLutData>(table))));
}

EndPointResult setLutEnabled(const ColourLut &lut, const QVariant &value)
{
    Archive::ConstObjectPtr holder;
    if (!currentLutData(lut, holder))
        return statusResult(Code::BadOperation, QStringLiteral("No 3D LUT data loaded"));
    if (!value.canConvert<bool>())
        return statusResult(Code::BadParameterType);
    const bool enabled = value.toBool();
    if (enabled == lut.enabled)
        return statusResult(Code::Ok);
    return commandResult(std::make_unique<SetColourLutEnabledCommand>(enabled));
}

EndPointResult setLutStrength(const ColourLut &lut, const QVariant &value)
{
    bool ok = false;
    const float percent = value.toFloat(&ok);
    if (!ok)
        return statusResult(Code::BadParameterType);
    const double mix = std::round(double(percent) * 10.0);
    // Outside 0 to 100 % the mix would wrap into another strength.
    if (!(mix >= 0.0 && mix <= double(LutHighestStrength)))
        return statusResult(Code::BadParameterValue);
    if (quint16(mix) == lut.strength)
        return statusResult(Code::Ok);
    return commandResult(std::make_unique<SetColourLutStrengthCommand>(quint16(mix), remoteMergeKey()));
}

} // namespace

bool isCurveOrLutEndPoint(EndPointId id)
{
    return id == CurveId::Enabled || curveOfEndPoint(id) || isLutEndPoint(id);
}

EndPointResult getCurveOrLut(const ColourPreset &colour, EndPointId id)
{
    if (!isCurveOrLutEndPoint(id))
        return EndPointResult();
    if (const std::optional<EndPointResult> missing = missingFeatureOf(id))
        return *missing;
    if (const std::optional<ColourCurves::Curve> curve = curveOfEndPoint(id))
        return EndPointResult{Code::Ok, QString(), curveJson(colour.curves.controlPoints(*curve))};
    switch (id) {
    case CurveId::Enabled:
        return valueResult(colour.curves.enabled);
    case CurveId::LutData:
        return valueResult(QString(QLatin1String("")));
    case CurveId::LutEnabled:
        return valueResult(colour.lut.enabled);
    case CurveId::LutFileName: {
        Archive::ConstObjectPtr holder;
        const ColourLutData *data = currentLutData(colour.lut, holder);
        return valueResult(data ? data->fileName : QStringLiteral("No LUT file loaded"));
    }
    default:
        return valueResult(double(colour.lut.strength) / 10.0);
    }
}

EndPointResult setCurveOrLut(const ColourPreset &colour, EndPointId id, const QVariant &value)
{
    if (!isCurveOrLutEndPoint(id))
        return EndPointResult();
    if (const std::optional<EndPointResult> missing = missingFeatureOf(id))
        return *missing;
    if (const std::optional<ColourCurves::Curve> curve = curveOfEndPoint(id))
        return setCurvePoints(colour.curves, *curve, value);
    switch (id) {
    case CurveId::Enabled:
        if (!value.canConvert<bool>())
            return statusResult(Code::BadParameterType);
        if (value.toBool() == colour.curves.enabled)
            return statusResult(Code::Ok);
        return commandResult(std::make_unique<SetColourCurvesEnabledCommand>(value.toBool()));
    case CurveId::LutData:
        return setLutData(value);
    case CurveId::LutEnabled:
        return setLutEnabled(colour.lut, value);
    case CurveId::LutStrength:
        return setLutStrength(colour.lut, value);
    default:
        // The file name is read-only.
        return EndPointResult();
    }
}

std::optional<std::vector<CurveControlPoint>> curvePointsOf(const QVariant &value, EndPointResult &refusal)
{
    std::vector<CurveControlPoint> points;
    for (const QVariant &item : value.toList()) {
        const QVariantMap point = item.toMap();
        const std::optional<double> x = curveCoordinateOf(point.value(QStringLiteral("x")));
        const std::optional<double> y = x ? curveCoordinateOf(point.value(QStringLiteral("y"))) : std::nullopt;
        if (!x || !y) {
            refusal =
                statusResult(Code::BadParameterValue,
                             QStringLiteral("Invalid array object passed. Array items must specify xy coordinates"));
            return std::nullopt;
        }
        const auto at = std::upper_bound(points.begin(), points.end(), *x,
                                         [](double key, const CurveControlPoint &each) { return key < each.x; });
        points.insert(at, CurveControlPoint{*x, *y});
    }
    if (points.size() > CurveMaximumPoints) {
        refusal = statusResult(Code::BadOperation, QStringLiteral("Maximum number of points (9) exceeded"));
        return std::nullopt;
    }
    for (size_t i = 0; i < points.size(); ++i) {
        const CurveControlPoint &point = points[i];
        if (!(point.x >= 0.0 && point.x <= 1.0 && point.y >= 0.0 && point.y <= 1.0)) {
            refusal = statusResult(Code::BadParameterValue,
                                   QStringLiteral("Input point out of allowed range [0.0, 0.0] to [1.0, 1.0]"));
            return std::nullopt;
        }
        if (i > 0 && curvePointsTooClose(point.x - points[i - 1].x)) {
            refusal = statusResult(Code::BadOperation,
                                   QStringLiteral("Curve point x values too close together, minimum spacing = ") +
                                       QString::number(CurveMinimumSpacing, 'g', 6));
            return std::nullopt;
        }
    }
    return points;
}

std::shared_ptr<ColourLutData> lutDataOf(const QByteArray &text, EndPointResult &refusal)
{
    const std::optional<qlonglong> edge = declaredCubeEdge(text);
    CubeLutReader reader;
    if (edge && *edge > RemoteLutSizeLimit && *edge <= reader.max3dSize) {
        refusal = statusResult(Code::BadParameterValue,
                               QStringLiteral("LUT_3D_SIZE %1 exceeds the limit of %2 points per side")
                                   .arg(*edge)
                                   .arg(RemoteLutSizeLimit));
        return nullptr;
    }
    reader.max3dSize = RemoteLutSizeLimit;
    std::shared_ptr<ColourLutData> table = readColourLutData(reader, text);
    if (!table)
        refusal = statusResult(Code::BadParameterType, QStringLiteral("Passed data not in .cube format"));
    return table;
}

} // namespace RemoteApi
