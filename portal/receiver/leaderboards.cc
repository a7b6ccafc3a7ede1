// The leaderboards: a game's levels, a level's ranking as a page and as
// JSON, page by page, and a player's place on it with the lines around.
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "portal/clean_text.h"
#include "portal/receiver/answers.h"
#include "portal/receiver/board_cursor.h"
#include "portal/receiver/clock.h"
#include "portal/receiver/form.h"
#include "portal/receiver/html.h"
#include "portal/receiver/portal.h"

namespace ruvoreviv::portal {
namespace {

constexpr uint32_t kMaxLimit = 100;
// Deeper pages go on with after=, whose cost does not grow with the depth.
constexpr uint32_t kMaxOffset = 1000;
constexpr uint32_t kMaxAround = 50;
constexpr uint32_t kDefaultAround = 5;

// These words are used in both directions: readBoardRequest accepts them as period=, and
// periodLinks and the JSON answers write them. A word changed here must change there too, or the
// pages' own links would be refused. Period::All falls under default.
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

// Reads a plain decimal number from least to most, both ends included. *out is written only on
// success, so a refused text leaves the caller's value as it was. Leading zeros pass: "007" is
// read as 7.
bool readNumber(const std::string& text, uint32_t least, uint32_t most,
                uint32_t* out) {
  // With one to seven digits and nothing else, std::stoul can neither throw nor overflow. Left to
  // itself it would also skip leading spaces and take a sign, so that "-1" would wrap to a huge
  // value.
  if (text.empty() || text.size() > 7 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  unsigned long value = std::stoul(text);
  if (value < least || value > most) return false;
  *out = static_cast<uint32_t>(value);
  return true;
}

// The initial values are the defaults: readBoardRequest writes a field only when its parameter is
// present, so an empty query gives the first ten lines of the all-time board.
struct BoardRequest {
  Period period = Period::All;
  uint32_t limit = 10;
  uint32_t offset = 0;
  std::string afterText;  // as given
  std::optional<BoardKey> after;
  // Comes out of the same token as after, and goes to the store together with it.
  uint32_t afterRank = 0;
  // The rank route's.
  std::string machineId;
  std::string name;
  uint32_t around = kDefaultAround;
};

// False, with error set, when a parameter is not one the board knows.
bool readBoardRequest(const std::string& query, bool place,
                      BoardRequest* board, std::string* error) {
  // The parser gets error itself, so a malformed query is reported in the parser's words, not in
  // one of the texts below.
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
  // The rank route reads its own three parameters and returns before limit, offset and after are
  // looked at. The level route in turn never looks at machine, name or around.
  if (place) {
    const std::string* machine = fields.find("machine");
    const std::string* name = fields.find("name");
    const std::string* around = fields.find("around");
    // A missing id and a malformed one get the same answer. The null test has to come first, as
    // find gives a null pointer for an absent field.
    if (!machine || !readMachineId(*machine, &board->machineId)) {
      *error = "machine must be the player's 32 hexadecimal digits";
      return false;
    }
    if (!name || !isCleanText(*name)) {
      *error = "name must be the player's name, as UTF-8";
      return false;
    }
    board->name = *name;
    if (around && !readNumber(*around, 0, kMaxAround, &board->around)) {
      *error = "around must be a number from 0 to " + std::to_string(kMaxAround);
      return false;
    }
    return true;
  }
  const std::string* limit = fields.find("limit");
  // The lower bound of 1 matters to levelPage: with a limit of 0 an empty result would count as a
  // full page, and rows.back() would be called on an empty vector.
  if (limit && !readNumber(*limit, 1, kMaxLimit, &board->limit)) {
    *error = "limit must be a number from 1 to " + std::to_string(kMaxLimit);
    return false;
  }
  const std::string* offset = fields.find("offset");
  if (offset && !readNumber(*offset, 0, kMaxOffset, &board->offset)) {
    *error = "offset must be a number from 0 to " + std::to_string(kMaxOffset) +
             "; deeper pages follow the previous page's after=";
    return false;
  }
  if (const std::string* after = fields.find("after")) {
    // Read into a local first, so that after stays empty unless the whole token was good.
    BoardKey key;
    if (!readCursor(*after, &board->afterRank, &key)) {
      *error = "after must be a token of a previous page";
      return false;
    }
    board->after = key;
    board->afterText = *after;
  }
  return true;
}

// "2024-05-01 12:00", to the minute.
std::string receivedText(int64_t ms) {
  // The first 16 characters run up to the minutes, and index 10 is the T between date and time,
  // which becomes a space. Seconds are cut off, not rounded.
  std::string text = isoTime(ms).substr(0, 16);
  text[10] = ' ';
  return text;
}

// The query is appended as it stands, so its values must already fit in a URL. The result is not
// escaped for HTML: callers pass it through escapeHtml, which the & between parameters needs.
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
  // The set merges the levels the store knows with the configured ones, sorted and without
  // duplicates: stored 3 and 1 with configured 1 and 2 give 1, 2, 3. A level missing from the
  // configuration is therefore still listed.
  std::set<uint32_t> levels(stored.begin(), stored.end());
  for (const LevelConfig& level : game.levels) levels.insert(level.level);
  std::string body =
      "<h1>" + escapeHtml(game.name) + "</h1>\n<ul id=\"levels\">";
  for (uint32_t level : levels) {
    body += "\n<li><a href=\"" + escapeHtml(levelLink(game, level, "")) +
            "\">" + escapeHtml(game.caption(level)) + "</a></li>";
  }
  body += "\n</ul>";
  // Shown only when neither the store nor the configuration names a level; a configured level
  // without results still gets its link.
  if (levels.empty()) body += "\n<p>No results yet.</p>";
  HttpResponse response;
  response.body = htmlPage(escapeHtml(game.name), body);
  return response;
}

// The machine id goes in unencoded, so it must consist of characters that are plain in a URL, as
// hexadecimal digits are. As with levelLink, the result still needs escapeHtml before it goes into
// a page.
std::string placeLink(const GameConfig& game, uint32_t level,
                              const std::string& machineId,
                              const std::string& name) {
  return "/games/" + encodePathSegment(game.name) + "/levels/" +
         std::to_string(level) + "/rank?machine=" + machineId +
         "&name=" + encodePathSegment(name);
}

namespace {

nlohmann::ordered_json jsonLines(const std::vector<RankedEntry>& rows) {
  // Made an array explicitly, so that no rows come out as [] and not as null. The ordered type
  // keeps the keys in the order written below.
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  for (const RankedEntry& row : rows) {
    lines.push_back({{"rank", row.rank},
                     {"name", row.name},
                     {"points", row.points},
                     {"playTimeMs", row.playTimeMs},
                     {"receivedAt", isoTime(row.receivedAtMs)}});
  }
  return lines;
}

HttpResponse jsonAnswer(const nlohmann::ordered_json& answer) {
  HttpResponse response;
  response.contentType = "application/json";
  // An indent of -1 puts everything on one line, and non-ASCII text stays UTF-8. With the replace
  // handler, a name holding invalid UTF-8 gets replacement characters; the default handler would
  // throw and lose the whole answer.
  response.body = answer.dump(-1, ' ', false,
                              nlohmann::ordered_json::error_handler_t::replace) +
                  "\n";
  return response;
}

// The table of lines; the line of marked's id, if any, marked.
std::string htmlLines(const std::vector<RankedEntry>& rows, int64_t marked) {
  std::string body =
      "<table id=\"scores\"><tr><th>Rank</th><th>Name</th>"
      "<th>Points</th><th>Play time</th><th>Received (UTC)</th></tr>";
  for (const RankedEntry& row : rows) {
    // Play time is cut to tenths, not rounded: 12345 ms gives 12345 / 1000 = 12 and 12345 / 100 %
    // 10 = 3, so "12.3 s", and 12399 ms gives the same.
    body += std::string(row.id == marked ? "\n<tr id=\"you\"><td>"
                                         : "\n<tr><td>") +
            std::to_string(row.rank) + "</td><td>" + escapeHtml(row.name) +
            "</td><td>" + std::to_string(row.points) + "</td><td>" +
            std::to_string(row.playTimeMs / 1000) + "." +
            std::to_string(row.playTimeMs / 100 % 10) + " s</td><td>" +
            receivedText(row.receivedAtMs) + "</td></tr>";
  }
  return body + "\n</table>";
}

// The links to the level's periods, the one shown in bold.
std::string periodLinks(const GameConfig& game, uint32_t level,
                        Period shown) {
  std::string links = "<p>";
  for (Period period : {Period::All, Period::Week, Period::Day}) {
    std::string name = periodName(period);
    // The links carry the period alone, so changing it starts again at the top of that board with
    // the default limit; a cursor from one period is not taken into another.
    links += period == shown
                 ? " <b>" + name + "</b>"
                 : " <a href=\"" +
                       escapeHtml(levelLink(game, level, "period=" + name)) +
                       "\">" + name + "</a>";
  }
  return links + "</p>";
}

std::string allLevelsLink(const GameConfig& game) {
  return "\n<p><a href=\"/games/" + escapeHtml(encodePathSegment(game.name)) +
         "\">All levels</a></p>";
}

}  // namespace

// Answers a level's ranking as a page or as JSON from the same rows. They come from boards_ when
// it holds them for this query and change mark, otherwise from the store.
HttpResponse Portal::levelPage(const GameConfig& game, uint32_t level,
                               const HttpRequest& request, bool json) {
  BoardRequest board;
  std::string error;
  if (!readBoardRequest(request.query, false, &board, &error)) {
    return json ? jsonRefusal(400, error) : refusal(400, error);
  }
  LeaderboardQuery query;
  query.game = game.name;
  query.level = level;
  query.period = board.period;
  query.nowMs = clock_();
  query.limit = board.limit;
  query.offset = board.offset;
  query.after = board.after;
  query.afterRank = board.afterRank;
  std::vector<RankedEntry> rows;
  uint64_t mark = 0;
  // The mark is read before the rows. If a result arrives in between, newer rows are kept under
  // the older mark, which costs at most a repeated read; the other order could file old rows under
  // the new mark. A failure to get the mark only bypasses the cache.
  bool cacheable = BoardCache::keeps(query) && store_.changeMark(&mark).ok();
  if (!cacheable || !boards_.find(query, mark, &rows)) {
    StoreStatus status = store_.leaderboard(query, &rows);
    if (!status.ok()) return storeFailed(status, json);
    if (cacheable) boards_.keep(query, mark, rows);
  }
  // A full page may have a next one.
  std::string next =
      rows.size() == board.limit ? cursorText(rows.back()) : std::string();

  if (json) {
    nlohmann::ordered_json answer = {{"game", game.name},
                                     {"level", level},
                                     {"period", periodName(board.period)},
                                     {"scores", jsonLines(rows)}};
    // The key is left out when the page was not full, so a client can stop paging once it is
    // missing. Its value is what the client sends back as after=.
    if (!next.empty()) answer["next"] = next;
    return jsonAnswer(answer);
  }

  // Escaped once here, then used both in the heading and as the title given to htmlPage; escaping
  // it again would show entities to the reader.
  std::string title = escapeHtml(game.name + ": " + game.caption(level));
  std::string body = "<h1>" + title + "</h1>\n" +
                     periodLinks(game, level, board.period) + "\n" +
                     htmlLines(rows, 0);
  if (rows.empty()) body += "\n<p>No results yet.</p>";
  // The link repeats period and limit so that the next page continues the same board at the same
  // size. Offset is left out, because the cursor already marks where to go on.
  if (!next.empty()) {
    body += "\n<p><a id=\"next\" href=\"" +
            escapeHtml(levelLink(game, level,
                                 "period=" + std::string(periodName(
                                                 board.period)) +
                                     "&limit=" + std::to_string(board.limit) +
                                     "&after=" + next)) +
            "\">Next page</a></p>";
  }
  body += allLevelsLink(game);
  HttpResponse response;
  response.body = htmlPage(title, body);
  return response;
}

// Works like levelPage, but asks the store each time without going through boards_.
HttpResponse Portal::placePage(const GameConfig& game, uint32_t level,
                               const HttpRequest& request, bool json) {
  BoardRequest board;
  std::string error;
  if (!readBoardRequest(request.query, true, &board, &error)) {
    return json ? jsonRefusal(400, error) : refusal(400, error);
  }
  PlaceQuery query;
  query.game = game.name;
  query.level = level;
  query.period = board.period;
  query.nowMs = clock_();
  query.machineId = board.machineId;
  query.name = board.name;
  query.around = board.around;
  Place place;
  StoreStatus status = store_.place(query, &place);
  if (!status.ok()) return storeFailed(status, json);
  // The store call succeeded here, so an unlisted player is a 404 of its own, apart from a store
  // failure. What follows may rely on place.player.
  if (!place.found) {
    std::string reason =
        "This player has no listed result on this board in this period.";
    return json ? jsonRefusal(404, reason) : refusal(404, reason);
  }
  if (json) {
    return jsonAnswer({{"game", game.name},
                       {"level", level},
                       {"period", periodName(board.period)},
                       {"rank", place.player.rank},
                       {"points", place.player.points},
                       {"scores", jsonLines(place.lines)}});
  }
  // Passing the player's own id to htmlLines marks that row among its neighbours. The link to the
  // whole board names no period, so it leads to the all-time board even from a day's or week's
  // place.
  std::string title = escapeHtml(game.name + ": " + game.caption(level));
  std::string body = "<h1>" + title + "</h1>\n<p id=\"place\">" +
                     escapeHtml(place.player.name) + " is number " +
                     std::to_string(place.player.rank) + " (" +
                     periodName(board.period) + ").</p>\n" +
                     htmlLines(place.lines, place.player.id) +
                     "\n<p><a href=\"" +
                     escapeHtml(levelLink(game, level, "")) +
                     "\">The whole board</a></p>" + allLevelsLink(game);
  HttpResponse response;
  response.body = htmlPage(title, body);
  return response;
}

}  // namespace ruvoreviv::portal
