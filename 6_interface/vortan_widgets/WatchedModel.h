#pragma once
// Exchanging the model a view or chart item watches through a guarded pointer. Main thread only.

#include <QObject>
#include <QPointer>

// Nothing and false when the model is the one held. Otherwise removes every connection from the
// held model to the receiver, holds the new one (which may be null) and returns true: the caller
// then connects the new model's signals.
template<typename Model> bool replaceWatchedModel(QPointer<Model> &held, Model *model, const QObject *receiver)
{
    if (model == held)
        return false;
    if (held)
        QObject::disconnect(held, nullptr, receiver, nullptr);
    held = model;
    return true;
}
