/*
 * Builds the route table from the fixed routes and the configuration, and fits request paths to it
 * segment by segment. matchRoute compares the segments that routesOf prepared and returns pointers
 * into the table it was given, so that table must stay unchanged while a match is in use. The
 * method is not compared here; a caller reads it from the matched route.
 */
#include "portal/receiver/routes.h"

#include <algorithm>

namespace ruvoreviv::portal {
namespace {

const Route kOwnRoutes[] = {
    {"GET", "/healthz", Page::Health, Limiter::None, false},
    {"GET", "/games/{game}", Page::Game, Limiter::Pages, false},
    {"GET", "/games/{game}/", Page::Game, Limiter::Pages, false},
    {"GET", "/games/{game}/levels/{level}", Page::Level, Limiter::Pages,
     false},
    {"GET", "/games/{game}/levels/{level}/rank", Page::Place, Limiter::Pages,
     false},
    {"GET", "/api/v1/games/{game}/levels/{level}/scores", Page::ScoresApi,
     Limiter::Pages, true},
    {"GET", "/api/v1/games/{game}/levels/{level}/rank", Page::PlaceApi,
     Limiter::Pages, true},
};

// Skips the first character, taken to be the slash. "/games/x/" gives "games", "x" and an empty
// segment, which is why the table has a row for the trailing slash. The empty path gives no
// segments, and the views are valid only as long as path.
std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = std::min(path.find('/', start), path.size());
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string_view firstSegment(std::string_view path) {
  return path.empty() ? path : segments(path).front();
}

}  // namespace

std::vector<Route> routesOf(const PortalConfig& config) {
  std::vector<Route> routes(std::begin(kOwnRoutes), std::end(kOwnRoutes));
  routes.push_back(
      {"GET", config.redirectPath, Page::Redirect, Limiter::Redirects, false});
  for (const GameConfig& game : config.games) {
    // Games with the same post path get one row between them; Portal::post then tells them apart
    // by the query.
    bool known = std::any_of(routes.begin(), routes.end(), [&](const Route& r) {
      return r.pattern == game.postPath;
    });
    if (!known) {
      routes.push_back(
          {"POST", game.postPath, Page::Post, Limiter::Posts, false});
    }
  }
  for (Route& route : routes) {
    for (std::string_view segment : segments(route.pattern)) {
      route.segments.emplace_back(segment);
    }
  }
  return routes;
}

// Whole first segments are compared: "/games" and "/games/x/y" are reserved, "/gamesx" is not.
bool isReservedPath(std::string_view path) {
  return std::any_of(std::begin(kOwnRoutes), std::end(kOwnRoutes),
                     [&](const Route& route) {
                       return path.size() > 0 && path[0] == '/' &&
                              firstSegment(path) == firstSegment(route.pattern);
                     });
}

RouteMatch matchRoute(const std::vector<Route>& routes, std::string_view path,
                      const PortalConfig& config) {
  RouteMatch found;
  if (path.empty() || path[0] != '/') return found;
  std::vector<std::string_view> given = segments(path);
  for (const Route& route : routes) {
    const std::vector<std::string>& wanted = route.segments;
    RouteMatch match;
    match.route = &route;
    for (size_t i = 0; i < wanted.size() && match.route; ++i) {
      if (i >= given.size()) {
        match.route = nullptr;
      } else if (wanted[i] == "{game}") {
        // Every segment before it fitted: the path began like this route.
        if (!found.nearest) found.nearest = &route;
        match.game = config.findGame(given[i]);
        if (!match.game) {
          found.unknownGame = true;
          match.route = nullptr;
        }
      } else if (wanted[i] == "{level}") {
        std::string_view level = given[i];
        // Exactly one digit fits, so "10" and "07" are refused.
        if (level.size() == 1 && level[0] >= '0' && level[0] <= '9') {
          match.level = static_cast<uint32_t>(level[0] - '0');
        } else {
          match.route = nullptr;
        }
      } else if (wanted[i] != given[i]) {
        match.route = nullptr;
      }
    }
    // The lengths are compared only after the segments, so that a path of the wrong length can
    // still set nearest: "/api/v1/games/x" fits no route but is remembered as like a JSON one.
    if (match.route && wanted.size() == given.size()) {
      match.nearest = found.nearest;
      return match;
    }
  }
  return found;
}

}  // namespace ruvoreviv::portal
