// The controller's remote operations over a small registry of recording handlers: dispatch and
// its outcome event, get, list and help, the value checks, set, the server registry with the
// stack lock, and the text command syntax.

#include "ControllerRegistry.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/TextCommand.h"
#include "remote_api/controller/ValueChecks.h"

#include "commands/ArchiveCommand.h"
#include "commands/CommandExecutor.h"
#include "processor_comms/RemoteIoMessageReceivedEvent.h"
#include "zentavo_objects/StackingProperties.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace RemoteApi;
using remote_test::handlers;

namespace {

// Collects the outcome events posted to the application object.
class OutcomeRecorder : public QObject
{
public:
    // The filter sits on the application object, so a QCoreApplication has to exist before a
    // recorder is made.
    OutcomeRecorder() { QCoreApplication::instance()->installEventFilter(this); }
    ~OutcomeRecorder() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The event type is compared first, because the cast below is unchecked and the filter
        // sees all events sent to the application object.
        if (event->type() == RemoteIoMessageReceivedEvent::eventType())
            outcomes.push_back(static_cast<RemoteIoMessageReceivedEvent *>(event)->success);
        // Returning false lets the event go on to its normal handling; the recorder only watches.
        return false;
    }
    // Posted events wait in the queue, so they are delivered here before the list is read. The
    // exchange leaves the list empty, and the next call reports only outcomes that came later.
    std::vector<bool> take()
    {
        QCoreApplication::sendPostedEvents();
        return std::exchange(outcomes, {});
    }
    std::vector<bool> outcomes;
};

// The power request hook is left unset on purpose of the tests that expect queuePowerRequest to
// return false without it. The outcome event is made with new because Qt's event queue takes
// ownership of a posted event.
RemoteIoController::Services services()
{
    RemoteIoController::Services made;
    made.serialNumber = [] { return QStringLiteral("SN-1"); };
    made.outcomeEvent = [](bool success) { return new RemoteIoMessageReceivedEvent(success); };
    return made;
}

// The body may hold an empty key, which stands for the value of the path itself, as in a set of
// "presets/active/number" with {"": 7}.
OperationInput input(quint8 operation, const QString &path, const QVariantMap &body = {}, quint8 source = 1)
{
    OperationInput made;
    made.operation = operation;
    made.path = splitPath(path, QLatin1Char('/'));
    made.body = body;
    made.source = source;
    return made;
}

// QJsonObject keeps its keys sorted, so the compact text can be compared literally whatever the
// order in which the controller inserted the entries.
std::string json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Reading the log also empties it, so each check covers just the handler calls made since the
// previous one. No calls give an empty string.
std::string calls()
{
    return std::exchange(handlers().calls, {}).join(QStringLiteral(" | ")).toStdString();
}

class ControllerTest : public ::testing::Test
{
protected:
    // The fixture's controller is a member and is therefore constructed before this runs, so it
    // must find the registry when an operation starts and not in its constructor.
    void SetUp() override { remote_test::installTestRegistry(); }
    void TearDown() override
    {
        initialiseRegistry();
        // The outcome events this case did not look at are delivered now, not in the next case.
        recorder.take();
    }

    // The response comes back directly, while the outcome event stays queued until recorder.take()
    // delivers it.
    Response run(quint8 operation, const QString &path, const QVariantMap &body = {}, quint8 source = 1)
    {
        return controller.handleOperation(input(operation, path, body, source));
    }

    RemoteIoController controller{{}, services()};
    OutcomeRecorder recorder;
};

// ---- Dispatch.

TEST_F(ControllerTest, DispatchNormalisesAndTellsTheApplication)
{
    EXPECT_EQ(controller.processorSerial(), QStringLiteral("SN-1"));

    // Neither number is a known operation. Each must still yield exactly one outcome event, with
    // success false, although the path itself is valid.
    for (const quint8 operation : {quint8(6), quint8(255)}) {
        const Response response = run(operation, QStringLiteral("system/enabled"));
        EXPECT_EQ(response.code, Code::BadOperation);
        EXPECT_TRUE(response.messages.isEmpty());
        EXPECT_TRUE(response.result.isEmpty());
        EXPECT_EQ(recorder.take(), std::vector<bool>{false});
    }

    // The upper-case path is expected to reach endpoint 2, and the answer carries the registry's
    // lower-case name instead of the caller's spelling.
    const Response capitals = run(Operation::Get, QStringLiteral("OUTPUT/GLOBAL-COLOUR/GAMMA"));
    EXPECT_EQ(capitals.code, Code::Ok);
    EXPECT_EQ(json(capitals.result), R"({"gamma":2.2})");
    EXPECT_EQ(recorder.take(), std::vector<bool>{true});

    // A stacked peer's request tells nobody, whatever its outcome.
    run(Operation::Get, QStringLiteral("system/enabled"), {}, ServerKind::Stacking);
    // Operation 7 fails, so together with the successful get above both outcomes are shown to stay
    // silent for a stacked peer.
    run(7, QStringLiteral("system/enabled"), {}, ServerKind::Stacking);
    EXPECT_TRUE(recorder.take().empty());

    // {2} is the plain element 2; a nested body is flattened with lower-case keys.
    const Response port = run(Operation::Get, QStringLiteral("input/ports/hdmi/{2}/contrast"));
    EXPECT_EQ(json(port.result), R"({"contrast":100})");
    // Throws away the log line of the port read, which would otherwise stand in front of the calls
    // compared below.
    calls();
    QVariantMap colour{{QStringLiteral("Brightness"), 0.25}, {QStringLiteral("Gamma"), 2.0}};
    const Response nested = run(Operation::Set, QStringLiteral("output"), {{QStringLiteral("Global-Colour"), colour}});
    EXPECT_EQ(nested.code, Code::Ok);
    // The nested map becomes global-colour/brightness and global-colour/gamma, so both values
    // reach group 5 in one setter call. The controller then reads back all of "output": group 5,
    // endpoint 5 through its own getter, and group 6.
    EXPECT_EQ(calls(), "set5 - 1=0.25 2=2 | get5 - 1 2 3 | get - 5 | get6 - 4");
    // A body of nothing but empty maps is empty once flattened.
    const QVariantMap empty{{QStringLiteral("global-colour"), QVariantMap()}};
    EXPECT_EQ(run(Operation::Set, QStringLiteral("output"), empty).code, Code::MissingParameter);
    recorder.take();

    // Servers may also reach the call through the meta-object.
    EXPECT_GE(controller.metaObject()->indexOfMethod("handleOperation(OperationInput)"), 0);
    // A caller that goes through the meta-object names the return type, so the qualified name is
    // fixed here along with the signature.
    EXPECT_STREQ(controller.metaObject()
                     ->method(controller.metaObject()->indexOfMethod("handleOperation(OperationInput)"))
                     .typeName(),
                 "RemoteApi::Response");
}

TEST_F(ControllerTest, AThrowingHandlerAnswersInternalError)
{
    // The exception leaves ownSet before it stores the value and has to be caught inside
    // handleOperation. Its what() text becomes the only message of the reply.
    handlers().processorNameSetter = [](const QVariant &) -> TransactionResult {
        throw std::out_of_range("bimap<>: invalid key");
    };
    const Response response =
        run(Operation::Set, QStringLiteral("system/processor-name"), {{QString(), QStringLiteral("x")}});
    EXPECT_EQ(response.code, Code::InternalError);
    EXPECT_EQ(response.messages, QStringList{QStringLiteral("bimap<>: invalid key")});
    EXPECT_EQ(recorder.take(), std::vector<bool>{false});

    // The controller is free again afterwards.
    EXPECT_EQ(run(Operation::Get, QStringLiteral("system/enabled")).code, Code::Ok);
}

// The hook runs while the outer set is still in progress and calls the same controller again. The
// inner call must come back with an error instead of waiting, and the outer set must still finish
// with Ok.
TEST_F(ControllerTest, ANestedOperationIsRefusedAsBusy)
{
    Response inner;
    handlers().processorNameSetter = [&](const QVariant &) {
        inner = run(Operation::Get, QStringLiteral("system/enabled"));
        // An Ok result lets ownSet carry on and store the value, so the outer operation is judged
        // by its own work and not by the refused inner one.
        return TransactionResult(Code::Ok);
    };
    EXPECT_EQ(run(Operation::Set, QStringLiteral("system/processor-name"), {{QString(), QStringLiteral("x")}}).code,
              Code::Ok);
    EXPECT_EQ(inner.code, Code::InternalError);
    EXPECT_EQ(inner.messages, QStringList{QStringLiteral("Busy")});
}

TEST_F(ControllerTest, AHandlerSeesTheRunningOperationAndQueuesPowerRequestsPastIt)
{
    std::vector<RemoteIoController::PowerAction> ran;
    // This local hides the services() function and fills in the power hook alone, so the second
    // controller differs from the fixture's in exactly the part under test.
    RemoteIoController::Services services;
    services.powerRequest = [&ran](RemoteIoController::PowerAction action, const QByteArray &) {
        ran.push_back(action);
    };
    RemoteIoController powered({}, services);
    std::string seen;
    handlers().processorNameSetter = [&](const QVariant &) {
        const RemoteIoController::RunningOperation *operation = RemoteIoController::running();
        // running() is static, so the controller's address is compared to make sure that the
        // operation seen belongs to this controller and not to the fixture's.
        if (operation && &operation->controller == &powered) {
            seen = std::to_string(operation->source) + " " + operation->clientAddress.toStdString();
            // Queuing succeeds at once, but the action must not run yet: the set that asked for it
            // still has to return its reply.
            EXPECT_TRUE(powered.queuePowerRequest(RemoteIoController::PowerAction::Shutdown, QByteArray()));
        }
        return TransactionResult(Code::Ok);
    };
    EXPECT_EQ(RemoteIoController::running(), nullptr);
    OperationInput request = input(Operation::Set, QStringLiteral("system/processor-name"),
                                   {{QString(), QStringLiteral("x")}}, ServerKind::Telnet);
    request.clientAddress = "10.0.0.9";
    EXPECT_EQ(powered.handleOperation(request).code, Code::Ok);
    // The text joins the source number and the client address of the request, so "2" is the value
    // of ServerKind::Telnet. An empty text would mean that the hook saw no running operation.
    EXPECT_EQ(seen, "2 10.0.0.9");
    EXPECT_EQ(RemoteIoController::running(), nullptr);
    EXPECT_TRUE(ran.empty()) << "the request runs only once the operation has returned";
    // The queued request needs a turn of the event loop. Before this line the list is empty, after
    // it the list holds the one Shutdown.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, std::vector<RemoteIoController::PowerAction>{RemoteIoController::PowerAction::Shutdown});
    // Without a hook nothing is queued.
    EXPECT_FALSE(controller.queuePowerRequest(RemoteIoController::PowerAction::Reboot, QByteArray()));

    // A request queued under holds waits for the last of them to go.
    ran.clear();
    // Each hold counts separately. With two taken, dropping the first leaves one, so the events
    // processed after it must not run the Reboot; dropping the second releases it.
    RemoteIoController::PowerHold first = powered.holdPowerRequests();
    RemoteIoController::PowerHold second = powered.holdPowerRequests();
    // The request is accepted although it cannot run yet, so true means queued and not done.
    EXPECT_TRUE(powered.queuePowerRequest(RemoteIoController::PowerAction::Reboot, QByteArray()));
    first.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.empty());
    second.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, std::vector<RemoteIoController::PowerAction>{RemoteIoController::PowerAction::Reboot});
}

// A command that always fails in prepare(), with a known error text. Its title and that text are
// what the two ways of reporting a refusal are compared on.
class RefusedCommand : public ArchiveCommand
{
public:
    RefusedCommand() : ArchiveCommand([] { return QStringLiteral("Set Processor Name"); }) { }
    bool prepare() override
    {
        setError(QStringLiteral("Name already in use"));
        return false;
    }

protected:
    void redoApply() override { }
    void undoApply() override { }
};

// Stands in for the message box and joins title and message into one string, so an empty list
// proves that no box would have opened.
class RecordingDisplay : public CommandRefusalDisplay
{
public:
    void showRefusal(const QString &title, const QString &message) override { shown << title + ": " + message; }
    QStringList shown;
};

TEST_F(ControllerTest, ARemoteRefusalOpensNoBoxAndIsInTheReply)
{
    QUndoStack stack;
    RecordingDisplay display;
    UndoStackCommandExecutor executor(&stack, &display);
    // The executor is installed as a global pointer to a local object. It has to be cleared again
    // at the end of the test, or later commands would use an executor that no longer exists.
    CommandExecutor::setInstance(&executor);
    // The hook runs the command inside a remote set. The refusal then has to travel two ways: as
    // the OperationFailed code through this result, and as the error text into the messages of the
    // reply.
    handlers().processorNameSetter = [](const QVariant &) {
        std::unique_ptr<ArchiveCommand> command = std::make_unique<RefusedCommand>();
        return executeCommand(command) ? TransactionResult(Code::Ok) : TransactionResult(Code::OperationFailed);
    };
    const Response response =
        run(Operation::Set, QStringLiteral("system/processor-name"), {{QString(), QStringLiteral("x")}});
    EXPECT_EQ(response.code, Code::OperationFailed);
    // Tests for the text with contains(), so further messages in the reply would not fail the
    // case.
    EXPECT_TRUE(response.messages.contains(QStringLiteral("Name already in use")));
    EXPECT_TRUE(display.shown.isEmpty());

    // Outside a remote operation the local user is told.
    std::unique_ptr<ArchiveCommand> local = std::make_unique<RefusedCommand>();
    // The same kind of command with no operation running. The refusal now goes to the display,
    // which shows that the running operation is what keeps the box closed above.
    EXPECT_FALSE(executeCommand(local));
    EXPECT_EQ(display.shown, QStringList{QStringLiteral("Set Processor Name: Name already in use")});
    CommandExecutor::setInstance(nullptr);
}

// ---- Get, list and help.

TEST_F(ControllerTest, GetReadsEachGroupOncePerKey)
{
    // The answer is wrapped in the last element of the path asked for, and the three endpoints of
    // the group come from one getter call.
    const Response colour = run(Operation::Get, QStringLiteral("output/global-colour"));
    EXPECT_EQ(json(colour.result), R"({"global-colour":{"brightness":0.5,"gamma":2.2,"limit":64}})");
    EXPECT_EQ(calls(), "get5 - 1 2 3");

    // No port is given, so the collection's keys are expanded and the group is read once per key,
    // each time with both ids.
    const Response ports = run(Operation::Get, QStringLiteral("input/ports/hdmi"));
    EXPECT_EQ(json(ports.result),
              R"({"hdmi":{"1":{"brightness":100,"contrast":100},"2":{"brightness":100,"contrast":100}}})");
    EXPECT_EQ(calls(), "get2 1 9 10 | get2 2 9 10");

    // With the key in the path only port 1 is read, and the key itself, "1", becomes the outer
    // name of the answer.
    const Response one = run(Operation::Get, QStringLiteral("input/ports/hdmi/1"));
    EXPECT_EQ(json(one.result), R"({"1":{"brightness":100,"contrast":100}})");
    EXPECT_EQ(calls(), "get2 1 9 10");

    EXPECT_EQ(run(Operation::Get, QStringLiteral("output/nothing")).code, Code::PathNotFound);
}

TEST_F(ControllerTest, GetDropsWeakEntriesOfMixedGroups)
{
    // The codes answered by endpoints 1 and 2, then the code and JSON text expected for the group
    // as a whole.
    struct Case
    {
        ResponseCode first, second;
        ResponseCode code;
        const char *result;
    };
    // NotSupported is weak: beside values that read well the entry is dropped and the code stays
    // Ok, and if nothing else is left the path counts as not found. ObjectNotFound is not weak, so
    // gamma stays in the answer as null and its code becomes the code of the reply.
    const Case cases[] = {
        {Code::Ok, Code::NotSupported, Code::Ok, R"({"global-colour":{"brightness":0.5,"limit":64}})"},
        {Code::NotSupported, Code::NotSupported, Code::PathNotFound, "{}"},
        {Code::Ok, Code::ObjectNotFound, Code::ObjectNotFound,
         R"({"global-colour":{"brightness":0.5,"gamma":null,"limit":64}})"},
    };
    for (const Case &test : cases) {
        // Endpoint 3 follows the others when both codes are equal, which makes the whole group
        // NotSupported in the second row. In the other rows it answers Ok with its value 64.
        handlers().getterCodes = {
            {1, test.first}, {2, test.second}, {3, test.second == test.first ? test.first : Code::Ok}};
        if (test.first == test.second)
            handlers().getterCodes[3] = test.first;
        const Response response = run(Operation::Get, QStringLiteral("output/global-colour"));
        EXPECT_EQ(response.code, test.code) << test.result;
        EXPECT_EQ(json(response.result), test.result);
        // The codes do not change how the group is asked: one call with all three ids in each row.
        EXPECT_EQ(calls(), "get5 - 1 2 3");
    }
}

TEST_F(ControllerTest, ListAndHelpCallNoGetter)
{
    // A list keeps the "{port}" placeholder and does not expand it into ports 1 and 2, and the
    // leaves are titles instead of values.
    const Response titles = run(Operation::List, QStringLiteral("input"));
    EXPECT_EQ(json(titles.result),
              R"({"input":{"ports":{"hdmi":{"{port}":{"brightness":"Port Brightness","contrast":"Port Contrast"}}}}})");
    EXPECT_EQ(titles.code, Code::Ok);

    const Response entries = run(Operation::Help, QStringLiteral("system"));
    const QJsonObject system = entries.result.value(QStringLiteral("system")).toObject();
    // The allowed names come from the registered enum type, not from the stored value. The
    // expected keys stand in alphabetical order because QJsonObject sorts them.
    EXPECT_EQ(json(system.value(QStringLiteral("mode")).toObject()),
              R"({"Access Specifier":"R/W","Details":"details","Name":"Mode","Summary":"Mode summary",)"
              R"x("Type":"Enum (allowed values: casko,ferro,orlen,dunlo,varro)"})x");
    EXPECT_EQ(system.value(QStringLiteral("enabled")).toObject().value(QStringLiteral("Type")).toString(),
              QStringLiteral("Boolean"));
    // The limits come from the descriptor's range {1, 128}; an endpoint without limits, such as
    // "enabled" above, shows the bare type name.
    const Response number = run(Operation::Help, QStringLiteral("presets/active/number"));
    EXPECT_EQ(number.result.value(QStringLiteral("number")).toObject().value(QStringLiteral("Type")).toString(),
              QStringLiteral("Integer (range: 1 - 128)"));
    const Response temperature = run(Operation::Help, QStringLiteral("output/status/temperature"));
    EXPECT_EQ(temperature.result.value(QStringLiteral("temperature"))
                  .toObject()
                  .value(QStringLiteral("Access Specifier"))
                  .toString(),
              QStringLiteral("R/O"));
    // The log is read once, at the end, so the empty text covers the list and all the help
    // requests above.
    EXPECT_EQ(calls(), "");
}

TEST_F(ControllerTest, AValueNotImplementedReadsAsAMissingPath)
{
    // All three endpoints of the group get the code, so no value is left to answer with. The
    // result is then a missing path with no message, not the NotImplemented code itself.
    handlers().getterCodes = {{1, Code::NotImplemented}, {2, Code::NotImplemented}, {3, Code::NotImplemented}};
    const Response response = run(Operation::Get, QStringLiteral("output/global-colour"));
    EXPECT_EQ(response.code, Code::PathNotFound);
    EXPECT_TRUE(response.result.isEmpty());
    EXPECT_TRUE(response.messages.isEmpty());
}

// ---- Value checks.

TEST(ValueChecksTest, TypesAndRanges)
{
    // These descriptors are built by hand and never enter a registry, as the checks need nothing
    // but the type, title and range. That is why this test does without the fixture.
    const EndPointDescriptor unit(1, QStringLiteral("Unit"), Type::Float, 0, {}, {}, {}, {}, NoEnum, {0.0, 1.0});
    const EndPointDescriptor preset(2, QStringLiteral("Active Preset Number"), Type::Integer, 0, {}, {}, {}, {}, NoEnum,
                                    {1, 128});
    // Type and range are expected separately, since either can fail without the other.
    struct Case
    {
        const EndPointDescriptor *descriptor;
        QVariant value;
        bool typeOk;
        bool rangeOk;
    };
    // The upper limit of a Float has a little slack: 1.000001 passes for a limit of 1.0 and 1.0001
    // does not. At the lower limit 0.0 even -0.000001 is refused. For an Integer, 2.5 fails the
    // type but lies within 1 to 128, while 3.0 passes both because it has no fraction.
    const Case cases[] = {
        {&unit, 1.000001, true, true},
        {&unit, 1.0001, true, false},
        {&unit, -0.000001, true, false},
        {&unit, QStringLiteral("0.5"), true, true},
        // A text that is not a number suits the type and never the range.
        {&unit, QStringLiteral("abc"), true, false},
        {&unit, QStringLiteral("12abc"), true, false},
        {&unit, QVariantList{1}, false, false},
        {&preset, 128, true, true},
        {&preset, 129, true, false},
        {&preset, 0, true, false},
        {&preset, QStringLiteral("abc"), true, false},
        {&preset, QStringLiteral("12abc"), true, false},
        {&preset, QStringLiteral("2.5"), false, true},
        {&preset, QStringLiteral("12"), true, true},
        {&preset, 2.5, false, true},
        {&preset, 3.0, true, true},
    };
    for (const Case &test : cases) {
        const std::string name = test.descriptor->title.toStdString() + " " + test.value.toString().toStdString();
        EXPECT_EQ(valueMatchesType(test.descriptor->type, test.value), test.typeOk) << name;
        EXPECT_EQ(checkRange(*test.descriptor, test.value), test.rangeOk) << name;
    }
    // The error text writes the range as [1:128], unlike the help text, which writes 1 - 128. Both
    // forms are compared literally by these tests.
    EXPECT_EQ(rangeErrorMessage(preset),
              QStringLiteral("Value for endpoint 'Active Preset Number' not within allowed range: [1:128]"));

    // Numbers count as Boolean only when they are 0 or 1, and texts only in certain spellings:
    // "True" is accepted here, while "TRUE" is refused in the loop below.
    for (const QVariant &accepted :
         {QVariant(true), QVariant(false), QVariant(1), QVariant(0), QVariant(1.0), QVariant(QStringLiteral("True")),
          QVariant(QStringLiteral("false")), QVariant(QStringLiteral("1")), QVariant(QStringLiteral("0"))})
        EXPECT_TRUE(valueMatchesType(Type::Boolean, accepted)) << accepted.toString().toStdString();
    for (const QVariant &refused : {QVariant(QStringLiteral("TRUE")), QVariant(QStringLiteral("yes")), QVariant(2)})
        EXPECT_FALSE(valueMatchesType(Type::Boolean, refused)) << refused.toString().toStdString();

    // The range {1, 50} is given to show that it is not applied to this type: 99 passes checkRange
    // further down. The type check takes a pattern name as text but refuses an invalid variant.
    const EndPointDescriptor pattern(3, QStringLiteral("Pattern"), Type::TestPatternType, 0, {}, {}, {}, {}, NoEnum,
                                     {1, 50});
    EXPECT_TRUE(valueMatchesType(Type::TestPatternType, QStringLiteral("grid")));
    EXPECT_FALSE(valueMatchesType(Type::TestPatternType, QVariant()));
    EXPECT_TRUE(checkRange(pattern, 99));
}

// ---- Set.

TEST_F(ControllerTest, SetChecksEveryValueBeforeAnySetter)
{
    // One set request with the reply it should get and the handler calls it should cause. An empty
    // calls text means that the request was turned down before a setter or getter ran.
    struct Case
    {
        const char *name;
        QString path;
        QVariantMap body;
        quint8 source;
        ResponseCode code;
        QStringList messages;
        const char *calls;
    };
    const QStringList none;
    // Checks come first for the whole body: with brightness 0.5 and limit 129 the good value is
    // not set either. An unknown key such as "zzz" is reported after the known ones were applied.
    // A set that succeeds is followed by a read of everything under its path, so "2/contrast" on
    // the collection writes port 2 and then reads ports 1 and 2.
    const Case cases[] = {
        {"empty body", QStringLiteral("output/global-colour"), {}, 1, Code::MissingParameter, none, ""},
        {"end of path as key",
         QStringLiteral("output/global-colour/gamma"),
         {{QStringLiteral("gamma"), 2.0}},
         1,
         Code::BadOperation,
         {QStringLiteral("Invalid input format: end of URL appears as key in body")},
         ""},
        {"key value",
         QStringLiteral("output/global-colour/gamma"),
         {{QStringLiteral("value"), 3.0}},
         1,
         Code::Ok,
         none,
         "set5 - 2=3 | get5 - 2"},
        {"web form",
         QStringLiteral("presets/active/number"),
         {{QString(), 7}},
         1,
         Code::Ok,
         none,
         "set - 6=7 | get - 6"},
        {"one of two out of range",
         QStringLiteral("output/global-colour"),
         {{QStringLiteral("brightness"), 0.5}, {QStringLiteral("limit"), 129}},
         1,
         Code::BadParameterValue,
         {QStringLiteral("Value for endpoint 'Limit' not within allowed range: [1:128]")},
         ""},
        {"wrong type",
         QStringLiteral("output/global-colour"),
         {{QStringLiteral("limit"), 2.5}},
         1,
         Code::BadParameterType,
         none,
         ""},
        {"a text that is not a number",
         QStringLiteral("output/global-colour"),
         {{QStringLiteral("limit"), QStringLiteral("12abc")}},
         1,
         Code::BadParameterValue,
         {QStringLiteral("Value for endpoint 'Limit' not within allowed range: [1:128]")},
         ""},
        {"two groups",
         QStringLiteral("output"),
         {{QStringLiteral("global-colour/gamma"), 2.5},
          {QStringLiteral("global-colour/limit"), 10},
          {QStringLiteral("network/bit-depth"), 12}},
         1,
         Code::Ok,
         none,
         "set5 - 2=2.5 3=10 | set - 5=12 | get5 - 1 2 3 | get - 5 | get6 - 4"},
        {"unknown key after the others",
         QStringLiteral("output"),
         {{QStringLiteral("global-colour/gamma"), 3.5}, {QStringLiteral("zzz"), 1}},
         1,
         Code::PathNotFound,
         {QStringLiteral("zzz is not a property of output")},
         "set5 - 2=3.5 | get5 - 1 2 3"},
        {"read-only group",
         QStringLiteral("output/status/temperature"),
         {{QString(), 1.0}},
         1,
         Code::BadOperation,
         {QStringLiteral("output/status/temperature is not writable")},
         ""},
        {"read-only in group",
         QStringLiteral("output/status"),
         {{QStringLiteral("temperature"), 1.0}},
         1,
         Code::BadOperation,
         {QStringLiteral("output/status/temperature is not writable")},
         ""},
        {"port by key",
         QStringLiteral("input/ports/hdmi"),
         {{QStringLiteral("2/contrast"), 150}},
         1,
         Code::Ok,
         none,
         "set2 2 10=150 | get2 1 9 10 | get2 2 9 10"},
        {"value behind the path",
         QStringLiteral("system/processor-name"),
         {{QString(), QStringLiteral("abc")}},
         1,
         Code::Ok,
         none,
         "set - 11=abc | get - 11"},
        // An endpoint of one value takes neither an array nor an object, whatever the object holds.
        {"an array for one value",
         QStringLiteral("presets/active/number"),
         {{QString(), QVariantList{7}}},
         1,
         Code::BadParameterType,
         none,
         ""},
        {"an object for one value",
         QStringLiteral("presets/active/number"),
         {{QString(), QVariantMap{{QStringLiteral("a"), 7}}}},
         1,
         Code::BadParameterType,
         none,
         ""},
        {"an object of two for one value",
         QStringLiteral("system/processor-name"),
         {{QString(), QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}}},
         1,
         Code::BadParameterType,
         none,
         ""},
        {"an object under a key",
         QStringLiteral("output/global-colour/gamma"),
         {{QStringLiteral("value"), QVariantMap{{QStringLiteral("value"), 2.0}}}},
         1,
         Code::BadParameterType,
         none,
         ""},
    };
    // The registry is installed once for the whole table, so values set by one row are still there
    // for the next. The rows therefore compare codes, messages and calls, but not the values
    // returned.
    for (const Case &test : cases) {
        const Response response = run(Operation::Set, test.path, test.body, test.source);
        EXPECT_EQ(response.code, test.code) << test.name;
        EXPECT_EQ(response.messages, test.messages) << test.name;
        // Taking the log here also clears it, which keeps one row's calls out of the next row's
        // comparison.
        EXPECT_EQ(calls(), test.calls) << test.name;
    }
}

TEST_F(ControllerTest, AFailedSetShowsTheChildrenItApplied)
{
    // Gamma is applied before "zzz" is found to be unknown, and it is not rolled back.
    const Response response = run(Operation::Set, QStringLiteral("output"),
                                  {{QStringLiteral("global-colour/gamma"), 3.5}, {QStringLiteral("zzz"), 1}});
    EXPECT_EQ(response.code, Code::PathNotFound);
    // The failed reply still shows the new gamma of 3.5, together with its unchanged neighbours.
    // The parts of "output" that were not written, bit-depth and status, are absent.
    EXPECT_EQ(json(response.result), R"({"global-colour":{"brightness":0.5,"gamma":3.5,"limit":64}})");

    // Only gamma is sent, but the answer holds the whole group, because the read after the set
    // covers the path and not just the changed keys.
    const Response ok = run(Operation::Set, QStringLiteral("output/global-colour"), {{QStringLiteral("gamma"), 1.5}});
    EXPECT_EQ(json(ok.result), R"({"global-colour":{"brightness":0.5,"gamma":1.5,"limit":64}})");
}

// ---- Servers and the stack lock.

class RecordingServer : public StackingServerInterface
{
public:
    // The log is held by reference and is written to even in the destructor, so it has to outlive
    // the server.
    explicit RecordingServer(QStringList &log, std::set<EndPointId> stacked = {}) : m_log(log), m_stacked(stacked) { }
    ~RecordingServer() override { m_log << QStringLiteral("destroyed"); }
    // Logs each call without looking at m_running, so a repeated start that reached the server
    // would show up as a second "start".
    void start() override
    {
        m_log << QStringLiteral("start");
        m_running = true;
    }
    void stop() override
    {
        m_log << QStringLiteral("stop");
        m_running = false;
    }
    bool isRunning() override { return m_running; }
    void publish(quint16, const PathElementList &, const QJsonObject &) override { }
    // Answers from a fixed set whatever the stacking mode is, so a difference in locking between
    // member and leader has to come from the controller.
    bool isEndPointStacked(quint16 id) override { return m_stacked.count(id) != 0; }
    // Only the number of groups is logged, which is enough to see that the leader's two groups
    // arrived.
    void setEnabledGroups(const StackGroupSet &groups) override
    {
        m_log << QStringLiteral("groups %1").arg(groups.size());
    }
    void sendChangedValues() override { m_log << QStringLiteral("send"); }

private:
    QStringList &m_log;
    std::set<EndPointId> m_stacked;
    bool m_running = false;
};

TEST_F(ControllerTest, ServersByKindAndTheStackLock)
{
    QStringList log;
    // All six kinds get a factory, so the kinds refused below are refused by the controller itself
    // and not for want of a factory.
    for (const quint8 kind : {quint8(0), quint8(1), quint8(2), quint8(3), quint8(4), quint8(5)})
        controller.setServerFactory(kind, [&log](RemoteIoController &) {
            // Endpoints 2 (gamma) and 6 (active preset number) count as stacked; brightness,
            // endpoint 1, does not and serves as the counterexample.
            return std::make_unique<RecordingServer>(log, std::set<EndPointId>{2, 6});
        });
    EXPECT_TRUE(controller.createServer(1));
    EXPECT_TRUE(controller.createServer(1));
    EXPECT_FALSE(controller.createServer(3));
    EXPECT_FALSE(controller.createServer(5));
    // Kind 2 has a factory but no server was created from it, and starting does not create one.
    EXPECT_FALSE(controller.startServer(2));
    EXPECT_TRUE(controller.startServer(1));
    EXPECT_TRUE(controller.startServer(1));
    EXPECT_TRUE(controller.stopServer(1));
    EXPECT_FALSE(controller.stopServer(0));
    // Creating and starting kind 1 twice succeeds each time, yet the log has one "start" and no
    // "destroyed": the second calls neither replaced the server nor started it again.
    EXPECT_EQ(log.join(QLatin1Char(',')), QStringLiteral("start,stop"));
    EXPECT_EQ(controller.stackingServer(), nullptr);
    // Without a stacking server nothing is locked, although the factories would mark endpoint 2 as
    // stacked.
    EXPECT_FALSE(controller.isStackLocked(2, false));
    log.clear();

    StackingProperties member;
    member.mode = StackingMode::Member;
    member.stackingId = 7;
    // Applying the member settings creates and starts the stacking server, which is the first
    // "start" in the log compared at the end.
    controller.applyStacking(member);
    EXPECT_EQ(controller.stackingId(), 7);
    EXPECT_FALSE(controller.stackingLeader());
    EXPECT_TRUE(controller.isStackLocked(2, false));
    // The second argument true lifts the lock. This matches the set further down that comes from
    // ServerKind::Stacking and is accepted while the same set from source 1 is refused.
    EXPECT_FALSE(controller.isStackLocked(2, true));
    EXPECT_FALSE(controller.isStackLocked(1, false));
    EXPECT_EQ(run(Operation::Set, QStringLiteral("output/global-colour"), {{QStringLiteral("gamma"), 2.0}}).messages,
              QStringList{QStringLiteral("Stacked endpoints are read-only")});
    // Endpoint 6 has its own setter and endpoint 2 a group's, so the lock is shown to hold for
    // both ways of writing.
    EXPECT_EQ(run(Operation::Set, QStringLiteral("presets/active/number"), {{QString(), 2}}).code, Code::BadOperation);
    EXPECT_EQ(run(Operation::Set, QStringLiteral("output/global-colour"), {{QStringLiteral("gamma"), 2.0}},
                  ServerKind::Stacking)
                  .code,
              Code::Ok);

    // Copied from the member settings, so the stacking id stays 7 and the change lies in the mode
    // and the groups.
    StackingProperties leader = member;
    leader.mode = StackingMode::Leader;
    leader.enabledGroups = {StackGroup(0), StackGroup(1)};
    controller.applyStacking(leader);
    // The new server still reports endpoint 2 as stacked, but a leader may write it.
    EXPECT_FALSE(controller.isStackLocked(2, false));
    controller.sendStackingChanges();
    // The change of mode replaces the server: the old one is stopped and destroyed before the new
    // one starts and gets its two groups. The final "send" comes from sendStackingChanges().
    EXPECT_EQ(log.join(QLatin1Char(',')), QStringLiteral("start,stop,destroyed,start,groups 2,send"));
    // The kind 255 removes all servers. It is needed here because they write to the local log when
    // destroyed, and the controller, a fixture member, lives longer than that log.
    controller.removeServer(255);
    EXPECT_EQ(controller.server(1), nullptr);
    EXPECT_EQ(controller.server(4), nullptr);
}

// ---- Text commands.

TEST(TextCommandTest, Lines)
{
    // When parsed is false, the operation, path and body of a row are not compared and merely fill
    // the fields.
    struct Case
    {
        QString line;
        bool parsed;
        int operation;
        const char *path;
        QVariantMap body;
    };
    // The verb may be in capitals, and spaces around it, "=" and "," are dropped, as is a line
    // end. Values stay text, so "50" is not turned into a number here. In
    // "system/processor-name=abc" no key is given, so the value goes under the empty key. The last
    // line adds 1 << 20 characters, 1048576, and is refused.
    const Case cases[] = {
        {QStringLiteral("GET   system/uptime"), true, 0, "system/uptime", {}},
        {QStringLiteral("set override/blackout enabled = true"),
         true,
         1,
         "override/blackout",
         {{QStringLiteral("enabled"), QStringLiteral("true")}}},
        {QStringLiteral("set output/global-colour brightness=50 , gamma=2.2"),
         true,
         1,
         "output/global-colour",
         {{QStringLiteral("brightness"), QStringLiteral("50")}, {QStringLiteral("gamma"), QStringLiteral("2.2")}}},
        {QStringLiteral("set output/global-colour brightness"), false, 1, "", {}},
        {QStringLiteral("help"), false, 255, "", {}},
        {QStringLiteral("fetch output"), false, 255, "", {}},
        {QStringLiteral("list input/ports/hdmi/{1}"), true, 4, "input/ports/hdmi/{1}", {}},
        {QStringLiteral("get system/uptime\r\n"), true, 0, "system/uptime", {}},
        {QStringLiteral("set system/processor-name=abc"),
         true,
         1,
         "system/processor-name",
         {{QString(), QStringLiteral("abc")}}},
        {QStringLiteral(" get system/uptime"), true, 0, "system/uptime", {}},
        {QStringLiteral("get ="), false, 0, "", {}},
        {QStringLiteral("get system/uptime") + QString(1 << 20, QLatin1Char('x')), false, 255, "", {}},
    };
    for (const Case &test : cases) {
        OperationInput parsed;
        // Cut to 60 characters so that a failure on the very long line does not print all of it.
        const std::string name = test.line.left(60).toStdString();
        ASSERT_EQ(parseTextCommand(test.line, parsed), test.parsed) << name;
        // Checked before the early exit below, so the source has to be None after a refused line
        // too.
        EXPECT_EQ(parsed.source, ServerKind::None) << name;
        if (!test.parsed)
            continue;
        EXPECT_EQ(parsed.operation, test.operation) << name;
        // The path is joined back into text, which has to restore the braces of "{1}" as they were
        // typed.
        EXPECT_EQ(joinPath(parsed.path, nullptr, QLatin1Char('/')).toStdString(), test.path) << name;
        EXPECT_EQ(parsed.body, test.body) << name;
    }
    OperationInput braced;
    ASSERT_TRUE(parseTextCommand(QStringLiteral("list input/ports/hdmi/{1}"), braced));
    // The braces survive as a flag on the path element, a detail that the comparison of joined
    // text in the table does not check directly.
    EXPECT_TRUE(braced.path.back().isParameter);
    // This lookup takes lower-case verbs only and answers -1 for others, although parseTextCommand
    // accepts "GET". Callers that use it directly have to lower the case first.
    EXPECT_EQ(operationFromVerb(QStringLiteral("unsubscribe")), 3);
    EXPECT_EQ(operationFromVerb(QStringLiteral("GET")), -1);
}

} // namespace
