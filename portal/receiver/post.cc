// The post of a game's send page: checked in the order of the cheapest
// refusal first on the thread that read it, queued for the store's next
// durable commit, answered with a page for the player once that commit is
// made.
#include <algorithm>
#include <set>

#include "portal/payload_check.h"
#include "portal/receiver/answers.h"
#include "portal/receiver/form.h"
#include "portal/receiver/html.h"
#include "portal/receiver/portal.h"
#include "portal/receiver/rules.h"
#include "portal/windows1252.h"

namespace ruvoreviv::portal {
namespace {

// Longer values than the library ever writes are not a game's.
constexpr size_t kMaxNameBytes = 32;
// Like the name limit, this counts the bytes of the windows-1252 text as parsed; the UTF-8 made
// from it further on may be longer.
constexpr size_t kMaxVersionBytes = 128;

// Only the media type counts: "Application/X-WWW-Form-Urlencoded ; charset=utf-8" is cut at the
// semicolon, loses its trailing space and is lowered before the comparison. Without a semicolon
// find gives npos, which keeps the whole value.
bool isFormType(const std::string& contentType) {
  std::string type = contentType.substr(0, contentType.find(';'));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return type == "application/x-www-form-urlencoded";
}

std::string uncleanText(const std::string& field) {
  return "The text of " + field +
         " holds a NUL or a byte that windows-1252 leaves unassigned.";
}

const char* outcomeText(InsertOutcome outcome) {
  switch (outcome) {
    case InsertOutcome::New:
      return "recorded";
    case InsertOutcome::Held:
      return "held for review";
    default:
      return "already recorded";
  }
}

// Reads entries and outcomes in parallel: outcomes[i] must be the result of entries[i], so the
// store has to give one outcome per entry, in the order queued.
std::string answerPage(const GameConfig& game,
                       const std::vector<NewEntry>& entries,
                       const std::vector<InsertOutcome>& outcomes) {
  // The slots are the numbers of InsertOutcome, read below as 0 new, 1 held and 2 already
  // recorded. Reordering the enum would swap the totals, and a fourth value would be counted past
  // the array.
  size_t counts[3] = {0, 0, 0};
  for (InsertOutcome outcome : outcomes) ++counts[static_cast<int>(outcome)];
  std::string body = "<h1>Results received</h1>\n<p id=\"summary\">";
  body += std::to_string(counts[0]) + " new, " + std::to_string(counts[2]) +
          " already recorded, " + std::to_string(counts[1]) +
          " held for review.</p>\n";
  if (counts[1] > 0) {
    body +=
        "<p>Held results are checked by the portal before they are listed."
        "</p>\n";
  }
  body +=
      "<table id=\"results\"><tr><th>Level</th><th>Name</th><th>Points</th>"
      "<th>Result</th></tr>\n";
  std::set<uint32_t> levels;
  // Each listed player's place on each of its levels, once.
  std::set<std::pair<uint32_t, std::string>> placed;
  std::string places;
  for (size_t i = 0; i < entries.size(); ++i) {
    const NewEntry& entry = entries[i];
    levels.insert(entry.level);
    body += "<tr><td>" + escapeHtml(game.caption(entry.level)) + "</td><td>" +
            escapeHtml(entry.name) + "</td><td>" +
            std::to_string(entry.points) + "</td><td>" +
            outcomeText(outcomes[i]) + "</td></tr>\n";
    // Held entries are not on the board, so they get no link. They are tested before the insert,
    // so that a held entry does not use up the pair for a listed one of the same level and name.
    if (outcomes[i] != InsertOutcome::Held &&
        placed.insert({entry.level, entry.name}).second) {
      places += " <a href=\"" +
                escapeHtml(placeLink(game, entry.level, entry.machineId,
                                     entry.name)) +
                "\">" + escapeHtml(entry.name) + ", " +
                escapeHtml(game.caption(entry.level)) + "</a>";
    }
  }
  body += "</table>\n<p>Leaderboards:";
  std::string base = "/games/" + encodePathSegment(game.name) + "/levels/";
  for (uint32_t level : levels) {
    body += " <a href=\"" + escapeHtml(base + std::to_string(level)) + "\">" +
            escapeHtml(game.caption(level)) + "</a>";
  }
  body += "</p>";
  if (!places.empty()) body += "\n<p id=\"places\">Find my place:" + places + "</p>";
  return htmlPage("Results received", body);
}

}  // namespace

// Each refusal returns as it responds, so respond is called once, here or in the store's callback.
// A post is taken whole or not at all: one bad name refuses its other scores too, before anything
// is queued.
void Portal::post(const HttpRequest& request, int64_t now, Respond respond) {
  if (request.bodyTooLarge) {
    return respond(refusal(413, "The body is larger than " +
                                    std::to_string(kMaxBodyBytes / 1024) +
                                    " KiB."));
  }
  if (!isFormType(request.contentType)) {
    return respond(
        refusal(415, "The body must be application/x-www-form-urlencoded."));
  }
  FormFields query;
  std::string error;
  if (!query.parse(request.query, &error)) {
    return respond(refusal(400, "The query holds " + error + "."));
  }
  const std::string* event1 = query.find("event1");
  const std::string* event2 = query.find("event2");
  const std::string* mark = query.find("kvp");
  constexpr std::string_view kGamePrefix = "vovora_";
  // A value shorter than the prefix, such as "vov", compares unequal, so the substr below stays
  // within the text. "vovora_abc" asks for the game "abc".
  if (!event1 || event1->compare(0, kGamePrefix.size(), kGamePrefix) != 0) {
    return respond(refusal(400, "The query has no event1=vovora_<game>."));
  }
  const GameConfig* game =
      config_.findGame(std::string_view(*event1).substr(kGamePrefix.size()));
  // Games may share a post path, for which routesOf makes a single route, so the route does not
  // tell the game. The one named in the query must itself post to this path.
  if (!game || game->postPath != request.path) {
    return respond(refusal(404, "No such game posts here."));
  }
  if (!event2 || *event2 != "post") {
    return respond(refusal(400, "The query has no event2=post."));
  }
  if (mark && mark->size() > kMaxMarkBytes) {
    return respond(refusal(400, "The distribution mark (kvp) is too long."));
  }
  FormFields body;
  if (!body.parse(request.body, &error)) {
    return respond(refusal(400, "The body holds " + error + "."));
  }
  const std::string* data1 = body.find("Data1");
  if (!data1) return respond(refusal(400, "The body has no field Data1."));
  // The signature is checked with the game's own signing string, so the game has to be found from
  // the query first.
  PayloadResult checked = checkPayload(*data1, game->signingString);
  if (checked.status == PayloadStatus::BadSignature) {
    return respond(refusal(403, "The signature of Data1 does not match."));
  }
  if (checked.status != PayloadStatus::Valid) {
    return respond(
        refusal(400, "Data1 is not a score document: " + checked.message));
  }
  const ScoreDocument& document = checked.scores;
  if (document.gameVersion.size() > kMaxVersionBytes) {
    return respond(refusal(400, "The game version is too long."));
  }
  for (const PortalScore& score : document.scores) {
    if (score.name.size() > kMaxNameBytes) {
      return respond(refusal(400, "A name is longer than 32 bytes."));
    }
  }
  // Stored text is valid UTF-8 without NUL (store/store.h).
  std::string version;
  std::string distribution;
  std::vector<std::string> names(document.scores.size());
  if (!windows1252ToCleanUtf8(document.gameVersion, &version)) {
    return respond(refusal(400, uncleanText("the game version (GAMEVER)")));
  }
  // A missing kvp is treated like an empty one.
  if (!windows1252ToCleanUtf8(mark ? *mark : "", &distribution)) {
    return respond(refusal(400, uncleanText("the distribution mark (kvp)")));
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (!windows1252ToCleanUtf8(document.scores[i].name, &names[i])) {
      return respond(refusal(400, uncleanText("a name (Name)")));
    }
  }
  int retryAfter = 0;
  // Taken only after the signature and texts have passed: a post refused above costs the computer
  // no token, and one with a bad signature cannot use up the tokens of the machine it names.
  if (!machineLimiter_.take(document.machineId, now, &retryAfter)) {
    metrics_->rateLimited(RateLimited::Machine);
    return respond(retryLater(
        refusal(429, "Too many posts from this computer; try again later."),
        retryAfter));
  }

  std::vector<NewEntry> entries;
  entries.reserve(document.scores.size());
  for (size_t i = 0; i < names.size(); ++i) {
    const PortalScore& score = document.scores[i];
    NewEntry entry;
    entry.game = game->name;
    entry.machineId = document.machineId;
    entry.level = score.level;
    entry.name = std::move(names[i]);
    entry.points = score.points;
    entry.playTimeMs = score.playTimeMs;
    entry.mouseClickCount = score.mouseClickCount;
    entry.keyboardCount = score.keyboardCount;
    entry.mousePathLength = score.mousePathLength;
    entry.mark = distribution;
    entry.gameVersion = version;
    entry.receivedAtMs = now;
    // An entry that breaks a rule is still queued, with the reason; the text is empty when it
    // breaks none.
    entry.heldRule = brokenRule(game->rulesFor(score.level), score);
    entries.push_back(std::move(entry));
  }
  // The store gets this copy and the callback keeps the original for the answer page. It is made
  // in a statement of its own because entries is moved within the argument list below.
  std::vector<NewEntry> stored = entries;
  // The callback may run after this method has returned, so it owns its entries, respond and a
  // share of the metrics, and captures neither this nor the request. Only game is a plain pointer:
  // the configuration must outlive the last pending commit.
  store_.submitEntries(
      std::move(stored),
      [game, entries = std::move(entries), respond = std::move(respond),
       metrics = metrics_](StoreStatus status,
                           std::vector<InsertOutcome> outcomes) {
        if (!status.ok()) {
          metrics->storeFailed(status);
          return respond(storeRefusal(status, false));
        }
        metrics->entriesStored(outcomes);
        HttpResponse response;
        response.body = answerPage(*game, entries, outcomes);
        respond(std::move(response));
      });
}

}  // namespace ruvoreviv::portal
