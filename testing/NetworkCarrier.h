#pragma once
// Waiting for a network interface that was just set up to transmit.

#include <QString>
#include <QStringList>

// Whether the interface transmits within timeoutMs: until the kernel's link watch has seen the
// carrier come on it keeps the "noop" queueing discipline, which drops every frame sent while the
// send itself succeeds. That work is deferred and runs late on a loaded processor; until it ran,
// the interface's state is not up (it is unknown only on interfaces that report none).
// namespaceArguments go before tc's own ("-n", name for another network namespace; empty here).
bool interfaceTransmits(const QStringList &namespaceArguments, const QString &interface, int timeoutMs = 5000);
