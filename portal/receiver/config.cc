/*
 * Turns the configuration's JSON text into a PortalConfig and answers lookups on it. loadConfig
 * reads the file and hands its text and folder to parseConfig, which parses the JSON and lets a
 * Reader walk it. For an object the Reader takes a table from key to callback; a callback checks
 * one value, writes it into the configuration, and may open a further table for a nested object.
 * Errors in values do not throw: the first is kept with its path, and object() stops at it.
 * Settings that are absent keep their defaults.
 */
#include "portal/receiver/config.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "portal/receiver/routes.h"
#include "portal/receiver/rules.h"

namespace ruvoreviv::portal {
namespace {

using nlohmann::json;

// Walks the document, remembering where it is, and keeps the first error.
class Reader {
 public:
  explicit Reader(std::string* error) : error_(error) {}

  bool failed() const { return failed_; }

  bool fail(const std::string& where, const std::string& what) {
    // A later error must not replace the first one. Returning false lets a caller fail and return
    // in one statement.
    if (!failed_) *error_ = (where.empty() ? "/" : where) + ": " + what;
    failed_ = true;
    return false;
  }

  // Calls read for each known key of an object; an unknown key is an
  // error, so that a misspelt setting does not go unnoticed.
  bool object(
      const json& value, const std::string& where,
      const std::map<std::string,
                     std::function<void(const json&, const std::string&)>>&
          keys) {
    // Keys that the document lacks get no callback, so their fields stay as they were; a required
    // key has to be checked by the caller afterwards.
    if (!value.is_object()) return fail(where, "must be an object");
    for (const auto& [key, item] : value.items()) {
      auto known = keys.find(key);
      if (known == keys.end()) {
        return fail(where + "/" + key, "is not a known setting");
      }
      known->second(item, where + "/" + key);
      // The callbacks return nothing, so their failure is read from failed_; the rest of the
      // object is then left unread.
      if (failed_) return false;
    }
    return true;
  }

  // Writes out only on success: after an error the field still has the value it had before.
  void text(const json& value, const std::string& where, std::string* out,
            bool mayBeEmpty = false) {
    if (!value.is_string()) {
      fail(where, "must be a string");
    } else if (!mayBeEmpty && value.get_ref<const std::string&>().empty()) {
      fail(where, "must not be empty");
    } else {
      *out = value.get<std::string>();
    }
  }

  // Both ends of the range are allowed, and out is left alone on an error. Whole-number fields
  // refuse 5.0 as well as 5.5, because the JSON library holds both as floating point.
  template <typename Number>
  void number(const json& value, const std::string& where, Number* out,
              double least, double most) {
    bool integral = std::is_integral_v<Number>;
    if (!value.is_number() || (integral && !value.is_number_integer())) {
      fail(where, integral ? "must be a whole number" : "must be a number");
      return;
    }
    // Compared as a double before the conversion, so that -1 or 5000000000 is refused and not
    // wrapped into a 32-bit field.
    double given = value.get<double>();
    if (given < least || given > most) {
      std::ostringstream range;
      range << "must be from " << least << " to " << most;
      fail(where, range.str());
      return;
    }
    *out = value.get<Number>();
  }

  template <typename Number>
  void optionalNumber(const json& value, const std::string& where,
                      std::optional<Number>* out, double least, double most) {
    // Read into a plain number first, so that a threshold which fails its check stays absent and
    // does not become 0.
    Number read{};
    number(value, where, &read, least, most);
    if (!failed_) *out = read;
  }

  void rules(const json& value, const std::string& where, Rules* out) {
    std::map<std::string, std::function<void(const json&, const std::string&)>>
        keys;
    // Makes one key for each entry of kRules, so a rule added to that table can be configured
    // without a change here. The lambda refers to the table's entry itself, not to a copy that
    // ends with the loop.
    for (const Rule& rule : kRules) {
      keys[rule.name] = [this, &rule, out](const json& v,
                                            const std::string& w) {
        // The thresholds are doubles, for which number() would take 2.5; a rule marked whole
        // refuses it here.
        if (rule.whole && !v.is_number_integer()) {
          fail(w, "must be a whole number");
          return;
        }
        optionalNumber(v, w, &(out->*rule.threshold), rule.least, rule.most);
      };
    }
    object(value, where, keys);
  }

  // Either key may be missing and then keeps its default: a perAddress with only perMinute leaves
  // the burst at 20.
  void rateLimit(const json& value, const std::string& where, RateLimit* out) {
    object(value, where,
           {{"perMinute",
             [&](const json& v, const std::string& w) {
               number(v, w, &out->perMinute, 0, 1e9);
             }},
            {"burst", [&](const json& v, const std::string& w) {
               number(v, w, &out->burst, 1, 1e9);
             }}});
  }

  void httpLimits(const json& value, const std::string& where,
                  HttpLimits* out) {
    struct Limit {
      const char* name;
      uint32_t HttpLimits::*field;
      double least;
      double most;
    };
    // Pairs each key with its field, by member pointer, and its range, so that one lambda serves
    // them all. A limit without a line here cannot be set: its name is refused as an unknown
    // setting.
    static const Limit kLimits[] = {
        {"maxConnections", &HttpLimits::maxConnections, 1, 1e7},
        {"maxConnectionsPerAddress", &HttpLimits::maxConnectionsPerAddress, 1,
         1e7},
        {"listenBacklog", &HttpLimits::listenBacklog, 1024, 1e6},
        {"maxRequestLineBytes", &HttpLimits::maxRequestLineBytes, 256, 1 << 20},
        {"maxHeaderBytes", &HttpLimits::maxHeaderBytes, 1024, 1 << 20},
        {"maxHeaders", &HttpLimits::maxHeaders, 8, 10000},
        {"headerTimeoutMs", &HttpLimits::headerTimeoutMs, 100, 600000},
        {"bodyTimeoutMs", &HttpLimits::bodyTimeoutMs, 100, 600000},
        {"idleTimeoutMs", &HttpLimits::idleTimeoutMs, 100, 3600000},
        {"writeTimeoutMs", &HttpLimits::writeTimeoutMs, 100, 600000},
    };
    std::map<std::string, std::function<void(const json&, const std::string&)>>
        keys;
    for (const Limit& limit : kLimits) {
      keys[limit.name] = [this, limit, out](const json& v,
                                            const std::string& w) {
        number(v, w, &(out->*limit.field), limit.least, limit.most);
      };
    }
    object(value, where, keys);
  }

  void levels(const json& value, const std::string& where,
              std::vector<LevelConfig>* out) {
    if (!value.is_array()) {
      fail(where, "must be a list of levels");
      return;
    }
    std::set<uint32_t> seen;
    for (size_t i = 0; i < value.size() && !failed_; ++i) {
      std::string at = where + "/" + std::to_string(i);
      LevelConfig level;
      // Level 0 is both a valid number and the default, so a flag of its own has to tell whether
      // the key was given.
      bool numbered = false;
      object(value[i], at,
             {{"level",
               [&](const json& v, const std::string& w) {
                 number(v, w, &level.level, 0, 9);
                 numbered = true;
               }},
              {"caption",
               [&](const json& v, const std::string& w) {
                 text(v, w, &level.caption);
               }},
              {"rules", [&](const json& v, const std::string& w) {
                 rules(v, w, &level.rules);
               }}});
      if (failed_) return;
      if (!numbered) {
        fail(at, "needs \"level\"");
      } else if (!seen.insert(level.level).second) {
        fail(at + "/level", "is given twice");
      }
      out->push_back(level);
    }
  }

  void game(const json& value, const std::string& where, GameConfig* out) {
    object(value, where,
           {{"name",
             [&](const json& v, const std::string& w) {
               text(v, w, &out->name);
               // Bytes from 0x80 on pass, so UTF-8 names are allowed; without the cast they would
               // be negative, and so below 0x21, where char is signed. After a failed text() the
               // name is still empty and the loop does nothing.
               for (char c : out->name) {
                 if (c == '/' || c == '?' || c == '#' || c == '%' ||
                     static_cast<unsigned char>(c) < 0x21 || c == 0x7F) {
                   fail(w,
                        "must be the game's name without blanks, '/', "
                        "'?', '#', '%' or control characters");
                   return;
                 }
               }
             }},
            {"signingString",
             [&](const json& v, const std::string& w) {
               text(v, w, &out->signingString);
             }},
            {"postPath",
             [&](const json& v, const std::string& w) {
               text(v, w, &out->postPath);
               if (failed_) return;
               const std::string& path = out->postPath;
               // An empty path has been refused by now, so path[0] exists.
               if (path[0] != '/' ||
                   path.find_first_of("?#\\ ") != std::string::npos) {
                 fail(w,
                      "must be a path from the portal's root, such as "
                      "\"/vovora/post.php\"");
               } else if (isReservedPath(path)) {
                 fail(w, "is one of the receiver's own pages");
               }
             }},
            {"rules", [&](const json& v,
                          const std::string& w) { rules(v, w, &out->rules); }},
            {"levels", [&](const json& v, const std::string& w) {
               levels(v, w, &out->levels);
             }}});
    // From here on every given key was accepted. Only the name and the signing string are
    // required; the path, rules and levels have defaults.
    if (failed_) return;
    if (out->name.empty()) fail(where, "needs \"name\"");
    if (out->signingString.empty()) fail(where, "needs \"signingString\"");
  }

  void listen(const json& value, const std::string& where,
              std::string* hostOut, uint16_t* portOut) {
    std::string address;
    text(value, where, &address);
    if (failed_) return;
    // The last colon splits, so that an IPv6 host keeps its own: "[::1]:8080" gives the host
    // "[::1]", then "::1" without its brackets, and port 8080.
    size_t colon = address.rfind(':');
    std::string host =
        colon == std::string::npos ? "" : address.substr(0, colon);
    std::string port =
        colon == std::string::npos ? "" : address.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
      host = host.substr(1, host.size() - 2);
    }
    // One to five digits, so that stoul below can neither throw nor overflow. 65535 passes, 65536
    // does not, and 0 is allowed.
    bool digits = !port.empty() && port.size() <= 5 &&
                  port.find_first_not_of("0123456789") == std::string::npos;
    if (host.empty() || !digits || std::stoul(port) > 65535) {
      fail(where, "must be HOST:PORT, such as \"127.0.0.1:8080\"");
      return;
    }
    *hostOut = host;
    *portOut = static_cast<uint16_t>(std::stoul(port));
  }

  void database(const json& value, const std::string& where,
                const std::string& folder, PortalConfig* out) {
    std::string location;
    text(value, where, &location);
    if (failed_) return;
    if (location.rfind("sqlite:", 0) != 0) {
      // Other schemes are the store factory's to judge.
      out->database = location;
      return;
    }
    // 7 is the length of "sqlite:". With the folder /etc/portal, "sqlite:scores.db" becomes
    // "sqlite:/etc/portal/scores.db", an absolute file stays as it is, and a bare "sqlite:" means
    // the default file in that folder.
    std::string file = location.substr(7);
    if (file.empty()) {
      file = "ruvoreviv-portal.db";
    }
    if (file[0] != '/') file = folder + "/" + file;
    out->database = "sqlite:" + file;
  }

 private:
  std::string* error_;
  bool failed_ = false;
};

std::string lineAndColumn(const std::string& text, size_t byte) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

Rules GameConfig::rulesFor(uint32_t level) const {
  Rules merged = rules;
  for (const LevelConfig& config : levels) {
    if (config.level != level) continue;
    for (const Rule& rule : kRules) {
      // Asks whether the threshold is present, not what it is: a level's 0 replaces the game's
      // value too.
      if (config.rules.*rule.threshold) {
        merged.*rule.threshold = config.rules.*rule.threshold;
      }
    }
  }
  return merged;
}

// A level that is not configured, or has no caption, falls through to its number.
std::string GameConfig::caption(uint32_t level) const {
  for (const LevelConfig& config : levels) {
    if (config.level == level && !config.caption.empty()) return config.caption;
  }
  return "Level " + std::to_string(level);
}

// Names compare byte for byte, case included. The pointer goes into games and ends its use when
// that vector grows or the configuration is destroyed.
const GameConfig* PortalConfig::findGame(std::string_view name) const {
  for (const GameConfig& game : games) {
    if (game.name == name) return &game;
  }
  return nullptr;
}

// Resets config first, so nothing of its earlier content survives. After a failure it holds
// whatever was read before the error and is no usable configuration.
bool parseConfig(const std::string& text, const std::string& folder,
                 PortalConfig* config, std::string* error) {
  *config = PortalConfig{};
  // This default depends on folder, so the struct cannot hold it; a "database" key overwrites it.
  config->database = "sqlite:" + folder + "/ruvoreviv-portal.db";
  json document;
  try {
    document = json::parse(text);
  } catch (const json::parse_error& e) {
    // what() reads "[json.exception.parse_error.101] parse error at line
    // 3, column 5: ..."; the part after the id is the reason.
    std::string reason = e.what();
    size_t cut = reason.find("] ");
    *error = "not JSON (" + lineAndColumn(text, e.byte) + "): " +
             (cut == std::string::npos ? reason : reason.substr(cut + 2));
    return false;
  }
  Reader reader(error);
  // An empty list gets an error of its own, so the flag only has to tell whether the key was there
  // at all.
  bool sawGames = false;
  reader.object(
      document, "",
      {{"listen",
        [&](const json& v, const std::string& w) {
          reader.listen(v, w, &config->host, &config->port);
        }},
       {"metricsListen",
        [&](const json& v, const std::string& w) {
          reader.listen(v, w, &config->metricsHost, &config->metricsPort);
        }},
       {"database",
        [&](const json& v, const std::string& w) {
          reader.database(v, w, folder, config);
        }},
       {"threads",
        [&](const json& v, const std::string& w) {
          reader.number(v, w, &config->threads, 1, 256);
        }},
       {"http",
        [&](const json& v, const std::string& w) {
          reader.httpLimits(v, w, &config->http);
        }},
       {"trustedProxies",
        [&](const json& v, const std::string& w) {
          if (!v.is_array()) {
            reader.fail(w, "must be a list of addresses");
            return;
          }
          for (size_t i = 0; i < v.size(); ++i) {
            std::string address;
            reader.text(v[i], w + "/" + std::to_string(i), &address);
            config->trustedProxies.push_back(address);
          }
        }},
       {"rateLimit",
        [&](const json& v, const std::string& w) {
          reader.object(
              v, w,
              {{"perAddress",
                [&](const json& l, const std::string& at) {
                  reader.rateLimit(l, at, &config->perAddress);
                }},
               {"perMachine",
                [&](const json& l, const std::string& at) {
                  reader.rateLimit(l, at, &config->perMachine);
                }},
               {"pagesPerAddress", [&](const json& l, const std::string& at) {
                  reader.rateLimit(l, at, &config->pagesPerAddress);
                }}});
        }},
       {"redirectPath",
        [&](const json& v, const std::string& w) {
          reader.text(v, w, &config->redirectPath);
          if (!reader.failed() && (config->redirectPath[0] != '/' ||
                                   isReservedPath(config->redirectPath))) {
            reader.fail(w,
                        "must be a path from the portal's root that is "
                        "not one of the receiver's own pages");
          }
        }},
       {"games", [&](const json& v, const std::string& w) {
          sawGames = true;
          if (!v.is_array() || v.empty()) {
            reader.fail(w, "must be a list of at least one game");
            return;
          }
          for (size_t i = 0; i < v.size() && !reader.failed(); ++i) {
            std::string at = w + "/" + std::to_string(i);
            // Read into a local that joins the list only once accepted, so findGame below sees
            // just the games before this one.
            GameConfig game;
            reader.game(v[i], at, &game);
            if (reader.failed()) return;
            if (config->findGame(game.name)) {
              reader.fail(at + "/name", "names a game given before");
              return;
            }
            if (game.postPath == config->redirectPath) {
              reader.fail(at + "/postPath", "is the redirect path");
              return;
            }
            config->games.push_back(game);
          }
        }}});
  if (reader.failed()) return false;
  if (!sawGames) return reader.fail("", "needs \"games\"");
  return true;
}

bool loadConfig(const std::string& path, PortalConfig* config,
                std::string* error, std::vector<std::string>* warnings) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  size_t slash = path.rfind('/');
  // Relative database files start here: "portal.json" gives ".", "/portal.json" gives "/" and
  // "/etc/p/portal.json" gives "/etc/p".
  std::string folder = slash == std::string::npos ? "."
                       : slash == 0               ? "/"
                                                  : path.substr(0, slash);
  if (!parseConfig(text.str(), folder, config, error)) {
    *error = path + ": " + *error;
    return false;
  }
  struct stat status;
  // 044 are the read bits of the group and of others: mode 0640 leaves 040 and warns, 0600 leaves
  // 0 and does not. When stat fails there is no warning, and the load still succeeds.
  if (stat(path.c_str(), &status) == 0 && (status.st_mode & 044) != 0) {
    warnings->push_back(path +
                        " holds signing strings and can be read by other "
                        "users than its owner; make it private "
                        "(chmod 600)");
  }
  return true;
}

}  // namespace ruvoreviv::portal
