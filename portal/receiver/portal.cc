/*
 * Routes a request by its path: the health check, the redirect link, the game and level pages with
 * their JSON form, then the configured post paths, and 404 for whatever is left. handle() is the
 * entry; it matches the path before the method and passes on to redirect(), gamePage(),
 * levelPage() or post(). redirect() starts from the target "/" and replaces it as far as the query
 * allows, then counts the visit if it may, and answers 302 whether or not the count was stored.
 */
#include "portal/receiver/portal.h"

#include <stdio.h>

#include <algorithm>

#include "portal/receiver/answers.h"
#include "portal/receiver/form.h"
#include "portal/receiver/html.h"

namespace ruvoreviv::portal {
namespace {

// Bounds event2 on a redirect link; a longer value leaves the visit uncounted but the player is
// still sent on.
constexpr size_t kMaxEventBytes = 64;

// Starts at 1 to skip the leading slash and keeps empty segments: "/games/x/" gives "games", "x"
// and "". The last one comes from the <= in the loop, and handle() relies on it to accept a
// trailing slash. The segments are views into path, which must outlive them.
std::vector<std::string_view> splitPath(std::string_view path) {
  std::vector<std::string_view> segments;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    segments.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

// Takes exactly one digit, so levels 0 to 9; "", "10" and "+1" are refused and leave level as it
// was.
bool readLevel(std::string_view text, uint32_t* level) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') return false;
  *level = static_cast<uint32_t>(text[0] - '0');
  return true;
}

HttpResponse methodNotAllowed(const char* allowed) {
  HttpResponse response =
      refusal(405, std::string("This address takes ") + allowed + " only.");
  // HTTP requires a 405 answer to name the permitted methods in Allow.
  response.headers.emplace_back("Allow", allowed);
  return response;
}

bool isGet(const HttpRequest& request) {
  return request.method == "GET" || request.method == "HEAD";
}

// A path on this portal, and nothing a browser could read as another host:
// one leading slash, no second slash or backslash after it, no backslash or
// control character anywhere (browsers drop tabs and line breaks from
// addresses, so "/\t/host" would become "//host").
bool isLocalPath(std::string_view target) {
  if (target.size() < 1 || target[0] != '/') return false;
  if (target.size() > 1 && (target[1] == '/' || target[1] == '\\')) {
    return false;
  }
  for (char c : target) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\\' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

// The bytes of a Location value that HTTP does not carry as they are.
std::string locationText(std::string_view path) {
  // Writes each such byte as % and two hex digits: a space (0x20) becomes "%20", the byte 0xE9
  // becomes "%E9". A "%" passes unchanged, so escapes already in the path are not encoded twice.
  // Control characters are not handled here; isLocalPath() has to refuse them first.
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : path) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || c == ' ' || c == '"' || c == '<' || c == '>') {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

// Keeps references to config and store, so both must outlive the Portal; the clock is moved in and
// belongs to it.
Portal::Portal(const PortalConfig& config, Store& store, Clock clock)
    : config_(config),
      store_(store),
      clock_(std::move(clock)),
      addressLimiter_(config.perAddress),
      machineLimiter_(config.perMachine),
      redirectLimiter_(config.perAddress) {}

std::string Portal::clientAddress(const HttpRequest& request) const {
  bool trusted =
      std::find(config_.trustedProxies.begin(), config_.trustedProxies.end(),
                request.peer) != config_.trustedProxies.end();
  // The header counts only when a configured proxy is the direct peer, since any client can send
  // one.
  if (!trusted || request.forwardedFor.empty()) return request.peer;
  // The proxy appends the address it saw; anything before it is the
  // client's to write.
  std::string_view list = request.forwardedFor;
  size_t comma = list.rfind(',');
  std::string_view last =
      comma == std::string_view::npos ? list : list.substr(comma + 1);
  while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
  while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
  // "a, b" gives "b"; a list that ends in a comma has an empty last item and falls back to the
  // peer.
  return last.empty() ? request.peer : std::string(last);
}

HttpResponse Portal::handle(const HttpRequest& request) {
  const std::string& path = request.path;
  if (path == "/healthz") {
    if (!isGet(request)) return methodNotAllowed("GET");
    int version = 0;
    // The version itself is not used: reading it makes the answer depend on a database that
    // responds.
    StoreStatus status = store_.schemaVersion(&version);
    if (!status.ok()) return storeRefusal(status, false);
    HttpResponse response;
    response.contentType = "text/plain; charset=utf-8";
    response.body = "ok\n";
    return response;
  }
  if (path == config_.redirectPath) {
    if (!isGet(request)) return methodNotAllowed("GET");
    return redirect(request);
  }
  bool api = path.rfind("/api/v1/games/", 0) == 0;
  if (api || path.rfind("/games/", 0) == 0) {
    std::vector<std::string_view> segments = splitPath(path);
    size_t first = api ? 2 : 0;  // the index of "games"
    const GameConfig* game = segments.size() > first + 1
                                 ? config_.findGame(segments[first + 1])
                                 : nullptr;
    // Cannot wrap below zero: both prefixes end in a slash, so splitPath() yields at least one
    // segment after "games", if only an empty one. rest counts the segments after the game's name.
    size_t rest = segments.size() - first - 2;
    uint32_t level = 0;
    // Accepts "/games/x" (rest 0) and "/games/x/" (rest 1, the last segment empty); the API has no
    // page at this place.
    bool page =
        game && !api && (rest == 0 || (rest == 1 && segments.back().empty()));
    // The page "/games/x/levels/3" has rest 2, the API's "/api/v1/games/x/levels/3/scores" has
    // rest 3. Testing rest >= 2 first keeps the two indexes after it within segments.
    bool board =
        game && rest >= 2 && segments[first + 2] == "levels" &&
        readLevel(segments[first + 3], &level) &&
        (api ? rest == 3 && segments[first + 4] == "scores" : rest == 2);
    if (!page && !board) {
      std::string reason = game ? "No such page." : "No such game.";
      return api ? jsonRefusal(404, reason) : refusal(404, reason);
    }
    if (!isGet(request)) return methodNotAllowed("GET");
    return page ? gamePage(*game) : levelPage(*game, level, request, api);
  }
  // Games may share a postPath. The match here only shows that the path takes posts; post() picks
  // the game from event1. The clock is read once, so the rate limits and the stored time of
  // receipt agree.
  for (const GameConfig& game : config_.games) {
    if (game.postPath != path) continue;
    if (request.method != "POST") return methodNotAllowed("POST");
    return post(request, clock_());
  }
  return refusal(404, "No such page.");
}

HttpResponse Portal::redirect(const HttpRequest& request) {
  FormFields query;
  std::string error;
  const GameConfig* game = nullptr;
  std::string target = "/";
  if (query.parse(request.query, &error)) {
    const std::string* event1 = query.find("event1");
    const std::string* event2 = query.find("event2");
    const std::string* mark = query.find("kvp");
    const std::string* go = query.find("goto");
    constexpr std::string_view kGamePrefix = "vovora_";
    // An event1 shorter than the prefix simply compares unequal; "vovora_x" leads to a lookup of
    // "x".
    if (event1 && event1->compare(0, kGamePrefix.size(), kGamePrefix) == 0) {
      game = config_.findGame(
          std::string_view(*event1).substr(kGamePrefix.size()));
    }
    if (game) target = "/games/" + encodePathSegment(game->name);
    // A local goto wins over the game's page, even when the game is unknown; any other goto is
    // ignored and the earlier target stays.
    if (go && isLocalPath(*go)) target = locationText(*go);
    // Only the links of known games are counted, with bounded values and
    // within the address's rate limit, so that made-up links cannot grow
    // the table; the player is sent on in any case.
    std::string event = event2 ? *event2 : "";
    std::string distribution = mark ? *mark : "";
    if (game && event.size() <= kMaxEventBytes &&
        distribution.size() <= kMaxMarkBytes) {
      int retryAfter = 0;
      if (addressLimiter_.take(clientAddress(request), clock_(), &retryAfter)) {
        StoreStatus counted =
            store_.countRedirect(game->name, distribution, event);
        // A lost count must not keep the player from the leaderboard.
        if (!counted.ok()) {
          fprintf(stderr, "ruvoreviv-portal: database: %s\n",
                  counted.message.c_str());
        }
      }
    }
  }
  HttpResponse response;
  response.status = 302;
  response.headers.emplace_back("Location", target);
  // The target may come from the query, so it is escaped again for HTML: percent-encoding leaves
  // "&" and "'" as they are.
  response.body = htmlPage(
      "Found", "<p><a href=\"" + escapeHtml(target) + "\">Continue</a></p>");
  return response;
}

}  // namespace ruvoreviv::portal
