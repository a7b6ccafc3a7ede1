// The receiver on the network: cpp-httplib's server in front of a Portal,
// with the body bounded, one log line per request on stderr, and a clean
// stop on SIGTERM or SIGINT that lets the requests in flight finish.
#pragma once

#include <string>

#include "portal/receiver/portal.h"

namespace ruvoreviv::portal {

// Serves until SIGTERM or SIGINT; false, with error set, when the address
// cannot be bound. Once listening it prints "listening on http://HOST:PORT"
// on stderr, with the port it got when the configuration asked for 0.
bool serveHttp(const PortalConfig& config, Portal& portal, std::string* error);

// A log line's text of an outside value: control characters and bytes
// above 0x7E as \xNN, so that no request can forge or break a log line.
std::string loggable(const std::string& text);

}  // namespace ruvoreviv::portal
