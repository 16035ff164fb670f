// The local ports the client serves: the WebSocket channel and the relay.
// The trial site's pages and local programs expect the defaults; a setting
// or the environment moves them (a second client for tests, or a machine
// where another program holds a default).
#ifndef LUMIVO_PORTS_H
#define LUMIVO_PORTS_H

#include <QString>
#include <QtGlobal>

#define LV_DEFAULT_CHANNEL_PORT 12345
#define LV_DEFAULT_RELAY_PORT 55857
#define LV_ENV_CHANNEL_PORT "LUMIVO_CHANNEL_PORT"
#define LV_ENV_RELAY_PORT "LUMIVO_RELAY_PORT"

// One port: the environment variable `variable` when set, else the platform
// setting `key` when present, else `fallback`. A value that is no port (a
// whole number from 1 to 65535) is passed over for the next source, and
// `complaint` (when given) says so.
quint16 LV_LocalPort(const char* variable, const char* key, quint16 fallback, QString* complaint);

// The channel's port (LUMIVO_CHANNEL_PORT, channel_port, 12345) and the
// relay's (LUMIVO_RELAY_PORT, relay_port, 55857); a complaint goes to the
// debug output.
quint16 LV_ChannelPort();
quint16 LV_RelayPort();

#endif  // LUMIVO_PORTS_H
