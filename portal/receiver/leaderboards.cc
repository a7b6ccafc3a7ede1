// The leaderboards: a game's levels, a level's ranking as a page, and the
// same ranking as JSON.
#include <nlohmann/json.hpp>
#include <set>

#include "portal/receiver/answers.h"
#include "portal/receiver/clock.h"
#include "portal/receiver/form.h"
#include "portal/receiver/html.h"
#include "portal/receiver/portal.h"

namespace ruvoreviv::portal {
namespace {

constexpr uint32_t kMaxLimit = 100;
constexpr uint32_t kMaxOffset = 1000000;

const char* periodName(Period period) {
  switch (period) {
    case Period::Day:
      return "day";
    case Period::Week:
      return "week";
    default:
      return "all";
  }
}

bool readNumber(const std::string& text, uint32_t least, uint32_t most,
                uint32_t* out) {
  if (text.empty() || text.size() > 7 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  unsigned long value = std::stoul(text);
  if (value < least || value > most) return false;
  *out = static_cast<uint32_t>(value);
  return true;
}

struct BoardRequest {
  Period period = Period::All;
  uint32_t limit = 10;
  uint32_t offset = 0;
};

// False, with error set, when a parameter is not one the board knows.
bool readBoardRequest(const std::string& query, BoardRequest* board,
                      std::string* error) {
  FormFields fields;
  if (!fields.parse(query, error)) return false;
  if (const std::string* period = fields.find("period")) {
    if (*period == "day") {
      board->period = Period::Day;
    } else if (*period == "week") {
      board->period = Period::Week;
    } else if (*period != "all") {
      *error = "period must be all, day or week";
      return false;
    }
  }
  const std::string* limit = fields.find("limit");
  if (limit && !readNumber(*limit, 1, kMaxLimit, &board->limit)) {
    *error = "limit must be a number from 1 to " + std::to_string(kMaxLimit);
    return false;
  }
  const std::string* offset = fields.find("offset");
  if (offset && !readNumber(*offset, 0, kMaxOffset, &board->offset)) {
    *error = "offset must be a number from 0 to " + std::to_string(kMaxOffset);
    return false;
  }
  return true;
}

// "2024-05-01 12:00", to the minute.
std::string receivedText(int64_t ms) {
  std::string text = isoTime(ms).substr(0, 16);
  text[10] = ' ';
  return text;
}

std::string levelLink(const GameConfig& game, uint32_t level,
                      const std::string& query) {
  return "/games/" + encodePathSegment(game.name) + "/levels/" +
         std::to_string(level) + (query.empty() ? "" : "?" + query);
}

}  // namespace

HttpResponse Portal::gamePage(const GameConfig& game) {
  std::vector<uint32_t> stored;
  StoreStatus status = store_.levels(game.name, &stored);
  if (!status.ok()) return storeFailed(status, false);
  std::set<uint32_t> levels(stored.begin(), stored.end());
  for (const LevelConfig& level : game.levels) levels.insert(level.level);
  std::string body =
      "<h1>" + escapeHtml(game.name) + "</h1>\n<ul id=\"levels\">";
  for (uint32_t level : levels) {
    body += "\n<li><a href=\"" + escapeHtml(levelLink(game, level, "")) +
            "\">" + escapeHtml(game.caption(level)) + "</a></li>";
  }
  body += "\n</ul>";
  if (levels.empty()) body += "\n<p>No results yet.</p>";
  HttpResponse response;
  response.body = htmlPage(escapeHtml(game.name), body);
  return response;
}

HttpResponse Portal::levelPage(const GameConfig& game, uint32_t level,
                               const HttpRequest& request, bool json) {
  BoardRequest board;
  std::string error;
  if (!readBoardRequest(request.query, &board, &error)) {
    return json ? jsonRefusal(400, error) : refusal(400, error);
  }
  LeaderboardQuery query;
  query.game = game.name;
  query.level = level;
  query.sinceMs = periodStartMs(clock_(), board.period);
  query.limit = board.limit;
  query.offset = board.offset;
  std::vector<RankedEntry> rows;
  StoreStatus status = store_.leaderboard(query, &rows);
  if (!status.ok()) return storeFailed(status, json);

  HttpResponse response;
  if (json) {
    nlohmann::ordered_json scores = nlohmann::ordered_json::array();
    for (const RankedEntry& row : rows) {
      scores.push_back({{"rank", row.rank},
                        {"name", row.name},
                        {"points", row.points},
                        {"playTimeMs", row.playTimeMs},
                        {"receivedAt", isoTime(row.receivedAtMs)}});
    }
    nlohmann::ordered_json answer = {{"game", game.name},
                                     {"level", level},
                                     {"period", periodName(board.period)},
                                     {"scores", scores}};
    response.contentType = "application/json";
    response.body =
        answer.dump(-1, ' ', false,
                    nlohmann::ordered_json::error_handler_t::replace) +
        "\n";
    return response;
  }

  std::string title = escapeHtml(game.name + ": " + game.caption(level));
  std::string body = "<h1>" + title + "</h1>\n<p>";
  for (Period period : {Period::All, Period::Week, Period::Day}) {
    std::string name = periodName(period);
    body += period == board.period
                ? " <b>" + name + "</b>"
                : " <a href=\"" +
                      escapeHtml(levelLink(game, level, "period=" + name)) +
                      "\">" + name + "</a>";
  }
  body +=
      "</p>\n<table id=\"scores\"><tr><th>Rank</th><th>Name</th>"
      "<th>Points</th><th>Play time</th><th>Received (UTC)</th></tr>";
  for (const RankedEntry& row : rows) {
    body += "\n<tr><td>" + std::to_string(row.rank) + "</td><td>" +
            escapeHtml(row.name) + "</td><td>" + std::to_string(row.points) +
            "</td><td>" + std::to_string(row.playTimeMs / 1000) + "." +
            std::to_string(row.playTimeMs / 100 % 10) + " s</td><td>" +
            receivedText(row.receivedAtMs) + "</td></tr>";
  }
  body += "\n</table>";
  if (rows.empty()) body += "\n<p>No results yet.</p>";
  body += "\n<p><a href=\"/games/" + escapeHtml(encodePathSegment(game.name)) +
          "\">All levels</a></p>";
  response.body = htmlPage(title, body);
  return response;
}

}  // namespace ruvoreviv::portal
