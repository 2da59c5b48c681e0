#include "ObjectTestSupport.h"
#include "TranslationTestSupport.h"

#include "zentavo_objects/FixtureErrorUpdater.h"
#include "zentavo_objects/FixtureErrors.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "archive/TypeCodes.h"
#include "testing/Bytes.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using object_test::readObject;
using object_test::streamOf;
using Key = FixtureErrors::Key;
using ErrorType = FixtureErrorType;

// The entries as "fixture/kind=detail ..." so that one failure shows all of them.
std::string describe(const FixtureErrors &errors)
{
    std::ostringstream text;
    for (const auto &[key, detail] : errors.entries)
        text << key.fixtureId << "/" << int(key.type) << "="
             << (detail.isValid() ? detail.toString().toStdString() : std::string("-")) << " ";
    return text.str();
}

TEST(FixtureErrorsTest, KindsTextsAndSeverities)
{
    const struct
    {
        int type;
        const char *text;
        SeverityLevel severity;
    } cases[] = {
        {0, "An unknown fixture error has occurred", SeverityLevel::None},
        {1, "Nonuniform Calvio correction caused by unsupported panel", SeverityLevel::Error},
        {2, "Incorrect redundancy cabling", SeverityLevel::Error},
        {3, "", SeverityLevel::None},
        {255, "", SeverityLevel::None},
    };
    translation_test::MarkingTranslator translator;
    for (const auto &c : cases) {
        const QString expected = *c.text ? translation_test::marked("FixtureErrors", QLatin1String(c.text)) : QString();
        EXPECT_EQ(fixtureErrorTypeText(ErrorType(c.type)), expected) << c.type;
        EXPECT_EQ(fixtureErrorTypeSeverity(ErrorType(c.type)), c.severity) << c.type;
    }
}

TEST(FixtureErrorsTest, Entries)
{
    FixtureErrors errors;
    errors.set({7, ErrorType::CalvioUnsupportedPanel}, QStringLiteral("a"));
    errors.set({7, ErrorType::RedundancyCabling}, QVariant());
    errors.set({7, ErrorType::CalvioUnsupportedPanel}, QStringLiteral("b"));
    errors.set({6, ErrorType::Unspecified}, QVariant());
    errors.set({8, ErrorType::Unspecified}, QStringLiteral("c"));
    EXPECT_EQ(describe(errors), "6/0=- 7/1=b 7/2=- 8/0=c ");

    EXPECT_EQ(errors.maxSeverity(7), SeverityLevel::Error);
    EXPECT_EQ(errors.maxSeverity(6), SeverityLevel::None);
    EXPECT_TRUE(errors.hasErrors(6));
    EXPECT_FALSE(errors.hasErrors(5));
    EXPECT_EQ(errors.maxSeverity(5), SeverityLevel::None);
    EXPECT_TRUE(errors.hasErrorOfSeverity(7, SeverityLevel::Error));
    EXPECT_FALSE(errors.hasErrorOfSeverity(7, SeverityLevel::None));
    EXPECT_TRUE(errors.hasErrorOfSeverity(8, SeverityLevel::None));
    EXPECT_TRUE(errors.contains({7, ErrorType::RedundancyCabling}));
    EXPECT_FALSE(errors.contains({7, ErrorType::Unspecified}));
    ASSERT_TRUE(errors.find({7, ErrorType::CalvioUnsupportedPanel}));
    EXPECT_EQ(*errors.find({7, ErrorType::CalvioUnsupportedPanel}), QVariant(QStringLiteral("b")));
    EXPECT_EQ(errors.find({9, ErrorType::Unspecified}), nullptr);

    errors.removeFixture(7);
    EXPECT_EQ(describe(errors), "6/0=- 8/0=c ");
    errors.remove({6, ErrorType::Unspecified});
    errors.remove({6, ErrorType::Unspecified});
    EXPECT_EQ(describe(errors), "8/0=c ");
}

TEST(FixtureErrorsTest, StreamForm)
{
    FixtureErrors errors;
    errors.set({2199, ErrorType::RedundancyCabling}, QStringLiteral("loop"));
    errors.set({3, ErrorType::CalvioUnsupportedPanel}, QVariant());
    const QByteArray bytes = streamOf([](OutStream &out) {
        out.beginType(Archive::TypeCode::Map, true);
        out << quint32(2);
        out << quint32(3) << quint8(1) << QVariant();
        out << quint32(2199) << quint8(2) << QVariant(QStringLiteral("loop"));
        out.endType(Archive::TypeCode::Map);
    });
    EXPECT_BYTES(streamOf([&](OutStream &out) { errors.write(out); }), bytes);
    for (const uint16_t version : {uint16_t(300), uint16_t(403), ProjectStreamVersion}) {
        const auto read =
            readObject<FixtureErrors>(streamOf(
                                          [](OutStream &out) {
                                              out.beginType(Archive::TypeCode::Map, true);
                                              out << quint32(3);
                                              out << quint32(3) << quint8(1) << QVariant(QStringLiteral("first"));
                                              out << quint32(3) << quint8(1) << QVariant();
                                              out << quint32(2199) << quint8(2) << QVariant(QStringLiteral("loop"));
                                              out.endType(Archive::TypeCode::Map);
                                          },
                                          version),
                                      version);
        ASSERT_TRUE(read);
        EXPECT_EQ(describe(*read), describe(errors)) << version;
    }
    const auto copy = object_test::cloneOf(errors);
    ASSERT_TRUE(copy);
    EXPECT_EQ(describe(*copy), describe(errors));
}

// A project database holding only the run-time state array, with or without the errors object.
class FixtureErrorUpdaterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("fixture-errors");
        settings.streamVersion = ProjectStreamVersion;
        databaseId = Archive::createDatabase(settings,
                                             {{MISC_STATE_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("misc_state"), 32},
                                              {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        Archive::setCurrentDatabaseId(databaseId);
        addErrorsObject();
    }
    void TearDown() override { Archive::destroyDatabase(databaseId); }

    void addErrorsObject()
    {
        Archive::EditTransaction transaction;
        Archive::ObjectId id = fixtureErrorsRef.objectId;
        Archive::addObject(MISC_STATE_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<FixtureErrors>()));
        transaction.commit();
    }

    void removeErrorsObject()
    {
        Archive::EditTransaction transaction;
        Archive::removeObject(MISC_STATE_ARRAY_ID, Archive::getObject(fixtureErrorsRef));
        transaction.commit();
    }

    // The committed object as text; "none" without one.
    static std::string stored()
    {
        const Archive::ConstObjectPtr object = Archive::getObject(fixtureErrorsRef);
        const FixtureErrors *errors = object.as<FixtureErrors>();
        return errors ? describe(*errors) : "none";
    }

    // Runs the event loop until the updater has nothing scheduled (bounded).
    static void settle(const FixtureErrorUpdater &updater)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while (updater.updatePending() && elapsed.elapsed() < 5000);
    }

    // Commands that delete a fixture remove its entries directly.
    static void removeFixtureEntries(quint32 fixtureId)
    {
        Archive::runEditTransaction([&] {
            Archive::ObjectPtr object = Archive::editObject(fixtureErrorsRef);
            object.as<FixtureErrors>()->removeFixture(fixtureId);
            return true;
        });
    }

    Archive::DatabaseId databaseId = Archive::INVALID_ID;
};

// Counts the writes that change the object.
class CountingUpdater : public FixtureErrorUpdater
{
public:
    using FixtureErrorUpdater::FixtureErrorUpdater;
    bool updateArchive() override
    {
        ++updates;
        const bool changed = FixtureErrorUpdater::updateArchive();
        commits += changed ? 1 : 0;
        return changed;
    }
    int updates = 0;
    int commits = 0;
};

TEST_F(FixtureErrorUpdaterTest, CallsBeforeTheTimerAreMergedIntoOneTransaction)
{
    CountingUpdater updater(ErrorType::RedundancyCabling);
    updater.setError(5, QStringLiteral("first"));
    updater.setError(5, QStringLiteral("second"));
    updater.setError(6, QVariant());
    EXPECT_TRUE(updater.updatePending());
    EXPECT_EQ(stored(), "") << "nothing is written before the event loop runs";
    settle(updater);
    EXPECT_EQ(updater.updates, 1);
    EXPECT_EQ(updater.commits, 1);
    EXPECT_EQ(stored(), "5/2=first 6/2=- ");

    // A set and a clear of the same fixture before the timer cancel out.
    updater.setError(7, QVariant());
    updater.clearError(7);
    settle(updater);
    EXPECT_EQ(updater.commits, 1);
    EXPECT_EQ(stored(), "5/2=first 6/2=- ");

    // A recorded fixture keeps its detail.
    updater.setError(5, QStringLiteral("new"));
    settle(updater);
    EXPECT_EQ(stored(), "5/2=first 6/2=- ");

    // Clearing a fixture never recorded schedules nothing.
    updater.clearError(9);
    EXPECT_FALSE(updater.updatePending());

    updater.clearError(5);
    updater.setError(6, QStringLiteral("ignored"));
    settle(updater);
    EXPECT_EQ(stored(), "6/2=- ");
    // Cleared, then set again: written anew.
    updater.setError(5, QStringLiteral("again"));
    settle(updater);
    EXPECT_EQ(stored(), "5/2=again 6/2=- ");
}

TEST_F(FixtureErrorUpdaterTest, SetsOfFixtures)
{
    FixtureErrorUpdater updater(ErrorType::CalvioUnsupportedPanel);
    updater.setError(2, QStringLiteral("two"));
    settle(updater);

    Bitvector fixtures(FixtureErrorUpdater::FixtureSlots);
    fixtures.set(1);
    fixtures.set(2);
    fixtures.set(3);
    updater.setErrors(fixtures);
    settle(updater);
    EXPECT_EQ(stored(), "1/1=- 2/1=two 3/1=- ");

    Bitvector recordedOnly(FixtureErrorUpdater::FixtureSlots);
    recordedOnly.set(2);
    updater.setErrors(recordedOnly);
    EXPECT_FALSE(updater.updatePending());

    Bitvector clears(FixtureErrorUpdater::FixtureSlots);
    clears.set(1);
    clears.set(3);
    clears.set(4); // never recorded
    updater.clearErrors(clears);
    settle(updater);
    EXPECT_EQ(stored(), "2/1=two ");

    Bitvector unknown(FixtureErrorUpdater::FixtureSlots);
    unknown.set(4);
    updater.clearErrors(unknown);
    EXPECT_FALSE(updater.updatePending());
}

TEST_F(FixtureErrorUpdaterTest, TwoKindsOnOneFixture)
{
    FixtureErrorUpdater calvio(ErrorType::CalvioUnsupportedPanel);
    FixtureErrorUpdater redundancy(ErrorType::RedundancyCabling);
    calvio.setError(7, QVariant());
    redundancy.setError(7, QStringLiteral("loop"));
    settle(calvio);
    settle(redundancy);
    EXPECT_EQ(stored(), "7/1=- 7/2=loop ");
    const Archive::ConstObjectPtr object = Archive::getObject(fixtureErrorsRef);
    EXPECT_EQ(object.as<FixtureErrors>()->maxSeverity(7), SeverityLevel::Error);
    removeFixtureEntries(7);
    EXPECT_EQ(stored(), "");
}

TEST_F(FixtureErrorUpdaterTest, ErrorsAfterCommandsRemovedTheEntriesAreWritten)
{
    FixtureErrorUpdater updater(ErrorType::RedundancyCabling);
    updater.setError(4, QStringLiteral("before"));
    settle(updater);
    removeFixtureEntries(4);
    EXPECT_EQ(stored(), "");

    updater.setError(4, QStringLiteral("after"));
    settle(updater);
    EXPECT_EQ(stored(), "4/2=after ");

    removeFixtureEntries(4);
    Bitvector fixtures(FixtureErrorUpdater::FixtureSlots);
    fixtures.set(4);
    updater.setErrors(fixtures);
    settle(updater);
    EXPECT_EQ(stored(), "4/2=- ");
}

TEST_F(FixtureErrorUpdaterTest, NothingIsLostWhileTheObjectIsMissing)
{
    removeErrorsObject();
    CountingUpdater updater(ErrorType::CalvioUnsupportedPanel);
    updater.setError(3, QStringLiteral("kept"));
    EXPECT_FALSE(updater.updateArchive());
    EXPECT_EQ(stored(), "none");
    // The failed update is tried again by itself.
    EXPECT_TRUE(updater.updatePending());

    addErrorsObject();
    QElapsedTimer elapsed;
    elapsed.start();
    while (updater.commits == 0 && elapsed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(updater.commits, 1);
    EXPECT_EQ(stored(), "3/1=kept ");
    EXPECT_FALSE(updater.updatePending());
}

TEST_F(FixtureErrorUpdaterTest, DestroyingDropsWhatIsPending)
{
    {
        FixtureErrorUpdater updater(ErrorType::RedundancyCabling);
        updater.setError(1, QVariant());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(), "");
}

} // namespace
