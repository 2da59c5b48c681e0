// The services of the endpoint handlers over a few descriptors: the drivers and their guard, the
// platform outcomes, precision formatting, the colour channels and the gamma and gain numbers.

#include "remote_api/endpoints/HandlerServices.h"

#include "remote_api/controller/EndPointRegistry.h"
#include "remote_api/registry/EndPointDescriptor.h"
#include "remote_api/registry/RegistryTables.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace RemoteApi;

namespace {

// Fills in what these tests depend on: the id, the type and precision that steer formatting, and
// the title that appears in the message for an unhandled endpoint.
EndPointDescriptor described(EndPointId id, const char *title, ValueType type, qint32 precision)
{
    return EndPointDescriptor(id, QString::fromLatin1(title), type, AccessCode::ReadWrite, QString(), QString(), {}, {},
                              NoEnum, {}, precision);
}

class HandlerServicesTest : public ::testing::Test
{
protected:
    // Installs the fixture's small tables in place of the real registry, so that ids 1 to 6 have
    // known types and precisions.
    void SetUp() override
    {
        buildPathTree(tree, {}, {}, {});
        installRegistry(enums, descriptors, handlers, tree);
    }
    // Puts the real registry back, because the installed tables are members of this fixture and
    // end with it. The plain tests in this file read the real endpoint paths.
    void TearDown() override { initialiseRegistry(); }

    EnumTypeTable enums;
    // The entries cover the cases of formatting: ordinary precisions, -1 for none, an integer type
    // that carries a precision, a precision beyond the digits printed, and 0 for whole numbers.
    EndPointDescriptorTable descriptors{
        {1, described(1, "Fine", Type::Float, 4)},    {2, described(2, "Raw", Type::Float, -1)},
        {3, described(3, "Count", Type::Integer, 4)}, {4, described(4, "Wide", Type::Float, 12)},
        {5, described(5, "Gamma", Type::Float, 2)},   {6, described(6, "Coarse", Type::Float, 0)},
    };
    // Stays empty, since the tests pass their handlers to the drivers as lambdas.
    GroupHandlerTable handlers;
    PathTree tree;
};

EndPointResult ok(const QJsonValue &value)
{
    return EndPointResult{Code::Ok, QString(), value};
}

// A driver calls the handler once per id and collects the results. A result left at Unset is taken
// as an unhandled endpoint and replaced by an InternalError that names the title.
TEST_F(HandlerServicesTest, DriversFormatAndGuard)
{
    EXPECT_EQ(fetchSettings({}, [](ZentavoEndPointId) { return ok(1); }).results.size(), 0u);
    // With no ids there is nothing to combine, so the code stays Unset and does not become Ok.
    EXPECT_EQ(fetchSettings({}, [](ZentavoEndPointId) { return ok(1); }).effectiveCode(), Code::Unset);

    const TransactionResult fetched = fetchSettings({1, 2, 3, 4, 5, 6}, [](ZentavoEndPointId id) {
        switch (EndPointId(id)) {
        case 1:
            return ok(0.123456);
        case 2:
            return ok(0.123456);
        case 3:
            return ok(2.5);
        case 4:
            return EndPointResult{Code::Unset, QString(), QJsonValue(1.0)};
        case 5:
            return EndPointResult{Code::OperationFailed, QStringLiteral("failed"),
                                  QJsonValue(double(fixed12ToFloat(9011)))};
        default:
            return EndPointResult();
        }
    });
    // The transaction's own code stays Unset even though single settings failed. Their outcomes
    // are in the results, and effectiveCode() is what combines them.
    EXPECT_EQ(fetched.code, Code::Unset);
    EXPECT_EQ(fetched.results.at(1).value, QJsonValue(QStringLiteral("0.1235")));
    // Precision -1 leaves the number as a JSON number.
    EXPECT_EQ(fetched.results.at(2).value, QJsonValue(0.123456));
    // The descriptor has precision 4, but its type is Integer, so the value is not turned into
    // text.
    EXPECT_EQ(fetched.results.at(3).value, QJsonValue(2.5));
    // Unset with a value: the value goes.
    EXPECT_EQ(fetched.results.at(4).code, Code::InternalError);
    EXPECT_EQ(fetched.results.at(4).message, QStringLiteral("Missing endpoint handler for Wide"));
    EXPECT_TRUE(fetched.results.at(4).value.isNull());
    // Formatting does not look at the code.
    EXPECT_EQ(fetched.results.at(5).value, QJsonValue(QStringLiteral("2.2")));
    EXPECT_EQ(fetched.results.at(6).message, QStringLiteral("Missing endpoint handler for Coarse"));
    // The messages follow the ascending ids 4, 5, 6.
    EXPECT_EQ(fetched.allMessages(),
              (QStringList{QStringLiteral("Missing endpoint handler for Wide"), QStringLiteral("failed"),
                           QStringLiteral("Missing endpoint handler for Coarse")}));

    QStringList order;
    // The settings are listed as 3, 1 but applied as 1, 3: the order comes from the ids and not
    // from the caller. The rule that Umbrel goes before Calvio can rest on such an order.
    const TransactionResult applied =
        applySettings({{3, 7}, {1, 0.5}}, [&order](ZentavoEndPointId id, const QVariant &v) {
            order << QStringLiteral("%1=%2").arg(EndPointId(id)).arg(v.toString());
            return EndPointId(id) == 1 ? ok(0.123456) : EndPointResult();
        });
    EXPECT_EQ(order, (QStringList{QStringLiteral("1=0.5"), QStringLiteral("3=7")}));
    EXPECT_EQ(applied.results.at(1).value, QJsonValue(0.123456)) << "a setter's value is not formatted";
    EXPECT_EQ(applied.results.at(3).message, QStringLiteral("Missing endpoint handler for Count"));
    EXPECT_EQ(applied.effectiveCode(), Code::InternalError);

    // The drivers do not catch what a handler throws, so the caller has to deal with it.
    EXPECT_THROW(fetchSettings({1}, [](ZentavoEndPointId) -> EndPointResult { throw std::runtime_error("x"); }),
                 std::runtime_error);
}

// The value is rounded to the descriptor's number of decimals and then printed with at most six
// significant digits. For id 1, 123.456789 becomes 123.4568 and then "123.457". Large values
// switch to exponent form, precision 12 still gives six digits, and with precision 0 halves round
// away from zero, so 2.5 gives "3" and -2.5 gives "-3".
TEST_F(HandlerServicesTest, PrecisionFormatting)
{
    const struct
    {
        EndPointId id;
        double value;
        const char *text;
    } cases[] = {
        {1, 0.123456, "0.1235"},
        {1, 123.456789, "123.457"},
        {1, 59.94005994005994, "59.9401"},
        {5, 2500000.0, "2.5e+06"},
        {4, 0.123456789012, "0.123457"},
        {5, 2.199951171875, "2.2"},
        {6, 2.5, "3"},
        {6, -2.5, "-3"},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(formatWithPrecision(row.id, row.value).toStdString(), row.text) << row.id << " " << row.value;
    }
}

// The subject is put in front of the message unchanged, so an empty one leaves a leading space.
// The transaction forms carry the message at the top level and hold no results for single
// settings.
TEST(HandlerServices, PlatformOutcomes)
{
    const EndPointResult one = notSupportedOnPlatform(QStringLiteral("HDR video"));
    EXPECT_EQ(one.code, Code::NotSupported);
    EXPECT_EQ(one.message, QStringLiteral("HDR video not supported on this platform"));
    EXPECT_TRUE(one.value.isNull());
    EXPECT_EQ(notSupportedOnPlatform(QString()).message, QStringLiteral(" not supported on this platform"));
    const TransactionResult whole = transactionNotSupportedOnPlatform(QStringLiteral("Fan"));
    EXPECT_EQ(whole.code, Code::NotSupported);
    EXPECT_EQ(whole.messages, QStringList{QStringLiteral("Fan not supported on this platform")});
    EXPECT_TRUE(whole.results.empty());
    const TransactionResult range = outOfRangeForPlatform(QStringLiteral("Loop number"));
    EXPECT_EQ(range.code, Code::BadParameterValue);
    EXPECT_EQ(range.messages, QStringList{QStringLiteral("Loop number out of range for this platform")});

    // The last argument is the number of ids to look at. With 1 the search ends after id 7, so a
    // request for id 8 is not found although the array contains it.
    const ZentavoEndPointId ids[] = {ZentavoEndPointId(7), ZentavoEndPointId(8)};
    EXPECT_FALSE(containsAnyOf({{1, 0}}, ids, 2));
    EXPECT_TRUE(containsAnyOf({{8, 0}}, ids, 2));
    EXPECT_FALSE(containsAnyOf({{8, 0}}, ids, 1));
}

// The channel comes from the endpoint: red 0, green 1, blue 2. White has none, and neither do the
// gains of a group or of the global colour, although their paths end in a colour name.
TEST(HandlerServices, ColourChannels)
{
    const struct
    {
        const char *path;
        quint8 channel;
    } cases[] = {
        {"output/network/hidden-markers/custom/marker-gain/red", 0},
        {"output/network/hidden-markers/custom/marker-gain/blue", 2},
        {"input/ports/dvi/{dvi-port-number}/spectrel/red/x", 0},
        {"input/ports/hdmi/{hdmi-port-number}/spectrel/green/gamut", 1},
        {"input/ports/sdi/{sdi-port-number}/spectrel/blue/y", 2},
        {"output/spectrel/{panel-type}/blue/x", 2},
        {"output/network/startracker/green/enabled", 1},
        {"output/network/startracker/red/star-map-seed", 0},
        {"output/network/hidden-markers/startracker/red/marker-seed", 0},
        {"input/ports/sdi/{sdi-port-number}/spectrel/white/x", NoColourChannel},
        {"groups/items/{number}/gains/red", NoColourChannel},
        {"output/global-colour/gains/red", NoColourChannel},
    };
    // Counts over the whole endpoint table, so an endpoint that gains or loses its channel is
    // noticed even when its path is not among the cases.
    int inTable = 0;
    for (const auto &[path, id] : endPointPaths()) {
        if (colourOfEndPoint(toZentavoEndPointId(id)) != NoColourChannel)
            ++inTable;
        for (const auto &row : cases) {
            if (path == QLatin1String(row.path)) {
                EXPECT_EQ(colourOfEndPoint(toZentavoEndPointId(id)), row.channel) << row.path;
            }
        }
    }
    // 3 marker gains, 27 input and 9 output Spectrel endpoints, 15 and 15 star-tracker endpoints.
    EXPECT_EQ(inTable, 69);
    // The value for "no endpoint" has to be accepted as input and give no channel.
    EXPECT_EQ(colourOfEndPoint(ZentavoEndPointId(NoEndPoint)), NoColourChannel);
}

// The handlers below use the channel as an index into three floats, so a channel above 2 would
// read or write past the array. The driver has to answer for such an endpoint itself.
TEST_F(HandlerServicesTest, AChannelOutsideRedGreenBlueNeverReachesTheHandler)
{
    // 78 is a red marker gain; 277 the white Spectrel x of an SDI input (channel 6).
    descriptors[78] = described(78, "Red marker gain", Type::Float, 2);
    // Added after SetUp installed the tables. The expected message contains "White x", so the
    // registry has to see this later entry.
    descriptors[277] = described(277, "White x", Type::Float, 4);
    float gains[3] = {0.0f, 0.0f, 0.0f};
    QList<quint8> reached;
    const TransactionResult fetched = fetchChannelSettings({78, 277}, [&](ZentavoEndPointId, quint8 channel) {
        reached << channel;
        return ok(double(gains[channel]));
    });
    // One call for two ids: 277 was answered without reaching the handler, while 78 arrived as
    // channel 0.
    EXPECT_EQ(reached, QList<quint8>{0});
    EXPECT_EQ(fetched.results.at(78).code, Code::Ok);
    EXPECT_EQ(fetched.results.at(277).code, Code::InternalError);
    EXPECT_EQ(fetched.results.at(277).message, QStringLiteral("Missing endpoint handler for White x"));
    // Setting follows the same rule: 1.5 lands in gains[0], and the 2.0 meant for 277 is not
    // written.
    const TransactionResult applied =
        applyChannelSettings({{78, 1.5}, {277, 2.0}}, [&](ZentavoEndPointId, quint8 channel, const QVariant &v) {
            gains[channel] = v.toFloat();
            return ok(QJsonValue());
        });
    EXPECT_EQ(gains[0], 1.5f);
    EXPECT_EQ(applied.results.at(277).message, QStringLiteral("Missing endpoint handler for White x"));
}

// Gamma is stored in units of 1/4096 and cut to an integer: 0.2 * 4096 = 819.2 gives 819. Numeric
// text is accepted like a number, and true counts as 1, giving 4096.
TEST(HandlerServices, GammaAndGains)
{
    const struct
    {
        QVariant value;
        ResponseCode code;
        quint16 stored;
    } gammas[] = {
        {2.2, Code::Ok, 9011},  {4.0, Code::Ok, 16384},
        {0.2, Code::Ok, 819},   {QStringLiteral("2.2"), Code::Ok, 9011},
        {true, Code::Ok, 4096}, {QStringLiteral("high"), Code::BadParameterType, 77},
    };
    for (const auto &row : gammas) {
        // A marker value. The row with "high" expects it unchanged, so a failed conversion must
        // leave the output alone.
        quint16 out = 77;
        EXPECT_EQ(fixed12FromVariant(row.value, out), row.code) << row.value.toString().toStdString();
        EXPECT_EQ(out, row.stored) << row.value.toString().toStdString();
    }
    // Reading back gives 9011 / 4096, slightly below 2.2. Formatting with two decimals is what
    // turns it into "2.2" again.
    EXPECT_EQ(fixed12ToFloat(9011), 2.199951171875f);
    EXPECT_EQ(fixed12ToFloat(16384), 4.0f);

    const struct
    {
        quint32 level;
        // Percentages come in steps of 0.05. Level 33 is 0.0504 percent and gives 0.05, while
        // level 1 is 0.0015 percent and gives 0. Level 32767 is just under one half and still
        // reads as 50.
        float percent;
    } levels[] = {{65535, 100.0f}, {32767, 50.0f}, {33, 0.05f}, {1, 0.0f}, {16383, 25.0f}};
    for (const auto &row : levels) {
        EXPECT_FLOAT_EQ(levelToPercent(row.level), row.percent) << row.level;
    }
    const struct
    {
        float percent;
        // The percentage goes to the nearest 0.05 step first, and the level is then cut to an
        // integer. 12.34 becomes 12.35 and 8093.6 becomes 8093. 99.99 reaches full scale, 0.03
        // rises to 0.05 and gives 32, and 0.02 falls to 0.
        qint64 level;
    } percents[] = {{100.0f, 65535}, {99.99f, 65535}, {50.0f, 32767}, {12.34f, 8093},
                    {0.03f, 32},     {0.02f, 0},      {25.0f, 16383}};
    for (const auto &row : percents) {
        EXPECT_EQ(percentToLevel(row.percent), row.level) << row.percent;
    }
}

} // namespace
