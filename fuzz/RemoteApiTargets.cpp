// Targets of the readers of remote-control requests: the path a client sends, split, normalised
// or not, and resolved in the installed endpoint path tree over a project whose panel and panel
// type names hold the characters their path elements encode.

#include "FuzzTarget.h"

#include "ControllerRegistry.h"
#include "RecordingAddressSpace.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/EndPointRegistry.h"
#include "remote_api/controller/TextCommand.h"
#include "remote_api/endpoints/EndPointHandlers.h"
#include "servers/LocalConsoleServer.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "vortan_core/JsonNesting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUuid>

namespace fuzz {
namespace {

// ---- remote-path: any text as a request path, resolved with and without binding, before and
// after normalisation.

void addObject(Archive::ArrayId array, Archive::ObjectId id, std::unique_ptr<Archive::ObjectBase> object)
{
    Archive::EditTransaction transaction;
    Archive::addObject(array, id, Archive::ObjectPtr(std::move(object)));
    transaction.commit();
}

void setUpProject()
{
    static const bool done = [] {
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("remote-path");
        settings.streamVersion = ProjectStreamVersion;
        const Archive::DatabaseId id =
            Archive::createDatabase(settings,
                                    {{FIXTURE_TEMPLATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template"), 128},
                                     {GROUP_ARRAY_ID, 0x80000000u, QStringLiteral("group"), 128},
                                     {PANEL_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("panels"), 2048},
                                     {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        Archive::setCurrentDatabaseId(id);
        Archive::setDatabaseUuid(QUuid::createUuid(), id);
        Archive::ObjectId panelId = 1;
        for (const char *serial : {"AB/12%x", "abc", "ABC"}) {
            auto panel = std::make_unique<Panel>();
            panel->pendingValues[Panel::SerialNumberPid] = QByteArray(serial);
            addObject(PANEL_ARRAY_ID, panelId++, std::move(panel));
        }
        auto panelType = std::make_unique<FixtureTemplate>();
        panelType->name = QStringLiteral("Tile/500");
        addObject(FIXTURE_TEMPLATE_ARRAY_ID, 0, std::move(panelType));
        RemoteApi::initialiseRegistry();
        return true;
    }();
    (void)done;
}

void checkMatch(const RemoteApi::PathMatch &match, const RemoteApi::PathElementList &elements, bool bind)
{
    if (match.isEmpty())
        return;
    if (match.nodes.size() > 557 || match.index != 0)
        fail("a match beyond the tree");
    if (match.current()->depth() != elements.size())
        fail("a match that is not one child per element");
    if (!bind && (!match.binding.keys.isEmpty() || match.binding.group != 255 || match.binding.collection))
        fail("a match without binding that binds");
    // The registry's paths hold at most one parameter.
    if (match.binding.keys.size() > 1)
        fail("more than one key bound");
    for (const QVariant &key : match.binding.keys) {
        if (!match.binding.collection)
            fail("a key without a collection");
        const QString text = match.binding.collection->keyToText(key);
        if (!text.isEmpty() && !match.binding.collection->textToKey(text).isValid())
            fail("a key's text does not read back");
    }
}

void runRemotePath(const uint8_t *data, size_t size)
{
    setUpProject();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    RemoteApi::PathElementList elements = RemoteApi::splitPath(text, QLatin1Char('/'));
    for (int round = 0; round < 2; ++round) {
        for (const bool bind : {true, false}) {
            RemoteApi::PathMatch match = RemoteApi::resolvePath(RemoteApi::registry(), elements, bind, nullptr);
            checkMatch(match, elements, bind);
            while (match.next()) { }
            if (!match.isEmpty())
                RemoteApi::joinPath(match.current()->path(), &match.binding.keys, QLatin1Char('/'));
        }
        RemoteApi::normalisePath(elements);
    }
    // The element text of a name reads back as the name in lower case.
    const std::optional<QString> name = RemoteApi::decodeKeyName(RemoteApi::encodeKeyName(text));
    if (!name || *name != text.toLower())
        fail("a name does not read back from its element text");
}

std::vector<NamedInput> remotePathSeeds()
{
    return {
        {QStringLiteral("group-leaf"), QByteArray("groups/items/3/brightness")},
        {QStringLiteral("whole-tree"), QByteArray("")},
        {QStringLiteral("slashes"), QByteArray("//")},
        {QStringLiteral("device"), QByteArray("devices/items/abc/firmware")},
        {QStringLiteral("panel-type"), QByteArray("output/spectrel/tile%2f500/mode")},
        {QStringLiteral("upper-case"), QByteArray("Groups/ITEMS/{3}/Brightness")},
        {QStringLiteral("parameters"), QByteArray("{x}/{y}/{z}")},
        {QStringLiteral("preset"), QByteArray("presets/items/abc/name")},
        {QStringLiteral("port"), QByteArray("input/ports/hdmi/1/controls/hdr/pq/gain")},
        {QStringLiteral("blanks"), QByteArray(" groups / items /  ")},
    };
}

std::vector<NamedInput> remotePathRegressions()
{
    // A serial holding "/" and "%", names equal but for case, and a stray "%".
    return {
        {QStringLiteral("serial-with-slash"), QByteArray("devices/items/ab%2f12%25x/firmware")},
        {QStringLiteral("serial-case-clash"), QByteArray("devices/items/ABC/type")},
        {QStringLiteral("stray-percent"), QByteArray("devices/items/ab%2/type")},
    };
}

// ---- remote-text-command: any bytes as a telnet or console line.

void runRemoteTextCommand(const uint8_t *data, size_t size)
{
    OperationInput input;
    const bool parsed =
        RemoteApi::parseTextCommand(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)), input);
    if (input.source != RemoteApi::ServerKind::None || !(input.subscriber == RemoteApi::Subscriber()))
        fail("the parser changed the source or the subscriber");
    if (parsed && input.operation > RemoteApi::Operation::Help)
        fail("a parsed line without an operation");
}

std::vector<NamedInput> remoteTextCommandSeeds()
{
    return {
        {QStringLiteral("get"), QByteArray("GET   system/uptime")},
        {QStringLiteral("set-pairs"), QByteArray("set output/global-colour brightness=50 , gamma=2.2")},
        {QStringLiteral("set-behind-path"), QByteArray("set system/processor-name=abc")},
        {QStringLiteral("parameter"), QByteArray("list input/ports/hdmi/{1}")},
        {QStringLiteral("crlf"), QByteArray("get system/uptime\r\n")},
        {QStringLiteral("no-value"), QByteArray("set output/global-colour brightness")},
    };
}

std::vector<NamedInput> remoteTextCommandRegressions()
{
    return {
        {QStringLiteral("long-line"), QByteArray("get system/uptime ") + QByteArray(1 << 20, 'x')},
        {QStringLiteral("equals-only"), QByteArray("set = , =")},
    };
}

// ---- remote-operation: a request over a registry of recording handlers. The first byte is the
// operation, the second the source, then the path up to the first line feed and a JSON body.

// Qt 5.15's JSON reader leaks the first value of a key that an object repeats when that value is an
// object; the target leaves bodies with a repeated key (in any object, in any spelling) to it.
bool repeatsAKey(const QByteArray &json)
{
    // A hand-written scan of the string tokens (a regular expression's matcher keeps a per-thread
    // stack that is never freed and reads as a leak): a string followed by a colon is a key, read
    // by the JSON reader itself so that every spelling of it compares as one.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    QSet<QString> keys;
    for (int i = 0; i < json.size(); ++i) {
        if (json[i] != '"')
            continue;
        const int start = i;
        for (++i; i < json.size() && json[i] != '"'; ++i)
            if (json[i] == '\\')
                ++i;
        if (i >= json.size())
            break;
        const QByteArray token = json.mid(start, i - start + 1);
        int next = i + 1;
        while (next < json.size() && isSpace(json[next]))
            ++next;
        if (next >= json.size() || json[next] != ':')
            continue;
        const QString key = QJsonDocument::fromJson(QByteArray("[") + token + "]")
                                .array()
                                .at(0)
                                .toString(QString::fromUtf8(token.constData(), token.size()));
        if (keys.contains(key))
            return true;
        keys.insert(key);
    }
    return false;
}

// The operation input of the bytes (see above); false for bytes the target leaves alone.
bool operationOf(const uint8_t *data, size_t size, OperationInput &input)
{
    if (size < 2)
        return false;
    const QByteArray rest = bytesOf(data + 2, size - 2);
    const int lineEnd = rest.indexOf('\n');
    input.operation = data[0] % 8 == 7 ? data[0] : data[0] % 8;
    input.source = data[1];
    input.path = RemoteApi::splitPath(QString::fromUtf8(lineEnd < 0 ? rest : rest.left(lineEnd)), QLatin1Char('/'));
    if (lineEnd >= 0) {
        const QByteArray body = rest.mid(lineEnd + 1);
        // The web server refuses a body nested past the bound before it is converted.
        if (repeatsAKey(body) || jsonNestsDeeperThan(body))
            return false;
        input.body = QJsonDocument::fromJson(body).object().toVariantMap();
    }
    return true;
}

void checkResponse(const RemoteApi::Response &response)
{
    if (response.code > RemoteApi::Code::OperationFailed && response.code != RemoteApi::Code::Unset)
        fail("an unknown response code");
    response.toJson();
    response.toText(true);
}

void runRemoteOperation(const uint8_t *data, size_t size)
{
    static RemoteIoController controller({}, {});
    remote_test::installTestRegistry();
    OperationInput input;
    if (operationOf(data, size, input))
        checkResponse(controller.handleOperation(input));
}

// An operation input: the operation and source bytes, then the path and body text.
NamedInput operationInput(const char *name, char operation, char source, const QByteArray &text)
{
    QByteArray bytes;
    bytes.append(operation).append(source).append(text);
    return {QString::fromLatin1(name), bytes};
}

std::vector<NamedInput> remoteOperationSeeds()
{
    return {
        operationInput("get-group", 0, 1, "output/global-colour"),
        operationInput("get-ports", 0, 1, "input/ports/hdmi"),
        operationInput("list", 4, 1, ""),
        operationInput("help", 5, 2, "system"),
        operationInput("set-group", 1, 1, "output/global-colour\n{\"gamma\": 2.5, \"limit\": 10}"),
        operationInput("set-nested", 1, 1,
                       "output\n{\"Global-Colour\": {\"Gamma\": 2}, \"network\": {\"bit-depth\": 12}}"),
        operationInput("set-port", 1, 4, "input/ports/hdmi\n{\"2/contrast\": 150}"),
        operationInput("set-endpoint", 1, 1, "system/processor-name\n{\"\": \"abc\"}"),
    };
}

std::vector<NamedInput> remoteOperationRegressions()
{
    // A repeated key behind a NUL byte inside an earlier key.
    static const char keyAfterNul[] = "x\n{\"n\": {\"\0a\": 1}, \"\\u006e\": 2}";
    return {
        operationInput("text-as-integer", 1, 1, "output/global-colour\n{\"limit\": \"12abc\"}"),
        operationInput("unknown-operation", 7, 1, "system"),
        operationInput("repeated-object-key", 0, 1, "x\n{\"n\": {\"a\": 1}, \"\\u006e\": 2}"),
        operationInput("repeated-key-after-nul", 0, 1, QByteArray::fromRawData(keyAfterNul, sizeof keyAfterNul - 1)),
    };
}

// ---- remote-address-space: a request in the same form over the program's whole address space
// with recording handlers.

void runRemoteAddressSpace(const uint8_t *data, size_t size)
{
    static RemoteIoController controller({}, {});
    remote_test::installRecordingAddressSpace();
    OperationInput input;
    if (!operationOf(data, size, input))
        return;
    checkResponse(controller.handleOperation(input));
}

std::vector<NamedInput> remoteAddressSpaceSeeds()
{
    return {
        operationInput("get-root", 0, 1, ""),
        operationInput("get-group", 0, 1, "groups/items/1"),
        operationInput("help-all", 5, 2, ""),
        operationInput("list-ports", 4, 1, "input/ports"),
        operationInput("set-group", 1, 1, "output/global-colour\n{\"gamma\": 2.5, \"brightness\": 100}"),
        operationInput("set-read-only", 1, 1, "system/processor-name\n{\"\": \"abc\"}"),
        operationInput("set-nested", 1, 4,
                       "output\n{\"network\": {\"bit-depth\": 10, \"genlock\": {\"source\": \"sdi\"}}}"),
        operationInput("set-test-pattern", 1, 1, "override/test-pattern/type\n{\"\": 12}"),
        operationInput("set-lut", 1, 1, "processing/3d-lut/data\n{\"\": \"TITLE x\"}"),
        operationInput("set-curve", 1, 1, "processing\n{\"curves/red/points\": [{\"x\": 0, \"y\": 0}]}"),
    };
}

std::vector<NamedInput> remoteAddressSpaceRegressions()
{
    return {
        operationInput("oversized-marker-data", 1, 1,
                       QByteArray("output/network/hidden-markers\n{\"custom/data\": \"") + QByteArray(70000, 'x') +
                           "\"}"),
        operationInput("write-only-get", 0, 1, "system/actions"),
    };
}

// ---- console-line: lines typed on the on-screen console, one per line feed, run on one
// connection of a console server over a registry of recording handlers. Every line is answered
// with exactly one text; the connection's subscriptions go when it closes.

void runConsoleLine(const uint8_t *data, size_t size)
{
    static RemoteIoController controller({RemoteApi::ServerKind::LocalConsole}, {});
    static LocalConsoleServer server(controller);
    remote_test::installTestRegistry();
    server.start();
    int writes = 0;
    const quint16 id = server.registerConnection([&writes](const QString &) { ++writes; });
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        writes = 0;
        server.handleLine(id, line);
        if (writes != 1)
            fail("a console line not answered with one text");
    }
    server.unregisterConnection(id);
    writes = 0;
    server.handleLine(id, QStringLiteral("get system/enabled"));
    if (writes != 0)
        fail("a closed connection answered");
}

std::vector<NamedInput> consoleLineSeeds()
{
    return {
        {QStringLiteral("get-set"), QByteArray("get output/global-colour/gamma\nset output/global-colour/gamma=2.5")},
        {QStringLiteral("group-set"), QByteArray("set output/global-colour gamma=3, brightness=0.5\nlist output")},
        {QStringLiteral("subscribe"), QByteArray("subscribe output/global-colour\nunsubscribe output")},
        {QStringLiteral("rejected"), QByteArray("\nget\nfetch system\nset output/status/temperature=3")},
        {QStringLiteral("help-port"), QByteArray("help input/ports/hdmi/{1}/contrast")},
    };
}

} // namespace

std::vector<Target> remoteApiTargets()
{
    return {
        {"remote-path", runRemotePath, remotePathSeeds, remotePathRegressions},
        {"remote-text-command", runRemoteTextCommand, remoteTextCommandSeeds, remoteTextCommandRegressions},
        {"remote-operation", runRemoteOperation, remoteOperationSeeds, remoteOperationRegressions},
        {"remote-address-space", runRemoteAddressSpace, remoteAddressSpaceSeeds, remoteAddressSpaceRegressions},
        {"console-line", runConsoleLine, consoleLineSeeds, nullptr},
    };
}

} // namespace fuzz
