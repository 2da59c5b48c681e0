// The colour curves and the look-up table over the API: a curve's points sorted and checked
// (at most nine, at least 0.062 apart, inside the unit square), read back as texts with three
// decimals; ".cube" uploads parsed in the request and refused above 65 points per side.

#include "CubeText.h"
#include "OverrideProject.h"

#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/endpoints/ProcessingCurves.h"

#include "zentavo_objects/ColourLutData.h"

#include <QJsonArray>
#include <QVariantList>

using namespace RemoteApi;
using endpoint_test::OverrideProjectTest;

namespace {

constexpr EndPointId WhitePoints = 73;
constexpr EndPointId LutData = 362;
constexpr EndPointId LutEnabled = 363;
constexpr EndPointId LutFileName = 364;
constexpr EndPointId LutStrength = 365;

QVariantList pointsOf(std::initializer_list<std::pair<double, double>> points)
{
    QVariantList list;
    for (const auto &[x, y] : points)
        list.append(QVariantMap{{QStringLiteral("x"), x}, {QStringLiteral("y"), y}});
    return list;
}

class CurveLutEndPoints : public OverrideProjectTest
{
protected:
    static EndPointResult setOne(EndPointId id, const QVariant &value)
    {
        return setProcessingSettings(QVariant(), {{id, value}}).results.at(id);
    }
    static EndPointResult getOne(EndPointId id) { return getProcessingSettings(QVariant(), {id}).results.at(id); }
};

TEST_F(CurveLutEndPoints, PointsAreSortedAndReadBackWithThreeDecimals)
{
    EXPECT_EQ(set(QStringLiteral("processing/curves/white/points"), pointsOf({{0.5, 0.4}, {0.2, 0.2}})).code, Code::Ok);
    const std::vector<CurveControlPoint> stored = colour().curves.controlPoints(ColourCurves::Curve::Master);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].x, 0.2);
    EXPECT_EQ(stored[1].y, 0.4);
    EXPECT_EQ(json(get(QStringLiteral("processing/curves/white/points")).result),
              R"({"points":[{"x":"0.200","y":"0.200"},{"x":"0.500","y":"0.400"}]})");
    EXPECT_EQ(stack.count(), 1);
    // The same curve again runs nothing; points given as numeric texts count as numbers.
    QVariantList texts;
    texts << QVariantMap{{QStringLiteral("x"), QStringLiteral("0.2")}, {QStringLiteral("y"), QStringLiteral("0.2")}}
          << QVariantMap{{QStringLiteral("x"), 0.5}, {QStringLiteral("y"), 0.4}};
    EXPECT_EQ(setOne(WhitePoints, texts).code, Code::Ok);
    EXPECT_EQ(stack.count(), 1);
    // Red, green and blue are their own curves.
    EXPECT_EQ(setOne(72, pointsOf({{0.0, 0.1}, {1.0, 0.9}})).code, Code::Ok);
    EXPECT_EQ(colour().curves.controlPoints(ColourCurves::Curve::Red).size(), 2u);
}

TEST_F(CurveLutEndPoints, CurvesThatBreakTheRulesAreRefused)
{
    const QString spacing = QStringLiteral("Curve point x values too close together, minimum spacing = 0.062");
    const QString invalid = QStringLiteral("Invalid array object passed. Array items must specify xy coordinates");
    QVariantList ten;
    for (int i = 0; i < 10; ++i)
        ten.append(QVariantMap{{QStringLiteral("x"), i * 0.1}, {QStringLiteral("y"), 5.0}});
    QVariantList nineOutside = pointsOf(
        {{0.0, 0.0}, {0.1, 0.1}, {0.2, 0.2}, {0.3, 0.3}, {0.4, 1.5}, {0.5, 0.5}, {0.6, 0.6}, {0.7, 0.7}, {0.8, 0.8}});
    const struct
    {
        const char *name;
        QVariant value;
        ResponseCode code;
        QString message;
    } rows[] = {
        {"0.062 apart within the tolerance", pointsOf({{0.2, 0.2}, {0.262, 0.3}}), Code::Ok, QString()},
        {"0.05 apart", pointsOf({{0.2, 0.2}, {0.25, 0.3}}), Code::BadOperation, spacing},
        {"the same x", pointsOf({{0.4, 0.2}, {0.4, 0.3}}), Code::BadOperation, spacing},
        {"ten points before any range test", ten, Code::BadOperation,
         QStringLiteral("Maximum number of points (9) exceeded")},
        {"nine points, one outside", nineOutside, Code::BadParameterValue,
         QStringLiteral("Input point out of allowed range [0.0, 0.0] to [1.0, 1.0]")},
        {"a plain number", QVariantList{0.5, 0.5}, Code::BadParameterValue, invalid},
        {"y missing", QVariantList{QVariantMap{{QStringLiteral("x"), 0.5}}}, Code::BadParameterValue, invalid},
        {"x not a number",
         QVariantList{QVariantMap{{QStringLiteral("x"), QStringLiteral("half")}, {QStringLiteral("y"), 0.5}}},
         Code::BadParameterValue, invalid},
        {"x not finite",
         QVariantList{QVariantMap{{QStringLiteral("x"), QStringLiteral("nan")}, {QStringLiteral("y"), 0.5}}},
         Code::BadParameterValue, invalid},
    };
    for (const auto &row : rows) {
        const EndPointResult result = setOne(70, row.value);
        EXPECT_EQ(result.code, row.code) << row.name;
        EXPECT_EQ(result.message, row.message) << row.name;
    }
    EXPECT_EQ(colour().curves.controlPoints(ColourCurves::Curve::Blue).size(), 2u) << "only the accepted curve";
}

TEST_F(CurveLutEndPoints, AnUploadedCubeReplacesTheTableWithoutAName)
{
    EXPECT_EQ(getOne(LutFileName).value, QJsonValue(QStringLiteral("No LUT file loaded")));
    const EndPointResult noTable = setOne(LutEnabled, true);
    EXPECT_EQ(noTable.code, Code::BadOperation);
    EXPECT_EQ(noTable.message, QStringLiteral("No 3D LUT data loaded"));

    EXPECT_EQ(set(QStringLiteral("processing/3d-lut/data"), endpoint_test::cubeText(17)).code, Code::Ok);
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(json(get(QStringLiteral("processing/3d-lut/filename")).result), R"({"filename":""})");
    EXPECT_EQ(getOne(LutData).value, QJsonValue(QString(QLatin1String(""))));
    EXPECT_EQ(setOne(LutEnabled, false).code, Code::Ok);

    // A 1D table goes through the colour chain as a file import's does.
    EXPECT_EQ(setOne(LutData, endpoint_test::curveTableText(33)).code, Code::Ok);
    EXPECT_EQ(getOne(LutFileName).value, QJsonValue(QString(QLatin1String(""))));
}

TEST_F(CurveLutEndPoints, LargeOrBrokenCubesAreRefused)
{
    const struct
    {
        const char *name;
        QByteArray text;
        ResponseCode code;
        QString message;
    } rows[] = {
        {"66 points", endpoint_test::cubeText(2, 66), Code::BadParameterValue,
         QStringLiteral("LUT_3D_SIZE 66 exceeds the limit of 65 points per side")},
        {"256 points", endpoint_test::cubeText(2, 256), Code::BadParameterValue,
         QStringLiteral("LUT_3D_SIZE 256 exceeds the limit of 65 points per side")},
        {"257 points", endpoint_test::cubeText(2, 257), Code::BadParameterType,
         QStringLiteral("Passed data not in .cube format")},
        {"too few lines", endpoint_test::cubeText(3).left(60), Code::BadParameterType,
         QStringLiteral("Passed data not in .cube format")},
        {"no size", QByteArray("0 0 0\n1 1 1\n"), Code::BadParameterType,
         QStringLiteral("Passed data not in .cube format")},
    };
    for (const auto &row : rows) {
        const EndPointResult result = setOne(LutData, row.text);
        EXPECT_EQ(result.code, row.code) << row.name;
        EXPECT_EQ(result.message, row.message) << row.name;
    }
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(setOne(LutData, endpoint_test::cubeText(65)).code, Code::Ok);
}

TEST_F(CurveLutEndPoints, StrengthInTenthsOfAPercent)
{
    EXPECT_EQ(setOne(LutStrength, 12.36).code, Code::Ok);
    EXPECT_EQ(colour().lut.strength, 124);
    EXPECT_EQ(getOne(LutStrength).value, QJsonValue(QStringLiteral("12.4")));
    EXPECT_EQ(setOne(LutStrength, 12.4).code, Code::Ok);
    EXPECT_EQ(stack.count(), 1);
    // A mix outside 0 to 1000 would wrap.
    EXPECT_EQ(setOne(LutStrength, 7000.0).code, Code::BadParameterValue);
    EXPECT_EQ(setOne(LutStrength, -1.0).code, Code::BadParameterValue);
}

TEST_F(CurveLutEndPoints, ModelsWithoutTheFeaturesSaySo)
{
    setPlatform(endpoint_test::platformOf("Dunlo"));
    EXPECT_EQ(getOne(69).message, QStringLiteral("Colour curves not supported on this platform"));
    EXPECT_EQ(setOne(WhitePoints, pointsOf({{0.0, 0.0}, {1.0, 1.0}})).code, Code::NotSupported);
    EXPECT_EQ(getOne(LutEnabled).message, QStringLiteral("3D LUT not supported on this platform"));
    EXPECT_EQ(setOne(LutData, endpoint_test::cubeText(2)).code, Code::NotSupported);
    EXPECT_EQ(stack.count(), 0);
}

} // namespace
