#pragma once
// Marks the code that runs inside it as serving one remote-control operation. While a scope is
// open, an edit that is refused with an error text tells no local user: the command executor
// hands the text to the innermost open scope instead of opening a modal message box, and the
// remote reply carries it. Scopes nest; each is open from its construction to its destruction.
//
// Main thread only.

#include <QString>
#include <QStringList>

class RemoteOperationScope
{
public:
    RemoteOperationScope();
    ~RemoteOperationScope();
    RemoteOperationScope(const RemoteOperationScope &) = delete;
    RemoteOperationScope &operator=(const RemoteOperationScope &) = delete;

    // The innermost open scope, null when none is open.
    static RemoteOperationScope *current();

    void addRefusal(const QString &text) { m_refusals << text; }
    const QStringList &refusals() const { return m_refusals; }

private:
    RemoteOperationScope *m_outer;
    QStringList m_refusals;
};
