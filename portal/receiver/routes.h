// The receiver's routes as one table: each path pattern with its method,
// the page that answers it and the rate limiter it takes a token from.
// The same table routes requests, tells which paths a configuration may
// not give a game or the redirect link, and is the list in
// docs/portal.md.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "portal/receiver/config.h"

namespace ruvoreviv::portal {

enum class Page {
  Health,
  Game,
  Level,
  ScoresApi,
  Place,
  PlaceApi,
  Redirect,
  Post
};
enum class Limiter {
  None,
  Pages,      // over the limit: 429
  Posts,      // over the limit: 429
  Redirects,  // over the limit: sent on, not counted
};

struct Route {
  const char* method;  // GET also answers HEAD
  // Segments between slashes: literal, "{game}" (a configured game's name)
  // or "{level}" (0 to 9).
  std::string pattern;
  Page page;
  Limiter limiter;
  bool json;                               // its refusals are JSON
  std::vector<std::string> segments = {};  // of pattern, made by routesOf
};

// The receiver's own routes and the configuration's: its redirect path and
// each post path once.
std::vector<Route> routesOf(const PortalConfig& config);

// A path whose first segment is one of the receiver's own routes'.
bool isReservedPath(std::string_view path);

struct RouteMatch {
  const Route* route = nullptr;  // the route whose pattern the path fits
  const GameConfig* game = nullptr;
  uint32_t level = 0;
  // When no route fits: the route the path began like, if any (its kind of
  // refusal), and whether it named an unknown game.
  const Route* nearest = nullptr;
  bool unknownGame = false;
};

RouteMatch matchRoute(const std::vector<Route>& routes, std::string_view path,
                      const PortalConfig& config);

}  // namespace ruvoreviv::portal
