/*
 * Takes an HTTP request through the receiver: finds its route, checks the method, applies the rate
 * limit of the route's kind and hands over to the health, page, redirect or post code. The answer
 * leaves through a callback instead of a return value, because it may come later from the store's
 * thread; a second handle() blocks until it is there. The callback is wrapped first, so that
 * answers are timed and counted on their way out. Limiters, store and metrics are shared by all
 * requests.
 */
#include "portal/receiver/portal.h"

#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <future>

#include "portal/receiver/answers.h"
#include "portal/receiver/form.h"
#include "portal/receiver/html.h"
#include "portal/windows1252.h"

namespace ruvoreviv::portal {
namespace {

// Limits event2 as it was given, before its conversion to UTF-8, which can make it longer.
constexpr size_t kMaxEventBytes = 64;



HttpResponse methodNotAllowed(const Route& route) {
  std::string reason =
      std::string("This address takes ") + route.method + " only.";
  HttpResponse response =
      route.json ? jsonRefusal(405, reason) : refusal(405, reason);
  // HTTP requires a 405 to name the methods allowed.
  response.headers.emplace_back("Allow", route.method);
  return response;
}

bool takesMethod(const Route& route, const std::string& method) {
  // HEAD is accepted wherever GET is. The string_view makes the second test compare text; two
  // plain char pointers would be compared by address.
  return method == route.method ||
         (method == "HEAD" && std::string_view(route.method) == "GET");
}

// A path on this portal, and nothing a browser could read as another host:
// one leading slash, no second slash or backslash after it, no backslash or
// control character anywhere (browsers drop tabs and line breaks from
// addresses, so "/\t/host" would become "//host").
bool isLocalPath(std::string_view target) {
  // An empty target fails here, as does "games"; "/" and "/games" pass, while "//host" is stopped
  // by the next test.
  if (target.size() < 1 || target[0] != '/') return false;
  if (target.size() > 1 && (target[1] == '/' || target[1] == '\\')) {
    return false;
  }
  for (char c : target) {
    // Where char is signed, a byte from 0x80 up would be negative and fail the test for control
    // characters; the cast lets UTF-8 paths through.
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\\' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

// The bytes of a Location value that HTTP does not carry as they are.
std::string locationText(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : path) {
    unsigned char byte = static_cast<unsigned char>(c);
    // Byte 0xE9 becomes %E9: its high half 14 picks E, its low half 9 picks 9. A percent sign is
    // left alone, so escapes already in the path are not escaped twice. Control characters are not
    // handled here; isLocalPath has refused them before.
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

// Members are initialised in the order the class declares them, so routes_ must be declared ahead
// of metrics_, which is built from it. The post and redirect limiters take the same setting but
// keep separate counts.
Portal::Portal(const PortalConfig& config, ServingStore& store, Clock clock)
    : config_(config),
      store_(store),
      clock_(std::move(clock)),
      routes_(routesOf(config)),
      addressLimiter_(config.perAddress),
      pageLimiter_(config.pagesPerAddress),
      machineLimiter_(config.perMachine),
      redirectLimiter_(config.perAddress),
      metrics_(std::make_shared<PortalMetrics>(routes_)) {}

std::string Portal::metricsText(uint64_t openConnections) {
  return metrics_->text(store_.counters(), openConnections);
}

HttpResponse Portal::storeFailed(const StoreStatus& status, bool json) {
  metrics_->storeFailed(status);
  return storeRefusal(status, json);
}

std::string Portal::clientAddress(const HttpRequest& request) const {
  // The peer must equal a configured entry character for character. For any other peer the
  // forwarded header is ignored, since the client could have written it.
  bool trusted =
      std::find(config_.trustedProxies.begin(), config_.trustedProxies.end(),
                request.peer) != config_.trustedProxies.end();
  if (!trusted || request.forwardedFor.empty()) return request.peer;
  // The proxy appends the address it saw; anything before it is the
  // client's to write.
  std::string_view list = request.forwardedFor;
  // For "a, b" this takes " b", and the trimming below leaves "b". Without a comma the whole value
  // is used.
  size_t comma = list.rfind(',');
  std::string_view last =
      comma == std::string_view::npos ? list : list.substr(comma + 1);
  while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
  while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
  // A list that ends in a comma or holds just spaces leaves nothing, so the proxy's own address
  // stands in.
  return last.empty() ? request.peer : std::string(last);
}

void Portal::handle(const HttpRequest& request, Respond given) {
  auto started = std::chrono::steady_clock::now();
  RouteMatch match = matchRoute(routes_, request.path, config_);
  // match.route points into routes_, so the subtraction gives its index. With no match the index
  // is routes_.size(), the metrics' "none" row.
  size_t routeIndex =
      match.route ? static_cast<size_t>(match.route - routes_.data())
                  : routes_.size();
  // A request with the wrong method is thus left out of the post outcomes, though its 405 is still
  // counted by route.
  bool isPost = match.route && match.route->page == Page::Post &&
                takesMethod(*match.route, request.method);
  // Holds what it needs by value, with a share of the metrics, because it may run after handle()
  // has returned. Counting comes before given, so an answer is in the figures by the time it is
  // passed on.
  Respond respond = [metrics = metrics_, routeIndex, isPost, started,
                     given = std::move(given)](HttpResponse response) {
    metrics->answered(routeIndex, response.status,
                      std::chrono::duration<double>(
                          std::chrono::steady_clock::now() - started)
                          .count());
    if (isPost) metrics->postAnswered(response.status);
    given(std::move(response));
  };
  if (!match.route) {
    std::string reason = match.unknownGame ? "No such game." : "No such page.";
    // The nearest route decides whether the 404 is JSON or a page; without one it is a page.
    bool json = match.nearest && match.nearest->json;
    respond(json ? jsonRefusal(404, reason) : refusal(404, reason));
    return;
  }
  const Route& route = *match.route;
  if (!takesMethod(route, request.method)) {
    respond(methodNotAllowed(route));
    return;
  }
  // Unknown paths and wrong methods have returned by now, so they use up no rate limit.
  int64_t now = clock_();
  RateLimiter* limiter = route.limiter == Limiter::Posts ? &addressLimiter_
                         : route.limiter == Limiter::Redirects
                             ? &redirectLimiter_
                         : route.limiter == Limiter::Pages ? &pageLimiter_
                                                           : nullptr;
  int retryAfter = 0;
  bool withinLimit =
      !limiter || limiter->take(clientAddress(request), now, &retryAfter);
  if (!withinLimit) {
    metrics_->rateLimited(route.limiter == Limiter::Posts ? RateLimited::Address
                          : route.limiter == Limiter::Pages
                              ? RateLimited::Pages
                              : RateLimited::Redirect);
  }
  // Pages are the one kind refused here. A post over its limit is refused in the switch, and a
  // redirect still goes ahead, merely uncounted.
  if (!withinLimit && route.limiter == Limiter::Pages) {
    std::string reason = "Too many pages read from this address; try again later.";
    return respond(retryLater(
        route.json ? jsonRefusal(429, reason) : refusal(429, reason),
        retryAfter));
  }
  switch (route.page) {
    case Page::Health:
      return respond(health());
    case Page::Game:
      return respond(gamePage(*match.game));
    case Page::Level:
    case Page::ScoresApi:
      return respond(levelPage(*match.game, match.level, request,
                               route.page == Page::ScoresApi));
    case Page::Place:
    case Page::PlaceApi:
      return respond(placePage(*match.game, match.level, request,
                               route.page == Page::PlaceApi));
    case Page::Redirect:
      return respond(redirect(request, withinLimit));
    case Page::Post:
      if (!withinLimit) {
        return respond(retryLater(
            refusal(429, "Too many posts from this address; try again later."),
            retryAfter));
      }
      // respond is handed over for good and must not be used here afterwards. now is the same
      // moment the limiter was asked about.
      return post(request, now, std::move(respond));
  }
}

HttpResponse Portal::handle(const HttpRequest& request) {
  // Shared, so that the promise outlives its set_value on the store's
  // thread even after the waiter here has returned.
  auto answered = std::make_shared<std::promise<HttpResponse>>();
  std::future<HttpResponse> answer = answered->get_future();
  handle(request, [answered](HttpResponse response) {
    answered->set_value(std::move(response));
  });
  // Blocks until the callback has run. The local answered keeps the promise alive, so a path that
  // never responded would wait here for ever, and a second response would make set_value throw.
  return answer.get();
}

HttpResponse Portal::health() {
  // "ok" depends on the store answering its probe; a failure is counted and answered through
  // storeFailed.
  StoreStatus status = store_.probe();
  if (!status.ok()) return storeFailed(status, false);
  HttpResponse response;
  response.contentType = "text/plain; charset=utf-8";
  response.body = "ok\n";
  return response;
}

HttpResponse Portal::redirect(const HttpRequest& request, bool withinLimit) {
  FormFields query;
  std::string error;
  const GameConfig* game = nullptr;
  // Where the player goes if the query cannot be parsed or names neither a known game nor a local
  // path.
  std::string target = "/";
  if (query.parse(request.query, &error)) {
    const std::string* event1 = query.find("event1");
    const std::string* event2 = query.find("event2");
    const std::string* mark = query.find("kvp");
    const std::string* go = query.find("goto");
    constexpr std::string_view kGamePrefix = "vovora_";
    // An event1 of "vovora_abc" looks up the game "abc"; without the prefix, game stays null and
    // nothing is counted.
    if (event1 && event1->compare(0, kGamePrefix.size(), kGamePrefix) == 0) {
      game = config_.findGame(
          std::string_view(*event1).substr(kGamePrefix.size()));
    }
    if (game) target = "/games/" + encodePathSegment(game->name);
    // Comes after the game's page so that a usable goto wins over it; one that is not local is
    // ignored.
    if (go && isLocalPath(*go)) target = locationText(*go);
    // Only the links of known games are counted, with bounded values that
    // are text (read as the post reads its mark) and within the address's
    // redirect limit (its own, apart from the posts'), so that made-up
    // links cannot grow the table; the player is sent on in any case.
    const std::string& given = event2 ? *event2 : "";
    // A missing kvp, like a missing event2, is counted as empty text and does not prevent the
    // count.
    const std::string& givenMark = mark ? *mark : "";
    std::string event;
    std::string distribution;
    // The tests stop at the first failure, so the size limits hold before any text is converted,
    // and game is not null once counted is true.
    bool counted = withinLimit && game && given.size() <= kMaxEventBytes &&
                   givenMark.size() <= kMaxMarkBytes &&
                   windows1252ToCleanUtf8(given, &event) &&
                   windows1252ToCleanUtf8(givenMark, &distribution);
    if (counted) {
      StoreStatus stored =
          store_.countRedirect(game->name, distribution, event);
      // A lost count must not keep the player from the leaderboard.
      if (!stored.ok()) {
        // Counted directly instead of through storeFailed, which would also build a refusal that
        // is not wanted here.
        metrics_->storeFailed(stored);
        fprintf(stderr, "ruvoreviv-portal: database: %s\n",
                stored.message.c_str());
      }
    }
  }
  HttpResponse response;
  // A 302 is not cached by default, so a link followed again comes back here and can be counted
  // again.
  response.status = 302;
  response.headers.emplace_back("Location", target);
  // The header takes target as it is, but inside the attribute it needs HTML escaping: the & in
  // "/a?b=1&c=2" has to be written as an entity.
  response.body = htmlPage(
      "Found", "<p><a href=\"" + escapeHtml(target) + "\">Continue</a></p>");
  return response;
}

}  // namespace ruvoreviv::portal
