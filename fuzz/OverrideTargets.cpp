// The targets of the frame store, override and processing endpoints as a remote client sets them,
// over an open project with a stored frame: values of any type for the override endpoints, a
// frame's settings and the capture and delete actions, and the processing group; then the curve
// points and ".cube" uploads as their readers take them. Every id is answered with a code its
// setter gives, everything reads back, and undoing every step gives the project back (the run-time
// state aside, which has no undo step).
//
// The setter targets read the value records of EndPointValues.h; the curve target reads the items
// of a curve (curveValueOf), the upload target the text of a table.

#include "EndPointValues.h"
#include "FuzzTarget.h"
#include "OverrideProjectObjects.h"

#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/endpoints/HandlerServices.h"
#include "remote_api/endpoints/ProcessingCurves.h"

#include "commands/CommandExecutor.h"
#include "commands/FrameCaptureRequest.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/ColourLut3dData.h"

#include <QUndoStack>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

namespace fuzz {
namespace {

// The override endpoints, then one of another group.
constexpr RemoteApi::EndPointId overrideIds[] = {3,   4,   128, 341, 342, 343, 344, 345, 346,
                                                 347, 348, 349, 350, 351, 359, 360, 361, 24};
// The frame's settings and the two actions (the last two), then one of another group.
constexpr RemoteApi::EndPointId frameIds[] = {352, 355, 356, 357, 358, 354, 353, 3};
// The processing group, then one of another group.
constexpr RemoteApi::EndPointId processingIds[] = {9,  10, 11, 12, 13,  14,  24,  25,  26,  38,  46,  47, 48, 52,
                                                   53, 54, 55, 56, 57,  58,  59,  60,  61,  62,  63,  64, 65, 66,
                                                   67, 69, 70, 73, 231, 232, 263, 362, 363, 364, 365, 3};

// The database, undo stack and command executor that the three setter targets share. The executor
// keeps the address of the stack, so the stack is declared first: it is built earlier and
// destroyed later. The database comes before both because the constructor fills it.
struct OverrideFuzzProject
{
    OverrideFuzzProject()
    {
        // The objects and the frame are stored before this executor becomes the instance, so they
        // form the state that undoing leads back to; the frame store target expects to find
        // exactly frame 1 again.
        endpoint_test::addOverrideProjectObjects(database);
        endpoint_test::storeTestFrame(1, QStringLiteral("frame"));
        executor.setPlatformDefinition(std::make_shared<VarroPlatformDefinition>());
        // The instance points at a member of this object, so the object has to outlive every
        // command; overrideProject() sees to that with a static.
        CommandExecutor::setInstance(&executor);
        // A snapshot request never grows stale here: the clock stands still.
        ZentavoOperations::setSnapshotRequestClock([] { return std::chrono::steady_clock::time_point(); });
    }

    object_test::ProjectTestDatabase database{endpoint_test::frameStoreArrays()};
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
};

// Built on the first call and reused by every later input, so each target must leave the project
// as it found it. A leftover change would make a later input fail for something that is not in its
// own bytes.
OverrideFuzzProject &overrideProject()
{
    static OverrideFuzzProject made;
    return made;
}

// Returns a copy, which later edits do not touch and which stays valid after the holder is
// released, so a target can compare before and after. The dereference at the end relies on fail()
// not returning.
template<class T> T committedCopy(const Archive::ObjectRef &ref, const char *what)
{
    const Archive::ConstObjectPtr holder = Archive::getObject(ref);
    const auto *object = holder.as<T>();
    if (!object)
        fail(what);
    return *object;
}

// The colour part hangs on the edit preset by pointer, so it is copied out by value. The active
// area part is required too, although it is not returned: a step that drops either one is reported
// here.
ColourPreset committedColourPart()
{
    const Archive::ConstObjectPtr holder = Archive::getObject(editPresetRef);
    const auto *preset = holder.as<EditPreset>();
    if (!preset || !preset->colourPreset || !preset->activeAreaPreset)
        fail("the edit preset went");
    return *preset->colourPreset;
}

void checkCodes(const RemoteApi::TransactionResult &result, size_t expected,
                const std::set<RemoteApi::ResponseCode> &codes)
{
    // The count matters only while the transaction has no code of its own: three values must then
    // give three records. A transaction answered as a whole may carry fewer, and the records it
    // does carry are still checked below.
    if (result.results.size() != expected && result.code == RemoteApi::Code::Unset)
        fail("not one record per id");
    for (const auto &[id, record] : result.results) {
        if (!codes.count(record.code))
            fail("an id answered with a code its setter never gives");
    }
}

// One set serves all the setter targets, built once and returned by reference. A setter that
// starts to give another code fails them until that code is added here.
const std::set<RemoteApi::ResponseCode> &setterCodes()
{
    static const std::set<RemoteApi::ResponseCode> codes{
        RemoteApi::Code::NotSupported,     RemoteApi::Code::Ok,
        RemoteApi::Code::ObjectNotFound,   RemoteApi::Code::BadOperation,
        RemoteApi::Code::BadParameterType, RemoteApi::Code::BadParameterValue,
        RemoteApi::Code::InternalError,    RemoteApi::Code::OperationFailed};
    return codes;
}

// Undoing only moves the position in the stack, and the undone commands stay there for a redo.
// Clearing drops them, so the next input starts from a count of zero, which the step limit in
// runProcessingSet counts on.
void undoEverything(OverrideFuzzProject &made)
{
    while (made.stack.canUndo())
        made.stack.undo();
    made.stack.clear();
}

// Puts back by hand what undoEverything() cannot reach, so that a freeze or blackout set by one
// input does not carry over to the next. It edits the objects directly instead of issuing
// commands, so it adds no undo step itself.
void resetRunTimeState()
{
    Archive::EditTransaction transaction;
    Archive::ObjectPtr mode = Archive::editObject(videoModeStateRef);
    auto *state = mode.as<VideoModeState>();
    state->testPatternEnabled = false;
    state->stillImage = TestPatternType(0);
    state->fallbackFlag = false;
    state->freeze = false;
    state->blackout = false;
    // Both objects are edited in the same transaction, so the one commit at the end publishes the
    // video mode and the snapshot state together.
    Archive::ObjectPtr snapshot = Archive::editObject(videoSnapshotStateRef);
    snapshot.as<VideoSnapshotState>()->reset();
    transaction.commit();
}

// Sets and reads back one id at a time, so each value meets the state the earlier ones left. The
// settings that have undo steps are copied first and compared once everything is undone.
void runOverrideSet(const uint8_t *data, size_t size)
{
    OverrideFuzzProject &made = overrideProject();
    const TestPatternProperties patterns = committedCopy<TestPatternProperties>(testPatternPropertiesRef, "patterns");
    const quint8 fadeTime = committedCopy<ProjectProperties>(projectPropertiesRef, "properties").blackoutFadeTime;
    // The quotient of the sizes is the number of table entries, here 18, so a new id needs no
    // other change. The result is a map, so each id is set at most once per input.
    const RemoteApi::EndPointValueMap values =
        endPointValuesOf(data, size, 0, overrideIds, sizeof overrideIds / sizeof overrideIds[0]);
    for (const auto &[id, value] : values) {
        const RemoteApi::TransactionResult set = RemoteApi::setOverrideSettings(QVariant(), id, value);
        checkCodes(set, 1, setterCodes());
        const RemoteApi::TransactionResult got = RemoteApi::getOverrideSettings(QVariant(), id);
        // Id 24 belongs to another group and may read back empty. For the others an Ok record must
        // hold a value, whatever was set before. The count is asked first because at() throws for
        // an id without a record.
        if (id != 24 && got.results.count(id) && got.results.at(id).code == RemoteApi::Code::Ok &&
            got.results.at(id).value.isNull())
            fail("an endpoint reads back nothing");
    }
    undoEverything(made);
    resetRunTimeState();
    const TestPatternProperties after = committedCopy<TestPatternProperties>(testPatternPropertiesRef, "patterns");
    // The comparison goes field by field, so a further setting with an undo step is covered only
    // once it is added here.
    if (after.customColour != patterns.customColour || after.foregroundColour != patterns.foregroundColour ||
        after.backgroundColour != patterns.backgroundColour || after.format != patterns.format ||
        after.gradientOrientation != patterns.gradientOrientation ||
        after.coloursRestricted != patterns.coloursRestricted ||
        committedCopy<ProjectProperties>(projectPropertiesRef, "properties").blackoutFadeTime != fadeTime)
        fail("undoing every step does not give the settings back");
}

// The first byte modulo 4 gives user numbers 0 to 3, so an input can address the stored frame or a
// number that starts out without one. The two actions run while the values are sorted, and the
// remaining values then go to the chosen frame in one call.
void runFrameStoreSet(const uint8_t *data, size_t size)
{
    OverrideFuzzProject &made = overrideProject();
    // The user number needs one byte, and an empty input has none.
    if (size < 1)
        return;
    // The first byte chooses the frame's user number (1 is stored).
    const QVariant key = QVariant(unsigned(data[0] % 4));
    // Reading starts at offset 1, behind the byte that chose the frame.
    const RemoteApi::EndPointValueMap values =
        endPointValuesOf(data, size, 1, frameIds, sizeof frameIds / sizeof frameIds[0]);
    RemoteApi::EndPointValueMap settings;
    for (const auto &[id, value] : values) {
        if (id == 354) {
            checkCodes(RemoteApi::setFrameStoreCapture(QVariant(), id, value), 1, setterCodes());
        } else if (id == 353) {
            checkCodes(RemoteApi::setFrameStoreDelete(QVariant(), id, value), 1, setterCodes());
        } else {
            // Everything that is not an action lands here, the id of the other group included, so
            // the setter has to answer that one with a record as well.
            settings[id] = value;
        }
    }
    // The actions have already run, so the frame may be gone or newly captured by now. With no
    // settings left the call is still made, and no records are expected.
    checkCodes(RemoteApi::setFrameStoreFrame(key, settings), settings.size(), setterCodes());
    const RemoteApi::TransactionResult got = RemoteApi::getFrameStoreFrame(key, {352, 355, 356, 357, 358});
    // A frame that does not exist has to come back without records, since a record with any code
    // but Ok fails here. The settings read back as text or as a switch.
    for (const auto &[id, record] : got.results) {
        if (record.code != RemoteApi::Code::Ok || (!record.value.isString() && !record.value.isBool()))
            fail("a stored frame does not read back");
    }
    undoEverything(made);
    resetRunTimeState();
    QList<QVariant> keys;
    RemoteApi::listFrameStoreFrameKeys(keys);
    // The key is compared as a double, so the number type the listing uses does not matter.
    // Exactly one key, 1, means captured frames are gone and a deleted frame 1 is back.
    if (keys.size() != 1 || keys.first().toDouble() != 1.0)
        fail("undoing every step does not give the frame store back");
}

// Hands all values to the setter in one call, unlike the override target, so endpoints that edit
// the same list meet within one transaction.
void runProcessingSet(const uint8_t *data, size_t size)
{
    OverrideFuzzProject &made = overrideProject();
    const ColourPreset before = committedColourPart();
    const RemoteApi::EndPointValueMap values =
        endPointValuesOf(data, size, 0, processingIds, sizeof processingIds / sizeof processingIds[0]);
    const RemoteApi::TransactionResult set = RemoteApi::setProcessingSettings(QVariant(), values);
    checkCodes(set, values.size(), setterCodes());
    // Counts the accepted values as the base of the step limit: with three Ok records the stack
    // may hold up to five commands.
    int changes = 0;
    for (const auto &[id, record] : set.results)
        changes += record.code == RemoteApi::Code::Ok ? 1 : 0;
    // At most one command per endpoint, with the two lists' commands counted once each.
    if (made.stack.count() > changes + 2)
        fail("more undo steps than changed endpoints");
    // The end minus one leaves out the last table entry, the id of the other group, which would
    // not read back. That id therefore has to stay last in processingIds.
    const RemoteApi::EndPointIdSet all(std::begin(processingIds), std::end(processingIds) - 1);
    // The loop runs over a data member of the returned temporary, which keeps the whole result
    // alive until the loop ends.
    for (const auto &[id, record] : RemoteApi::getProcessingSettings(QVariant(), all).results) {
        if (record.code != RemoteApi::Code::Ok || record.value.isNull())
            fail("an endpoint does not read back");
    }
    undoEverything(made);
    if (committedColourPart() != before)
        fail("undoing every step does not give the preset back");
}

// A curve as the web server hands it over: a list of items, each from one form byte (0 an object
// of two numbers, 1 of two numeric texts, 2 an object without y, 3 a plain number) and two
// doubles.
QVariant curveValueOf(const uint8_t *data, size_t size)
{
    QVariantList items;
    // An item takes 1 + 8 + 8 = 17 bytes and an incomplete tail is dropped: 40 bytes give two
    // items and leave 6 unread. The sum stands on the left because size - 17 would wrap around for
    // a shorter input.
    for (size_t at = 0; at + 17 <= size; at += 17) {
        double x = 0.0;
        double y = 0.0;
        // The doubles lie at unaligned offsets, hence the copy. Any bit pattern can come in, NaN
        // and infinities included.
        std::memcpy(&x, data + at + 1, sizeof x);
        std::memcpy(&y, data + at + 9, sizeof y);
        switch (data[at] % 4) {
        case 0:
            items.append(QVariantMap{{QStringLiteral("x"), x}, {QStringLiteral("y"), y}});
            break;
        case 1:
            // Seventeen significant digits are enough for a double to survive the way through text
            // unchanged.
            items.append(QVariantMap{{QStringLiteral("x"), QString::number(x, 'g', 17)},
                                     {QStringLiteral("y"), QString::number(y, 'g', 17)}});
            break;
        case 2:
            items.append(QVariantMap{{QStringLiteral("x"), x}});
            break;
        default:
            items.append(x);
            break;
        }
    }
    return items;
}

// The counterpart of curveValueOf for seeds. Both numbers are written in every form, also where y
// goes unused, because the reader always advances by 17 bytes.
QByteArray curveItem(uint8_t form, double x, double y)
{
    return QByteArray(1, char(form)) + endPointDouble(x) + endPointDouble(y);
}

void runCurvePoints(const uint8_t *data, size_t size)
{
    const QVariant value = curveValueOf(data, size);
    RemoteApi::EndPointResult refusal;
    const std::optional<std::vector<CurveControlPoint>> points = RemoteApi::curvePointsOf(value, refusal);
    // A refusal is a valid outcome for any input; only its code is checked, and there are no
    // points to look at.
    if (!points) {
        if (refusal.code != RemoteApi::Code::BadOperation && refusal.code != RemoteApi::Code::BadParameterValue)
            fail("a refused curve gives another code");
        return;
    }
    if (points->size() > 9)
        fail("more than nine points accepted");
    for (size_t i = 0; i < points->size(); ++i) {
        const CurveControlPoint &point = (*points)[i];
        // Written as a negated condition so that NaN fails as well: every comparison with NaN is
        // false.
        if (!(point.x >= 0.0 && point.x <= 1.0 && point.y >= 0.0 && point.y <= 1.0))
            fail("a point outside the unit square accepted");
        // The tolerance allows for rounding in the subtraction, as 0.262 - 0.2 need not give
        // exactly 0.062. Points out of order give a negative difference and fail the same check.
        if (i > 0 && !(point.x - (*points)[i - 1].x >= 0.062 - 1e-12))
            fail("points closer than the spacing accepted, or out of order");
    }
}

void runLutUpload(const uint8_t *data, size_t size)
{
    RemoteApi::EndPointResult refusal;
    const std::shared_ptr<ColourLutData> table = RemoteApi::lutDataOf(bytesOf(data, size), refusal);
    if (!table) {
        if (refusal.code != RemoteApi::Code::BadParameterType && refusal.code != RemoteApi::Code::BadParameterValue)
            fail("a refused table gives another code");
        return;
    }
    // The limit is checked for cubes only, so the cast leaves out one-dimensional tables.
    if (dynamic_cast<const ColourLut3dData *>(table.get()) && table->size() > RemoteApi::RemoteLutSizeLimit)
        fail("a cube above the remote limit accepted");
    if (!table->fileName.isEmpty())
        fail("an uploaded table has a file name");
}

// An input is a row of records put end to end. A record names the position in the target's id
// table, then the kind of value (0 a switch, 1 a double, 2 an integer, 3 a text, 4 nothing), then
// the value's bytes. Position 16 in overrideIds, for example, is id 361.
std::vector<NamedInput> overrideSetSeeds()
{
    const auto record = endPointRecord;
    return {
        {QStringLiteral("blackout-and-fade"),
         record(0, 0, QByteArray(1, 1)) + record(1, 1, endPointDouble(2.5)) + record(0, 0, QByteArray(1, 0))},
        {QStringLiteral("custom-colours"),
         record(5, 2, endPointInteger(4095)) + record(3, 2, endPointInteger(2048)) + record(12, 3, endPointText("1"))},
        {QStringLiteral("pattern-and-frame"),
         record(16, 3, endPointText("smpte-bars")) + record(16, 2, endPointInteger(1)) +
             record(13, 0, QByteArray(1, 1))},
        {QStringLiteral("format-orientation"),
         record(14, 3, endPointText("perceptual-quantiser")) + record(6, 3, endPointText("vertical")) +
             record(15, 0, QByteArray(1, 1))},
        {QStringLiteral("unknown-names"),
         record(16, 3, endPointText("SMPTE")) + record(14, 3, endPointText("pq")) + record(17, 4, QByteArray())},
    };
}

// Cut to 16 bits, 70000 would turn into 4464 and look like an ordinary value. Neither 1e30 nor NaN
// fits an integer type, and converting them in C++ is undefined, so the range has to be checked on
// the double.
std::vector<NamedInput> overrideSetRegressions()
{
    const auto record = endPointRecord;
    // Components and fade times that would wrap; a frame number that is not whole; NaN.
    return {
        {QStringLiteral("wrapping-values"),
         record(5, 2, endPointInteger(70000)) + record(1, 1, endPointDouble(1e30)) +
             record(1, 1, endPointDouble(std::numeric_limits<double>::quiet_NaN()))},
        {QStringLiteral("fractional-frame"), record(16, 1, endPointDouble(1.5)) + record(16, 0, QByteArray(1, 1))},
    };
}

// These inputs start with the byte for the user number, ahead of the records. Positions 5 and 6 of
// frameIds are the capture and the delete, 354 and 353.
std::vector<NamedInput> frameStoreSetSeeds()
{
    const auto record = endPointRecord;
    return {
        {QStringLiteral("rename"),
         QByteArray(1, 1) + record(0, 3, endPointText("Sunset")) + record(2, 0, QByteArray(1, 1))},
        {QStringLiteral("enumerations"),
         QByteArray(1, 1) + record(1, 3, endPointText("fit")) + record(3, 3, endPointText("hybrid-log-gamma")) +
             record(4, 3, endPointText("custom"))},
        {QStringLiteral("capture-and-delete"),
         QByteArray(1, 2) + record(5, 2, endPointInteger(2)) + record(6, 2, endPointInteger(1))},
        {QStringLiteral("missing-frame"), QByteArray(1, 3) + record(0, 3, endPointText("x"))},
    };
}

std::vector<NamedInput> frameStoreSetRegressions()
{
    const auto record = endPointRecord;
    return {
        {QStringLiteral("actions-out-of-range"),
         QByteArray(1, 1) + record(5, 2, endPointInteger(-7)) + record(6, 2, endPointInteger(2147483647)) +
             record(5, 1, endPointDouble(1e30))},
    };
}

// The table in the last seed has edge 2 and so needs 2 × 2 × 2 = 8 rows, with the first component
// changing fastest.
std::vector<NamedInput> processingSetSeeds()
{
    const auto record = endPointRecord;
    return {
        {QStringLiteral("both-lists"), record(9, 1, endPointDouble(12.5)) + record(12, 1, endPointDouble(-3.0))},
        {QStringLiteral("colour-replace"),
         record(20, 2, endPointInteger(200)) + record(17, 1, endPointDouble(25.5)) +
             record(22, 3, endPointText("transform-to-colour"))},
        {QStringLiteral("switches"),
         record(34, 0, QByteArray(1, 0)) + record(32, 0, QByteArray(1, 0)) + record(6, 0, QByteArray(1, 1)) +
             record(29, 0, QByteArray(1, 1))},
        {QStringLiteral("lut-strength"), record(38, 1, endPointDouble(12.36)) + record(36, 0, QByteArray(1, 1))},
        {QStringLiteral("lut-data"),
         record(35, 3,
                endPointText("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n"
                             "0 0 1\n1 0 1\n0 1 1\n1 1 1\n"))},
    };
}

// In tenths 1e6 becomes 10,000,000, which is beyond 16 bits, and -1e9 becomes -10,000,000,000,
// which is beyond 32 bits too.
std::vector<NamedInput> processingSetRegressions()
{
    const auto record = endPointRecord;
    // Tenths beyond 16 bits and a strength beyond 1000, which would wrap.
    return {
        {QStringLiteral("wrapping-tenths"),
         record(9, 1, endPointDouble(1e6)) + record(18, 1, endPointDouble(-1e9)) +
             record(38, 1, endPointDouble(7000.0))},
    };
}

// The first seed gives its points in descending x, so they have to be sorted to be accepted. The
// texts lie right at the spacing, 0.062 apart, and the next pair is only 0.05 apart.
std::vector<NamedInput> curvePointsSeeds()
{
    return {
        {QStringLiteral("two-points"), curveItem(0, 0.5, 0.4) + curveItem(0, 0.2, 0.2)},
        {QStringLiteral("texts"), curveItem(1, 0.2, 0.2) + curveItem(1, 0.262, 1.0)},
        {QStringLiteral("too-close"), curveItem(0, 0.2, 0.2) + curveItem(0, 0.25, 0.3)},
        {QStringLiteral("not-objects"), curveItem(3, 0.5, 0.0) + curveItem(2, 0.5, 0.0)},
        {QStringLiteral("empty"), QByteArray()},
    };
}

std::vector<NamedInput> curvePointsRegressions()
{
    // Coordinates that are not finite would break the order of the points.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The last item carries its NaN as text, so the check has to hold for parsed numbers as well
    // as for plain ones.
    return {
        {QStringLiteral("not-finite"), curveItem(0, nan, 0.5) + curveItem(0, 0.5, 0.5) + curveItem(1, 0.1, nan)},
    };
}

std::vector<NamedInput> lutUploadSeeds()
{
    return {
        {QStringLiteral("cube-2"),
         QByteArray("TITLE \"two\"\nLUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n")},
        {QStringLiteral("table-1d"), QByteArray("LUT_1D_SIZE 2\n0 0 0\n1 1 1\n")},
        {QStringLiteral("domain"), QByteArray("DOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 2\nLUT_1D_SIZE 2\n0 0 0\n2 2 2\n")},
    };
}

// A cube of edge 256 has 16,777,216 entries while its text holds a single row, so a reader that
// reserved memory by the claimed size alone would do so for a few bytes of input.
std::vector<NamedInput> lutUploadRegressions()
{
    // A short text claiming an edge the remote limit refuses, and one beyond the reader's range.
    return {
        {QStringLiteral("claims-256"), QByteArray("LUT_3D_SIZE 256\n0 0 0\n")},
        {QStringLiteral("claims-66"), QByteArray("# comment\nLUT_3D_SIZE 66\n0 0 0\n1 1 1\n")},
        {QStringLiteral("claims-257"), QByteArray("LUT_3D_SIZE 257\n0 0 0\n")},
    };
}

} // namespace

// Each entry holds a name, the function that runs one input, and the functions that make its seeds
// and its regressions; these are passed uncalled. The first three targets share the project and
// restore it after each input, while the last two use no project at all.
std::vector<Target> overrideTargets()
{
    return {
        {"override-set", runOverrideSet, overrideSetSeeds, overrideSetRegressions},
        {"frame-store-set", runFrameStoreSet, frameStoreSetSeeds, frameStoreSetRegressions},
        {"processing-set", runProcessingSet, processingSetSeeds, processingSetRegressions},
        {"curve-points", runCurvePoints, curvePointsSeeds, curvePointsRegressions},
        {"lut-upload", runLutUpload, lutUploadSeeds, lutUploadRegressions},
    };
}

} // namespace fuzz
