// The receiver's whole request path over arbitrary requests: routing, the
// query and the form body, the payload check, the score document, the
// rules, the store and every answer page, the leaderboards and the
// redirect link. A flag byte can have the body's document signed with the
// game's signing string, so that what lies behind the signature is reached
// too. Every answer must keep to the receiver's promises: a known status,
// a redirect only to a path of this portal, no signing string in any
// answer that the request did not hold itself, and no markup of the
// request's in a page.
//
// Input: one flag byte (bits 0-2 the method, bit 3 sign the document,
// bit 4 body too large, bits 5-6 the content type), then the path, the
// query and the X-Forwarded-For header, each ended by a line break, then
// the body.
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "portal/payload_check.h"
#include "portal/receiver/portal.h"
#include "portal/store/sqlite_store.h"

namespace {

using namespace ruvoreviv::portal;

constexpr char kSigningString[] = "fUzZ-S1gn!";
constexpr const char* kMethods[] = {"GET",    "POST",    "PUT",   "HEAD",
                                    "DELETE", "OPTIONS", "PATCH", "BREW"};
constexpr const char* kTypes[] = {
    "application/x-www-form-urlencoded",
    "Application/X-WWW-Form-Urlencoded; charset=windows-1252", "text/plain",
    ""};

struct Receiver {
  std::string folder;
  PortalConfig config;
  std::unique_ptr<Store> store;
  std::unique_ptr<Portal> portal;

  Receiver() {
    // Memory-backed where there is such a folder: the store syncs every
    // commit.
    std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    folder = (base / "ruvoreviv-portal-fuzz-XXXXXX").string();
    if (!mkdtemp(folder.data())) abort();
    config.trustedProxies = {"127.0.0.1"};
    config.perAddress = {1e9, 1000000000};
    config.perMachine = {1e9, 1000000000};
    GameConfig game;
    game.name = "puzzle_demo";
    game.signingString = kSigningString;
    game.postPath = "/vovora/score_post.php";
    game.rules.maxPointsPerSecond = 100;
    game.rules.pointsPerInputEvent = 50;
    game.levels = {{1, "Mittel", {}}};
    game.levels[0].rules.minPlayTimeMs = 1000;
    config.games.push_back(game);
    std::string error;
    store = openSqliteStore(folder + "/fuzz.db", &error);
    if (!store || !store->migrate().ok()) abort();
    portal = std::make_unique<Portal>(config, *store,
                                      [] { return int64_t(1700000000000); });
  }
  ~Receiver() {
    portal.reset();
    store.reset();
    std::filesystem::remove_all(folder);
  }
};

bool knownStatus(int status) {
  for (int known : {200, 302, 400, 403, 404, 405, 413, 415, 429}) {
    if (status == known) return true;
  }
  return false;
}

// Takes the text up to the next line break off the front of rest.
std::string line(std::string_view& rest) {
  size_t end = rest.find('\n');
  std::string text(rest.substr(0, end));
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Receiver receiver;
  if (size == 0) return 0;
  uint8_t flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  HttpRequest request;
  request.method = kMethods[flags & 7];
  request.path = line(rest);
  request.query = line(rest);
  request.forwardedFor = line(rest);
  request.peer = "127.0.0.1";
  request.contentType = kTypes[(flags >> 5) & 3];
  request.bodyTooLarge = (flags & 0x10) != 0;
  if (flags & 0x08) {
    std::string encoded = base64Encode(rest);
    request.body = "Data1=" + md5UpperHex(kSigningString + encoded);
    for (char c : encoded) {
      request.body += c == '+' ? "%2B" : c == '/' ? "%2F" : std::string(1, c);
    }
  } else {
    request.body = std::string(rest);
  }

  HttpResponse response = receiver.portal->handle(request);
  if (!knownStatus(response.status)) abort();
  // The signing string is never told, unless the request held it itself.
  std::string sent =
      request.path + request.query + request.forwardedFor + std::string(rest);
  if (sent.find(kSigningString) == std::string::npos &&
      response.body.find(kSigningString) != std::string::npos) {
    abort();
  }
  // Markup of the request's own reaches no page unescaped.
  if (response.body.find("<fuzz") != std::string::npos) abort();
  for (const auto& [name, value] : response.headers) {
    if (name != "Location") continue;
    if (response.status != 302 || value.empty() || value[0] != '/' ||
        (value.size() > 1 && (value[1] == '/' || value[1] == '\\')) ||
        value.find_first_of("\\\r\n\t") != std::string::npos) {
      abort();
    }
  }
  return 0;
}
