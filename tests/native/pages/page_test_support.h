// Helpers of the page tests: a platform with an in-memory registry and
// resources that a test can break, and the configuration that lets a
// request go on.
#pragma once

#include <stdint.h>
#include <string.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fakes/fake_platform.h"
#include "support/config_pair.h"
#include "support/files.h"
#include "support/test_table.h"

namespace ruvoreviv {

constexpr char kTestConfig[] =
    "VOvoraUrl=/games/scores.php?g=7\r\n"
    "VOvoraPostUrl=/games/post.php\r\n"
    "GName=Marble Run\r\n"
    "GameVer=1.2\r\n"
    "VOvoraLvl0=Easy\r\n"
    "VOvoraLvl1=Hard\r\n"
    "VOvoraLvl9=Master & <Co>\r\n";

// The values DMark and DataID only, in memory.
class MemoryValues : public ValueStore {
 public:
  std::string distributionMark = "DM42";
  std::string machineId = std::string(
      "\x01\x23\x45\x67\x89\xAB\xCD\xEF"
      "\x10\x32\x54\x76\x98\xBA\xDC\xFE",
      16);

  // DMark is a string with its terminator, as an installer leaves it.
  PlatformResult readValue(ValueScope, const char* name, ValueForm form,
                           void* out, uint32_t room, uint32_t* size) override {
    std::string value;
    if (strcmp(name, "DMark") == 0 && form == ValueForm::Any) {
      value = distributionMark + '\0';
    } else if (strcmp(name, "DataID") == 0) {
      value = machineId;
    } else {
      return kMissing;
    }
    if (room < value.size()) return kMissing;
    memcpy(out, value.data(), value.size());
    *size = static_cast<uint32_t>(value.size());
    return kSucceeded;
  }
  PlatformResult writeValue(ValueScope, const char* name, const void* bytes,
                            uint32_t size) override {
    if (strcmp(name, "DataID") == 0) {
      machineId.assign(static_cast<const char*>(bytes), size);
    }
    return kSucceeded;
  }

 private:
  static constexpr PlatformResult kMissing =
      callFailed(PlatformCall::ReadValue, 2);
};

// The library's own templates, unless a test replaces or hides one: type
// "CRC" names a template's stored checksum, any other the template itself.
class TestTemplates : public Templates {
 public:
  void replace(uint32_t id, const std::string& type, const std::string& bytes) {
    replaced_[{id, isChecksum(type)}] = bytes;
  }
  void remove(uint32_t id, const std::string& type) {
    removed_.push_back({id, isChecksum(type)});
  }
  // The real bytes, for a test to change.
  std::string bytes(uint32_t id, const std::string& type) {
    PageTemplate found{};
    if (!systemPlatform().templates->findTemplate(id, &found).ok) return "";
    return isChecksum(type)
               ? std::string(reinterpret_cast<const char*>(found.stored),
                             found.storedSize)
               : std::string(reinterpret_cast<const char*>(found.bytes),
                             found.size);
  }
  // Every page whose template was asked for.
  const std::vector<uint32_t>& requests() const { return requests_; }

  PlatformResult findTemplate(uint32_t page, PageTemplate* out) override {
    requests_.push_back(page);
    PlatformResult found = systemPlatform().templates->findTemplate(page, out);
    if (!found.ok) return found;
    for (bool checksum : {false, true}) {
      for (const auto& hidden : removed_) {
        if (hidden == std::make_pair(page, checksum)) return kHidden;
      }
      auto found = replaced_.find({page, checksum});
      if (found == replaced_.end()) continue;
      const uint8_t* bytes =
          reinterpret_cast<const uint8_t*>(found->second.data());
      uint32_t size = static_cast<uint32_t>(found->second.size());
      if (checksum) {
        out->stored = bytes;
        out->storedSize = size;
      } else {
        out->bytes = bytes;
        out->size = size;
      }
    }
    return kSucceeded;
  }

 private:
  static constexpr PlatformResult kHidden =
      callFailed(PlatformCall::FindTemplate, 2);

  static bool isChecksum(const std::string& type) { return type == "CRC"; }

  std::map<std::pair<uint32_t, bool>, std::string> replaced_;
  std::vector<std::pair<uint32_t, bool>> removed_;
  std::vector<uint32_t> requests_;
};

// The fake platform with those values and templates.
class PagePlatform : public FakePlatform {
 public:
  PagePlatform() {
    values = &memoryValues;
    templates = &testTemplates;
  }
  PagePlatform(const PagePlatform&) = delete;
  PagePlatform& operator=(const PagePlatform&) = delete;

  MemoryValues memoryValues;
  TestTemplates testTemplates;
};

}  // namespace ruvoreviv
