// What the receiver's tests share: a folder of their own, score documents
// as the library's send page posts them, signed with the portal's own MD5
// and base64 (their agreement with the library's signer is the check
// library's test), and the real ruvoreviv-portal program on a loopback
// port, stopped when the test ends however it ends.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "portal/payload_check.h"
#include "portal/store/open_store.h"
#include "support/files.h"

namespace ruvoreviv::portal::testing {

constexpr char kSigningString[] = "tEsT-S1gn!";
constexpr char kMachine[] = "00112233445566778899AABBCCDDEEFF";

class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ruvoreviv-portal-XXXXXX")
            .string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The SQLite store that a receiver of baseConfig() keeps in folder, opened
// beside it or after it stopped; nullptr, with the reason shown, when it
// cannot be opened.
inline std::unique_ptr<Store> receiverStore(const TempFolder& folder) {
  std::string error;
  std::unique_ptr<Store> store =
      openStore("sqlite:" + folder.file("ruvoreviv-portal.db"), &error);
  EXPECT_TRUE(store) << error;
  return store;
}

// One Score element's values; name is windows-1252.
struct Score {
  std::string name = "Anna";
  int32_t points = 1000;
  uint32_t level = 0;
  uint32_t playTimeMs = 60000;
  uint32_t clicks = 40;
  uint32_t keys = 10;
  uint32_t mousePath = 5000;
};

inline std::string xmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// The score document as the library's XML template gives it.
inline std::string scoreDocument(const std::vector<Score>& scores,
                                 const std::string& machineId = kMachine,
                                 const std::string& version = "1.0.3") {
  std::string xml = "<?xml version=\"1.0\"?><Data><App><UID>" + machineId +
                    "</UID><GAMEVER>" + version + "</GAMEVER></App>";
  auto number = [](uint32_t value) {
    return std::to_string(static_cast<int32_t>(value));
  };
  for (const Score& s : scores) {
    xml += "<Score><Name>" + xmlText(s.name) + "</Name><Points>" +
           std::to_string(s.points) + "</Points><Level>" +
           std::to_string(s.level) + "</Level><PTime type=\"text\">" +
           number(s.playTimeMs) + "</PTime><MKNum type=\"text\">" +
           number(s.clicks) + "</MKNum><KKNum type=\"text\">" + number(s.keys) +
           "</KKNum><MLen type=\"text\">" + number(s.mousePath) +
           "</MLen></Score>";
  }
  return xml + "</Data>\r\n";
}

inline std::string formEncode(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : value) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    }
  }
  return out;
}

// Data1 for that document.
inline std::string signDocument(const std::string& document) {
  std::string encoded = base64Encode(document);
  return md5UpperHex(kSigningString + encoded) + encoded;
}

// The form body the send page posts for that document.
inline std::string signedBody(const std::string& document) {
  return "Data1=" + formEncode(signDocument(document));
}

// The query of the send page's form action.
inline std::string postQuery(const std::string& game,
                             const std::string& mark = "partner-42") {
  return "kvp=" + formEncode(mark) + "&referer2=ruvoreviv&event1=vovora_" +
         formEncode(game) + "&event2=post";
}

// A configuration with one game, "puzzle_demo", posting to
// /vovora/score_post.php, listening on any free loopback port and with
// the rate limits off; tests change what they need.
inline nlohmann::json baseConfig() {
  return {{"listen", "127.0.0.1:0"},
          {"rateLimit",
           {{"perAddress", {{"perMinute", 0}, {"burst", 1}}},
            {"perMachine", {{"perMinute", 0}, {"burst", 1}}},
            {"pagesPerAddress", {{"perMinute", 0}, {"burst", 1}}}}},
          {"games",
           {{{"name", "puzzle_demo"},
             {"signingString", kSigningString},
             {"postPath", "/vovora/score_post.php"},
             {"levels",
              {{{"level", 0}, {"caption", "Leicht"}},
               {{"level", 1}, {"caption", "Mittel"}}}}}}}};
}

struct Command {
  int status;
  std::string output;  // standard output and error
};

// A shell command, to its end.
inline Command runCommand(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  Command run{-1, ""};
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    run.output.append(buffer, n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// ruvoreviv-portal with these arguments (shell words), to its end; bounded,
// so that a server that does start ends too (status 124).
inline Command runPortal(const std::string& arguments) {
  return runCommand(std::string("timeout 20 '") + RUVOREVIV_PORTAL_PROGRAM +
                    "' " + arguments);
}

// A sample's value on the metrics page of a receiver started with a
// metricsListen, as written (`name{label="value"}`), or -1 when it is not
// there.
inline double metricsSample(int metricsPort, const std::string& sample) {
  httplib::Client metrics("127.0.0.1", metricsPort);
  auto page = metrics.Get("/metrics");
  if (!page) return -1;
  std::string line = "\n" + sample + " ";
  size_t at = page->body.find(line);
  return at == std::string::npos ? -1
                                 : atof(page->body.c_str() + at + line.size());
}

// The program, started on a configuration written into folder, and
// stopped with SIGTERM when the object goes.
class PortalProcess {
 public:
  PortalProcess(const TempFolder& folder, const nlohmann::json& config,
                const std::string& name = "portal")
      : configPath_(folder.file(name + ".json")),
        logPath_(folder.file(name + ".log")) {
    writeFile(configPath_, config.dump(2));
    chmod(configPath_.c_str(), 0600);
    start();
  }
  ~PortalProcess() { stop(SIGTERM); }
  PortalProcess(const PortalProcess&) = delete;
  PortalProcess& operator=(const PortalProcess&) = delete;

  int port() const { return port_; }
  // The port of the metrics page, when the configuration has one; else 0.
  int metricsPort() const {
    std::string text = log();
    const std::string mark = "metrics on http://127.0.0.1:";
    size_t at = text.find(mark);
    return at == std::string::npos ? 0 : atoi(text.c_str() + at + mark.size());
  }
  pid_t pid() const { return pid_; }
  const std::string& configPath() const { return configPath_; }
  std::string log() const { return readFile(logPath_); }

  // Starts it again (after stop), on the same configuration; the port may
  // differ when the configuration asks for any.
  void start() {
    pid_ = fork();
    if (pid_ == 0) {
      FILE* log = fopen(logPath_.c_str(), "a");
      dup2(fileno(log), 2);
      execl(RUVOREVIV_PORTAL_PROGRAM, RUVOREVIV_PORTAL_PROGRAM, "serve",
            "--config", configPath_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    port_ = 0;
    size_t seen = log().size();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (port_ == 0 && std::chrono::steady_clock::now() < deadline) {
      std::string text = log().substr(std::min(seen, log().size()));
      size_t at = text.find("listening on http://");
      size_t colon = at == std::string::npos ? at : text.find(':', at + 20);
      size_t end = colon == std::string::npos ? colon : text.find('\n', colon);
      if (end != std::string::npos) {
        port_ = std::stoi(text.substr(colon + 1, end - colon - 1));
      } else if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = 0;
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    ASSERT_NE(0, port_) << "ruvoreviv-portal did not start:\n" << log();
  }

  // Sends signal and waits for the end; the exit status, as waitpid's.
  int stop(int signal) {
    if (pid_ <= 0) return status_;
    kill(pid_, signal);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(pid_, &status_, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = 0;
    return status_;
  }

 private:
  std::string configPath_;
  std::string logPath_;
  pid_t pid_ = 0;
  int port_ = 0;
  int status_ = 0;
};

}  // namespace ruvoreviv::portal::testing
