// Where the client's single-instance socket lives. A Unix socket's path holds
// at most 107 bytes, and its folder must be the user's alone: whoever can add
// a file beside the socket can answer in place of this user's first client
// (and so stop it from starting) or read what a second start hands over.
#ifndef RF_INSTANCE_SOCKET_H
#define RF_INSTANCE_SOCKET_H

#include <QString>

// The longest path a Unix socket address holds (its terminating zero aside).
#define RF_UNIX_SOCKET_PATH_MAX 107

struct RF_InstanceSocketPlace {
  QString path;   // the socket's full path; empty when no private folder fits it
  QString error;  // why there is no path, for the user
};

// The socket `name` goes, in this order:
// - into `runtimeDir` (the user's runtime folder, $XDG_RUNTIME_DIR) when it is
//   set, a private folder of `uid` and the path fits;
// - else into `tempDir` (the temporary folder) when that is private and fits;
// - else into `systemTemp`/lumivo-<uid>, made 0700 when missing and used only
//   when private, as name-<key>: the key is a short digest of the folder the
//   socket would have stood in, so each runtime or temporary folder keeps its
//   own instance, as it would with a short path.
// A private folder is a real folder (not a symbolic link) owned by `uid` that
// nobody else may write to.
RF_InstanceSocketPlace RF_InstanceSocketPlaceFor(const QString& runtimeDir, const QString& tempDir,
                                                 const QString& systemTemp, unsigned uid,
                                                 const QString& name);

// The same for this process: $XDG_RUNTIME_DIR, QDir::tempPath(), /tmp and
// the real user id.
RF_InstanceSocketPlace RF_InstanceSocketPlaceHere(const QString& name);

#endif  // RF_INSTANCE_SOCKET_H
