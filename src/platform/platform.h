// Platform gathers the services the library takes from the operating
// system, each an interface shaped by what the library needs of it: its
// files (platform/files.h), its stored values (value_store.h), its page
// templates (templates.h), the player's input (input.h) and the rest of
// the host (host.h). The core never includes a system header; each build
// links one implementation (win32/ or posix/) of every interface, and a
// test replaces only the services it fakes.
//
// Every call is made on the thread of the export that needs it. No call
// throws. Handles are opaque unsigned words; 0 is always "none".
#pragma once

#include <stdint.h>

#include "platform/files.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/templates.h"
#include "platform/value_store.h"

namespace ruvoreviv {

struct Platform {
  Files* files;
  ValueStore* values;
  Templates* templates;
  Input* input;
  Host* host;
};

// The services of the system this build runs on.
Platform& systemPlatform();

// The platform that setPlatform installed in place of the system's, or
// null. Read only through platform() and currentTickCount()
// (platform/current_tick_count.h), which are inline because the input
// hooks use them on every message.
extern Platform* platformReplacement;

// The process-wide platform. Only the load handling and the exports reach
// for it; tests replace it with setPlatform.
inline Platform& platform() {
  return platformReplacement != nullptr ? *platformReplacement
                                        : systemPlatform();
}
void setPlatform(Platform* replacement);

}  // namespace ruvoreviv
