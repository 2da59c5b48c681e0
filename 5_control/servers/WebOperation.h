#pragma once
// One HTTP request on its way from a worker of the web server to the main thread: the operation
// input as the handler read it, the value that the main thread files once it has resolved the
// path, who sent it, and a reply the handler already knows (a refused request), which the main
// thread sends only after the password check. The reply that comes back names its HTTP status
// when the response code does not decide it, and any extra headers.
//
// Value types; built on a worker thread, completed and run on the main thread.

#include "servers/HttpHelpers.h"

#include "remote_api/controller/OperationInput.h"
#include "remote_api/controller/Response.h"

#include <QByteArray>
#include <QVariant>

#include <memory>
#include <optional>

struct WebReply
{
    RemoteApi::Response response;
    // 0: the status of the response code.
    int status = 0;
    HttpResponse::Headers headers;
    // Holds back the reboot or shutdown the operation queued until the reply has been sent (the
    // last copy goes after the worker's send).
    std::shared_ptr<void> powerHold;
};

struct WebOperation
{
    // Where the value of a set goes: for a single endpoint under the empty key, for a group or
    // an interior path (PUT only) as the map of member values.
    enum class Value {
        None,
        QueryItem, // the value of the query item "set"
        PutData, // the value of the body's "data"
    };

    OperationInput input;
    Value valueKind = Value::None;
    QVariant value;
    QByteArray remoteAddress;
    // The Authorization header as sent; empty when absent.
    QByteArray authorization;
    std::optional<WebReply> immediate;
    // A PUT's body as read, parsed on the main thread: what its fields allocate then comes from
    // the main thread's allocator, which gives it back (see releaseLargeBody).
    bool isPut = false;
    RequestBody putBody;
};

// Main thread: the operation of a PUT's body into the operation, by the body's first key in order:
// "data" sets (the value filed by completeOperation), "subscribe" subscribes when true and
// unsubscribes otherwise, any other leaves the operation unset. The reply instead when the body
// gives no fields: code 8, status 400. Nothing for a GET.
std::optional<WebReply> takePutBody(WebOperation &operation);
// Files the operation's value by what its path resolves to in the endpoint registry. Main thread.
void completeOperation(WebOperation &operation);
// Main thread, once the operation has run: drops its values and, after a body of a megabyte or
// more, gives the memory freed back to the system.
void releaseLargeBody(WebOperation &operation);
