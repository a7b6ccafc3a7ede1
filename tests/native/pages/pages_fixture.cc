// Writes the library's pages for a known table into a folder, with a
// description of what they should show, for check_pages.py to read with
// real XML and HTML parsers:
//   send_levels.html     send page, three levels
//   send_one_level.html  send page, one level
//   no_scores.html, go_online.html
//   hostile/             the same four pages from a library folder, a
//                        configuration and a distribution mark whose every
//                        name and value holds markup
//   expected.json
#include <stdio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/settings.h"
#include "page_test_support.h"
#include "pages/page_requests.h"

namespace ruvoreviv {
namespace {

struct Row {
  uint32_t level;
  uint32_t index;
  std::string name;
  uint32_t score;
  uint32_t playTime, clicks, keys, path;
};

std::string json(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x80) {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Every quote, angle bracket and ampersand, and the start of markup that
// would run script. The addresses may hold only the apostrophe and the
// ampersand: with the others they count as missing.
constexpr char kHostile[] = "\"'<>&\"><img src=x onerror=alert(1)>";
constexpr char kHostileScoreUrl[] = "/scores.php?g='7'&h=1";
constexpr char kHostilePostUrl[] = "/games/post'&x.php";
constexpr char kHostileVersion[] = "\"'<>&";

// A quoted configuration value, which keeps blanks and quotes.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '/' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string hostileConfig() {
  const std::string hostile = kHostile;
  return std::string("VOvoraUrl=") + kHostileScoreUrl +
         "\r\nVOvoraPostUrl=" + kHostilePostUrl +
         "\r\nGName=" + quoted(hostile) +
         "\r\nGameVer=" + quoted(kHostileVersion) +
         "\r\nVOvoraLvl0=" + quoted("E" + hostile) +
         "\r\nVOvoraLvl1=" + quoted("H" + hostile) +
         "\r\nVOvoraLvl9=" + quoted("M" + hostile) + "\r\n";
}

struct Variant {
  std::string library;  // the library's folder, with its configuration
  std::string distributionMark;
  bool hostile;
};

const char* caption(uint32_t level, bool hostile) {
  static const char* captions[] = {"Easy", "Hard", "", "", "",
                                   "",     "",     "", "", "Master & <Co>"};
  static const std::string hostileCaptions[] = {std::string("E") + kHostile,
                                                std::string("H") + kHostile,
                                                std::string("M") + kHostile};
  if (hostile) {
    return level == 0   ? hostileCaptions[0].c_str()
           : level == 1 ? hostileCaptions[1].c_str()
           : level >= 9 ? hostileCaptions[2].c_str()
                        : "";
  }
  return captions[level < 9 ? level : 9];
}

// Runs one request into folder/name and describes its rows.
std::string writePage(const std::string& folder, const Variant& variant,
                      const std::string& name, uint32_t levels,
                      const std::vector<Row>& rows, bool look) {
  const std::string& library = variant.library;
  TempDirectory temp;
  PagePlatform platform;
  platform.memoryValues.distributionMark = variant.distributionMark;
  platform.setTempDirectory(temp.path() + "/");
  TestTable table(levels, 4);
  for (const Row& row : rows) {
    ScoreRecord& record = table.set(row.level, row.index, row.name, row.score);
    record.playTimeMs = row.playTime;
    record.mouseClickCount = row.clicks;
    record.keyboardCount = row.keys;
    record.mousePathLength = row.path;
  }
  if (look) {
    lookRequest(platform, library.c_str());
  } else {
    sendRequest(platform, library.c_str(), table.table);
  }
  std::filesystem::copy_file(temp.file("kv_vovora.html"), folder + "/" + name);

  std::string out = "{\"levels\": " + std::to_string(levels) + ", \"rows\": [";
  bool first = true;
  for (const Row& row : rows) {
    if (row.score == 0) continue;
    out += first ? "" : ", ";
    first = false;
    out +=
        "{\"name\": " + json(row.name) +
        ", \"points\": " + std::to_string(static_cast<int32_t>(row.score)) +
        ", \"level\": " + std::to_string(row.level < 9 ? row.level : 9) +
        ", \"caption\": " + json(caption(row.level, variant.hostile)) +
        ", \"ptime\": " + std::to_string(static_cast<int32_t>(row.playTime)) +
        ", \"mknum\": " + std::to_string(static_cast<int32_t>(row.clicks)) +
        ", \"kknum\": " + std::to_string(static_cast<int32_t>(row.keys)) +
        ", \"mlen\": " + std::to_string(static_cast<int32_t>(row.path)) + "}";
  }
  return out + "]}";
}

// The four pages of one variant into folder, described as JSON.
std::string writePages(const std::string& folder, const Variant& variant) {
  // In the order the pages list them: level by level, best first.
  const std::vector<Row> rows = {
      {0, 0, "Anna \"A&B\" <1>", 3000, 61000, 12, 34, 5600},
      {0, 2, "O'Neil", 150, 1, 2, 3, 4},
      {1, 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 2147483647, 2147483648u,
       4294967295u, 0, 7},
      {2, 3, "Third", 1, 0, 0, 0, 0},
  };
  std::vector<Row> withZero = rows;
  withZero.push_back({1, 3, "Zero", 0, 5, 5, 5, 5});
  const std::vector<Row> oneLevel = {{0, 0, "Solo", 10, 1, 1, 1, 1},
                                     {0, 1, "Duo", 5, 2, 2, 2, 2}};
  std::filesystem::create_directories(folder);
  return "{\"send_levels.html\": " +
         writePage(folder, variant, "send_levels.html", 3, withZero, false) +
         ", \"send_one_level.html\": " +
         writePage(folder, variant, "send_one_level.html", 1, oneLevel, false) +
         ", \"no_scores.html\": " +
         writePage(folder, variant, "no_scores.html", 2, {}, false) +
         ", \"go_online.html\": " +
         writePage(folder, variant, "go_online.html", 2, {}, true) + "}";
}

int run(const std::string& folder) {
  std::filesystem::create_directories(folder);
  const Variant plain{folder + "/My Games", "DM42", false};
  std::filesystem::create_directories(plain.library);
  writeConfig(plain.library + "/RUvoreViv.ini", kTestConfig);
  // A folder name may hold any byte but the slash.
  const Variant hostile{folder + "/Games \"'<>&()%#?\\ (x86)", kHostile, true};
  std::filesystem::create_directories(hostile.library);
  writeConfig(hostile.library + "/RUvoreViv.ini", hostileConfig());

  std::string expected =
      "{\"libraryDirectory\": " + json(folder + "/My Games/") +
      ", \"scoreUrl\": \"/games/scores.php?g=7\""
      ", \"postUrl\": \"/games/post.php\""
      ", \"gameName\": \"Marble Run\", \"gameVersion\": \"1.2\""
      ", \"distributionMark\": \"DM42\""
      ", \"machineId\": \"0123456789ABCDEF1032547698BADCFE\""
      ", \"pages\": " +
      writePages(folder, plain) +
      ", \"hostile\": {\"libraryDirectory\": " + json(hostile.library + "/") +
      ", \"scoreUrl\": " + json(kHostileScoreUrl) +
      ", \"postUrl\": " + json(kHostilePostUrl) +
      ", \"gameName\": " + json(kHostile) +
      ", \"gameVersion\": " + json(kHostileVersion) +
      ", \"distributionMark\": " + json(kHostile) +
      ", \"pages\": " + writePages(folder + "/hostile", hostile) + "}}\n";
  writeFile(folder + "/expected.json", expected);
  return 0;
}

}  // namespace
}  // namespace ruvoreviv

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: pages_fixture FOLDER\n");
    return 2;
  }
  return ruvoreviv::run(argv[1]);
}
