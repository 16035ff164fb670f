// The store operations of zazcli.
#ifndef ZAZCLI_STORE_H
#define ZAZCLI_STORE_H

#include <QString>
#include <QStringList>

// Runs "OPERATION ARG..."; the exit status.
int ZazcliStore(const QStringList& args, const QString& appFolder);

#endif  // ZAZCLI_STORE_H
