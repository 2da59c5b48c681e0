/*
 * Fits a web request's value into its body by what the path resolves to: an endpoint gets the
 * value whole, any other resolved path takes a PutData value as the entire body map and ignores
 * other kinds.
 */
#include "servers/WebOperation.h"

#include "remote_api/controller/EndPointRegistry.h"
#include "remote_api/controller/PathMatch.h"

void completeOperation(WebOperation &operation)
{
    if (operation.valueKind == WebOperation::Value::None)
        return;
    const RemoteApi::PathMatch match =
        RemoteApi::resolvePath(RemoteApi::registry(), operation.input.path, false, nullptr);
    if (match.isEmpty())
        return; // the controller answers the path
    const bool singleEndPoint = match.current()->endPointId != RemoteApi::NoEndPoint;
    if (singleEndPoint)
        operation.input.body.insert(QString(), operation.value);
    else if (operation.valueKind == WebOperation::Value::PutData)
        operation.input.body = operation.value.toMap();
}
