// The process-wide position mappers: units, conversions both ways, the text of a position and
// which changes signal. Each test puts the mappers back to millimetres at a pitch of 1.

#include "vortan_widgets/PositionUnitMapper.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks how PositionUnitMapper converts between stored and shown values, writes a position as
// text and announces changes. The tests work on the two shared objects returned by horizontal()
// and vertical(), whose unit and pixel pitch outlive a test. TearDown therefore resets both, or a
// unit left at inches would change the results of the next test. The text and signal tests rely on
// that starting state, while the conversion test sets unit and pitch for each row.
class PositionUnitMapperTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (PositionUnitMapper *mapper : {&PositionUnitMapper::horizontal(), &PositionUnitMapper::vertical()}) {
            mapper->setUnit(PositionUnitMapper::Millimetres);
            mapper->setPixelPitch(1.0);
        }
    }
};

TEST_F(PositionUnitMapperTest, ConvertsEachUnitBothWays)
{
    struct Row
    {
        // A plain int, so that a row can pass a number outside the known units.
        int unit;
        double pitch;
        double stored;
        double shown;
        const char *suffix;
    };
    PositionUnitMapper &mapper = PositionUnitMapper::horizontal();
    // Inches divide by 25.4 (50.8 becomes 2) and pixels by the pitch (10 / 2.5 is 4). The pitch of
    // 2 in the other rows must have no effect. The unknown unit 7 leaves the value as it is and
    // has a null suffix.
    for (const Row &row : {Row{0, 2.0, 12.5, 12.5, "mm"}, Row{1, 2.0, 50.8, 2.0, "in"}, Row{2, 2.5, 10.0, 4.0, "px"},
                           Row{7, 2.0, 3.0, 3.0, nullptr}}) {
        mapper.setUnit(row.unit);
        mapper.setPixelPitch(row.pitch);
        EXPECT_DOUBLE_EQ(mapper.toDisplay(row.stored), row.shown) << row.unit;
        EXPECT_DOUBLE_EQ(mapper.fromDisplay(row.shown), row.stored) << row.unit;
        if (row.suffix)
            EXPECT_EQ(mapper.unitSuffix(), QLatin1String(row.suffix));
        else
            EXPECT_TRUE(mapper.unitSuffix().isNull());
    }
}

TEST_F(PositionUnitMapperTest, FormatsAPositionThroughBothMappers)
{
    EXPECT_EQ(PositionUnitMapper::formatPosition(QPointF(12.5, 3)), QStringLiteral("12.50mm,3.00mm"));
    PositionUnitMapper::vertical().setUnit(PositionUnitMapper::Pixels);
    PositionUnitMapper::vertical().setPixelPitch(4.0);
    // The x goes through the horizontal mapper, still in millimetres, and the y through the
    // vertical one: 10 / 4 is 2.50.
    EXPECT_EQ(PositionUnitMapper::formatPosition(QPointF(-25.4, 10)), QStringLiteral("-25.40mm,2.50px"));
    PositionUnitMapper::horizontal().setUnit(PositionUnitMapper::Inches);
    PositionUnitMapper::vertical().setUnit(PositionUnitMapper::Inches);
    EXPECT_EQ(PositionUnitMapper::formatPosition(QPointF(25.4, 50.8)), QStringLiteral("1.00in,2.00in"));
}

TEST_F(PositionUnitMapperTest, SignalsOnlyChangesOfTheShownValues)
{
    PositionUnitMapper &mapper = PositionUnitMapper::horizontal();
    QSignalSpy changed(&mapper, &PositionUnitMapper::unitChanged);
    mapper.setUnit(PositionUnitMapper::Millimetres);
    // Outside pixels the pitch does not affect the shown values, so it is stored without a signal.
    // Setting 3.0 again below, now in pixels, stays silent because that value is already held.
    mapper.setPixelPitch(3.0);
    EXPECT_EQ(changed.count(), 0) << "same unit; a pitch outside pixels";
    mapper.setUnit(PositionUnitMapper::Pixels);
    EXPECT_EQ(changed.count(), 1);
    mapper.setPixelPitch(3.0);
    EXPECT_EQ(changed.count(), 1);
    // NaN compares unequal even to itself, so both calls count as changes and raise the count from
    // 1 to 3.
    mapper.setPixelPitch(std::numeric_limits<double>::quiet_NaN());
    mapper.setPixelPitch(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(changed.count(), 3) << "a NaN is never the stored pitch";
}

} // namespace
