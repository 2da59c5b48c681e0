/*
 * Turns a PUT's body into an operation, files its value once the path is known, and drops the
 * request's data afterwards. WebServer::serve calls the three functions in that order, with the
 * controller's run before the last, because the controller reads the input that releaseLargeBody
 * clears.
 */
#include "servers/WebOperation.h"

#include "remote_api/controller/EndPointRegistry.h"
#include "remote_api/controller/PathMatch.h"
#include "remote_api/controller/ResponseCode.h"

#include <malloc.h>

namespace {

// A body from this size on is followed by giving the freed memory back.
constexpr qint64 LargeBodyBytes = 1024 * 1024;

} // namespace

std::optional<WebReply> takePutBody(WebOperation &operation)
{
    if (!operation.isPut)
        return std::nullopt;
    QVariantMap body;
    const std::shared_ptr<const RequestBodyBytes> &bytes = operation.putBody.bytes;
    // An empty map is refused too, so constBegin() below has an entry to point at.
    if (!bytes || !parseBodyBytes(operation.putBody.contentType, bytes->view(), body) || body.isEmpty())
        return WebReply{
            RemoteApi::Response(RemoteApi::TransactionResult(RemoteApi::Code::MissingParameter), {}), 0, {}, {}};
    // QVariantMap sorts by key, not by arrival: {"subscribe":true,"data":5} sets 5, while
    // {"a":1,"data":5} matches neither name.
    const auto first = body.constBegin();
    if (first.key() == QLatin1String("data")) {
        operation.input.operation = RemoteApi::Operation::Set;
        operation.valueKind = WebOperation::Value::PutData;
        operation.value = first.value();
    } else if (first.key() == QLatin1String("subscribe")) {
        operation.input.operation =
            first.value().toBool() ? RemoteApi::Operation::Subscribe : RemoteApi::Operation::Unsubscribe;
    }
    return std::nullopt;
}

void completeOperation(WebOperation &operation)
{
    if (operation.valueKind == WebOperation::Value::None)
        return;
    const RemoteApi::PathMatch match =
        RemoteApi::resolvePath(RemoteApi::registry(), operation.input.path, false, nullptr);
    if (match.isEmpty())
        return; // the controller answers the path
    // An endpoint takes its value whole, even a map; for a group, a PutData value that cannot
    // convert to a map, such as 5, leaves the body empty.
    const bool singleEndPoint = match.current()->endPointId != RemoteApi::NoEndPoint;
    if (singleEndPoint)
        operation.input.body.insert(QString(), operation.value);
    else if (operation.valueKind == WebOperation::Value::PutData)
        operation.input.body = operation.value.toMap();
}

void releaseLargeBody(WebOperation &operation)
{
    // Measured before the reset below drops this reference to the bytes; exactly 1048576 bytes
    // counts as large.
    const bool large = operation.putBody.bytes && operation.putBody.bytes->size() >= LargeBodyBytes;
    operation.putBody = RequestBody();
    operation.value.clear();
    operation.input.body.clear();
    if (large)
        malloc_trim(0);
}
