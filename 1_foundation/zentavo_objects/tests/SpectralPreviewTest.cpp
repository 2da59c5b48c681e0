/*
 * Tests the calculation of spectral drives and the preview run that stores them in the archive.
 * The stream test covers the objects involved, and the next one calls computeSpectralDrives
 * directly, without a database. The fixture then files a panel, a directory that leads to it and
 * an output object, and its tests call runSpectralPreview on them. The expected drives of a run
 * come from computeSpectralDrives with the same panel and settings, so these tests check the path
 * to the stored output rather than the arithmetic. The output has to be fetched again after a run,
 * because a commit puts another object in its place.
 */
#include "zentavo_objects/SpectralPreview.h"
#include "ObjectTestSupport.h"
#include "ProjectTestDatabase.h"
#include "zentavo_objects/SpectralPreviewOutput.h"
#include "zentavo_objects/SpectralPreviewPanelInfo.h"
#include "zentavo_objects/SpectralPreviewUiParams.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "testing/Bytes.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace object_test;

namespace {

// The level given to all three channels for full white; a preview at the default 6500 K has to
// arrive at the drives of this triple.
constexpr double FullWhiteLevel = 255.0 / 128.0; // 1.9921875
const std::array<double, 3> FullWhite = {FullWhiteLevel, FullWhiteLevel, FullWhiteLevel};

// A directory the test can file entries in, as the block reads and the project set-up do.
class FilingDirectory : public SpectralPreviewDirectory
{
public:
    // Fills both directions of the directory, so that a number and its object id can be found from
    // each other. Filing a number twice would redirect it to the new id but leave the old id in
    // the reverse map.
    void file(double number, Archive::ObjectId id)
    {
        m_byNumber[number] = id;
        m_byId[id] = number;
    }
};

// Gives all channels the same value, so that a test can tell by one number which gains ended up
// where.
Veridel::Gains gains(double value)
{
    Veridel::Gains g;
    g.values.fill(value);
    return g;
}

// Changes the preference alone; the other settings keep their defaults.
VeridelParameters withPreference(double preference)
{
    VeridelParameters settings;
    settings.spectralPreference = preference;
    return settings;
}

} // namespace

TEST(SpectralPreviewObjectsTest, StreamsAndCopies)
{
    // Pins the byte order as well as the defaults: 6500 is 0x1964, written with the high byte
    // first.
    EXPECT_BYTES(streamOf([](OutStream &out) { SpectralPreviewUiParams().write(out); }),
                 QByteArray::fromHex("00001964" // int32 6500
                                     "00000000")); // uint32 hash 0
    SpectralPreviewUiParams ui;
    // A negative temperature must survive streaming even though a run refuses it, and the hash has
    // its top bit set, so it would change if it passed through a signed or narrower field.
    ui.temperature = -1;
    ui.selectedBatchHash = 0xDEADBEEF;
    EXPECT_EQ(roundTrip(ui)->temperature, -1);
    EXPECT_EQ(cloneOf(ui)->selectedBatchHash, 0xDEADBEEFu);

    SpectralPreviewOutput output;
    output.global = gains(0.25);
    output.groups = {{9, gains(0.5)}, {2, gains(0.75)}};
    for (const std::unique_ptr<SpectralPreviewOutput> &copy : {roundTrip(output), cloneOf(output)}) {
        EXPECT_EQ(copy->global, output.global);
        EXPECT_EQ(copy->groups, output.groups);
    }
    // Reading replaces the entries held before.
    SpectralPreviewOutput stale;
    // Group 4 does not occur in the stream, so a read that merged instead of replacing would leave
    // it behind.
    stale.groups[4] = gains(1.0);
    BytesInStream in(streamOf([&](OutStream &out) { output.write(out); }), 502);
    stale.read(in.stream());
    EXPECT_EQ(stale.groups, output.groups);

    SpectralPreviewPanelInfo info;
    info.name = QStringLiteral("Simulated");
    info.batchHash = 77;
    info.params = Veridel::defaultRgbfPanelParams();
    const std::unique_ptr<SpectralPreviewPanelInfo> read = roundTrip(info);
    EXPECT_EQ(read->name, info.name);
    EXPECT_EQ(read->batchHash, 77u);
    EXPECT_EQ(read->params, info.params);
    const std::unique_ptr<SpectralPreviewPanelInfo> copy = cloneOf(info);
    // Changes a single sample of the clone. If the two shared their samples, the clone would still
    // equal info, and info would no longer equal the defaults.
    copy->params.spectra[0][3] += 1.0;
    EXPECT_NE(copy->params, info.params) << "the clone owns its samples";
    EXPECT_EQ(info.params, Veridel::defaultRgbfPanelParams());
}

TEST(SpectralPreviewTest, DrivesFollowTheFixedPointFormats)
{
    const Veridel::RgbfPanelParams panel = Veridel::defaultRgbfPanelParams();
    // The reference for the comparisons below. They are exact, without a tolerance, because
    // different inputs are expected to end in the same fixed-point value.
    const Veridel::Gains standard = computeSpectralDrives(FullWhite, panel, VeridelParameters());
    for (double drive : standard.values)
        EXPECT_TRUE(drive >= 0.0 && drive < 1.0) << drive;

    // A preference of 100 % enters as 1 - 2^-16, an RGBF coefficient of 1.0 as 1 - 2^-27.
    EXPECT_EQ(standard, computeSpectralDrives(FullWhite, panel, withPreference(100.0 * (1.0 - std::ldexp(1.0, -16)))));
    Veridel::RgbfPanelParams justBelowOne = panel;
    // The comparison below says something about the upper limit only if the coefficient really
    // starts at 1.0, so the test stops here if the default panel changes.
    ASSERT_EQ(panel.rgbfCoefficients[3], 1.0);
    justBelowOne.rgbfCoefficients[3] = 1.0 - std::ldexp(1.0, -27);
    EXPECT_EQ(standard, computeSpectralDrives(FullWhite, justBelowOne, VeridelParameters()));

    // A balance of 100 % or more leaves a factor of 0.0001, not 0; disabled balances do nothing.
    VeridelParameters balanced;
    balanced.spectralBalanceEnabled = true;
    balanced.redBalance = 100.0;
    VeridelParameters beyond = balanced;
    beyond.redBalance = 250.0;
    VeridelParameters factor = balanced;
    // 99.99 % leaves 1 - 0.9999 = 0.0001, the floor itself. 100 % would leave 0 and 250 % would
    // leave -1.5, and both are raised to that floor, so all three settings must give the same
    // drives.
    factor.redBalance = 99.99;
    EXPECT_EQ(computeSpectralDrives(FullWhite, panel, balanced), computeSpectralDrives(FullWhite, panel, beyond));
    EXPECT_EQ(computeSpectralDrives(FullWhite, panel, balanced), computeSpectralDrives(FullWhite, panel, factor));
    // Without this check the two equalities above would also hold if the balance had no effect at
    // all.
    EXPECT_NE(computeSpectralDrives(FullWhite, panel, balanced), standard);
    // Keeps the red balance of 250 % and clears only the flag, so a result equal to the standard
    // shows that the flag decides.
    VeridelParameters ignored = beyond;
    ignored.spectralBalanceEnabled = false;
    EXPECT_EQ(computeSpectralDrives(FullWhite, panel, ignored), standard);
    VeridelParameters enabled;
    enabled.enabled = true;
    EXPECT_EQ(computeSpectralDrives(FullWhite, panel, enabled), standard) << "the enabled flag is not consulted";
}

// Gives each test a database with one panel, filed under number 0, and an output with known
// drives. A test recognises an untouched output by those drives: 0.125 for the global gains and
// 0.375 for group 3.
class SpectralPreviewDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto simulated = std::make_unique<SpectralPreviewPanelInfo>();
        simulated->name = QStringLiteral("Simulated");
        simulated->params = Veridel::defaultRgbfPanelParams();
        db.add(SPECTRAL_PREVIEW_PARAMS_ARRAY_ID, std::move(simulated), 0);
        auto directory = std::make_unique<FilingDirectory>();
        // Leads batch hash 0, the default of the UI parameters, to the panel added above as object
        // 0. Without this entry the default run would find no panel.
        directory->file(0.0, 0);
        db.add(MISC_ARRAY_ID, std::move(directory), spectralPreviewDirectoryRef.objectId);
        auto output = std::make_unique<SpectralPreviewOutput>();
        output->global = gains(0.125);
        // Group 3 is missing from the settings on purpose, so a run that cleared the groups before
        // writing would be noticed.
        output->groups[3] = gains(0.375);
        db.add(MISC_STATE_ARRAY_ID, std::move(output), spectralPreviewOutputRef.objectId);
    }

    // Fetches the output anew on each call. Do not keep the reference across a run, which may
    // replace the object, and do not call this once the output has been removed, since the result
    // is dereferenced unchecked.
    const SpectralPreviewOutput &output() const
    {
        return *Archive::getObject(spectralPreviewOutputRef).as<SpectralPreviewOutput>();
    }

    // The global key feeds the global gains of the output, and key 7 feeds the group of that
    // number. Their preferences differ, so mixing up the two would change the drives.
    const std::map<quint32, VeridelParameters> settings = {{7, withPreference(40.0)},
                                                           {GlobalSpectralSettingsKey, VeridelParameters()}};
    ProjectTestDatabase db;
};

// The default white (6500 K, the reference itself) is full white, and hash 0 is the simulated panel.
TEST_F(SpectralPreviewDatabaseTest, DefaultParametersPreviewTheSimulatedPanelAtFullWhite)
{
    runSpectralPreview(settings, SpectralPreviewUiParams());
    const Veridel::RgbfPanelParams panel = Veridel::defaultRgbfPanelParams();
    EXPECT_EQ(output().global, computeSpectralDrives(FullWhite, panel, VeridelParameters()));
    EXPECT_EQ(output().groups.at(7), computeSpectralDrives(FullWhite, panel, withPreference(40.0)));
    EXPECT_EQ(output().groups.at(3), gains(0.375)) << "groups the run does not name keep their drives";
    // Group 3 from the set-up and group 7 from the run; the global settings must not appear as a
    // third group.
    EXPECT_EQ(output().groups.size(), 2u);
}

TEST_F(SpectralPreviewDatabaseTest, EntriesThatFindNoPanelLeaveTheOutputAsItWas)
{
    const Archive::ConstObjectPtr before = Archive::getObject(spectralPreviewOutputRef);
    SpectralPreviewUiParams unknown;
    // No panel is filed under this hash, so the lookup fails for the global entry and for group 7
    // alike.
    unknown.selectedBatchHash = 0x1234;
    runSpectralPreview(settings, unknown);
    const Archive::ConstObjectPtr after = Archive::getObject(spectralPreviewOutputRef);
    EXPECT_NE(after.get(), before.get()) << "the transaction still commits";
    EXPECT_EQ(output().global, gains(0.125));
    // Group 7 must not appear, not even with empty gains.
    EXPECT_EQ(output().groups, (std::map<quint32, Veridel::Gains>{{3, gains(0.375)}}));
    EXPECT_FALSE(Archive::inTransaction());
}

// A temperature of 0 K gives a black spectrum without a chromaticity, which the display colour
// places at full white (as it does a white of 1 K, whose samples underflow): only finite drives
// are stored.
TEST_F(SpectralPreviewDatabaseTest, EveryWhiteGivesFiniteDrives)
{
    const Veridel::Gains fullWhite =
        computeSpectralDrives(FullWhite, Veridel::defaultRgbfPanelParams(), VeridelParameters());
    // The flag says whether the drives must equal those of full white. The two false rows show
    // that the temperature reaches the calculation, and 6500 K after 2700 K shows that nothing of
    // the previous run lingers.
    const struct
    {
        qint32 temperature;
        bool fullWhite;
    } cases[] = {{0, true}, {1, true}, {2700, false}, {6500, true}, {11000, false}};
    for (const auto &c : cases) {
        SpectralPreviewUiParams ui;
        ui.temperature = c.temperature;
        runSpectralPreview(settings, ui);
        for (double drive : output().global.values)
            EXPECT_TRUE(std::isfinite(drive) && drive >= 0.0 && drive < 1.0) << c.temperature << ": " << drive;
        // Compares the outcome with the flag, so a row marked false fails if its drives do equal
        // full white.
        EXPECT_EQ(output().global == fullWhite, c.fullWhite) << c.temperature;
    }
}

// A temperature below 0 K is refused (as an unsigned number it was a white of about 4 billion K).
TEST_F(SpectralPreviewDatabaseTest, ANegativeTemperatureIsRefused)
{
    // Takes both ends of the negative range: the value next to the permitted 0 and the smallest
    // one.
    for (const qint32 temperature : {-1, std::numeric_limits<qint32>::min()}) {
        const Archive::ConstObjectPtr before = Archive::getObject(spectralPreviewOutputRef);
        SpectralPreviewUiParams ui;
        ui.temperature = temperature;
        testing_support::LogCapture log;
        runSpectralPreview(settings, ui);
        // The same object, not just equal contents: the run is refused without a commit, unlike a
        // run that finds no panel.
        EXPECT_EQ(Archive::getObject(spectralPreviewOutputRef).get(), before.get()) << temperature;
        EXPECT_NE(
            log.text().find("Spectral preview skipped: a white of " + std::to_string(temperature) + " K is below 0 K"),
            std::string::npos)
            << log.text();
        EXPECT_FALSE(Archive::inTransaction());
    }
}

TEST_F(SpectralPreviewDatabaseTest, MissingOutputOrDatabaseSkipsTheRun)
{
    {
        // The inner scope ends this transaction before the run starts its own, and the later
        // inTransaction check then speaks for the run alone.
        Archive::EditTransaction transaction;
        Archive::removeObject(MISC_STATE_ARRAY_ID, Archive::getObject(spectralPreviewOutputRef));
        transaction.commit();
    }
    runSpectralPreview(settings, SpectralPreviewUiParams());
    // The run must not create an output where there is none.
    EXPECT_FALSE(Archive::getObject(spectralPreviewOutputRef));
    EXPECT_FALSE(Archive::inTransaction());

    // With no current database the archive failure is caught.
    Archive::setCurrentDatabaseId(Archive::INVALID_ID);
    EXPECT_NO_THROW(runSpectralPreview(settings, SpectralPreviewUiParams()));
    // Makes the fixture's database current again before the fixture is torn down.
    Archive::setCurrentDatabaseId(db.id());
}
