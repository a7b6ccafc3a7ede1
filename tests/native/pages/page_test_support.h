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

// The registry holds DMark and DataID only, in memory; the resources are
// the library's own unless a test replaces one.
class PagePlatform : public FakePlatform {
 public:
  std::string distributionMark = "DM42";
  std::string machineId = std::string(
      "\x01\x23\x45\x67\x89\xAB\xCD\xEF"
      "\x10\x32\x54\x76\x98\xBA\xDC\xFE",
      16);
  char separator = '\0';  // '\0' keeps the real one

  // Replaces (or with remove, hides) one resource.
  void replaceResource(uint32_t id, const std::string& type,
                       const std::string& bytes) {
    replaced_[{id, type}] = bytes;
  }
  void removeResource(uint32_t id, const std::string& type) {
    removed_.push_back({id, type});
  }
  // The real bytes of a resource, for a test to change.
  std::string resourceBytes(uint32_t id, const std::string& type) {
    LoadedResource resource{};
    std::string bytes;
    if (target()->loadResource(id, typeOf(type), &resource)) {
      bytes.assign(reinterpret_cast<const char*>(resource.bytes),
                   resource.size);
    }
    target()->freeResource(&resource);
    return bytes;
  }
  // Every resource asked for, as (id, type).
  const std::vector<std::pair<uint32_t, std::string>>& resourceRequests()
      const {
    return requests_;
  }
  int resourcesHeld() const { return held_; }

  char pathSeparator() override {
    return separator != '\0' ? separator : FakePlatform::pathSeparator();
  }

  bool loadResource(uint32_t id, ResourceType type,
                    LoadedResource* resource) override {
    freeResource(resource);
    std::string name = type.name != nullptr ? type.name : "23";
    requests_.push_back({id, name});
    for (const auto& hidden : removed_) {
      if (hidden.first == id && hidden.second == name) return false;
    }
    auto found = replaced_.find({id, name});
    if (found != replaced_.end()) {
      resource->found = resource->module = resource->loaded = 1;
      resource->bytes = reinterpret_cast<const uint8_t*>(found->second.data());
      resource->size = static_cast<uint32_t>(found->second.size());
      ++held_;
      return true;
    }
    if (!FakePlatform::loadResource(id, type, resource)) return false;
    ++held_;
    return true;
  }
  void freeResource(LoadedResource* resource) override {
    if (resource->found != 0) --held_;
    *resource = LoadedResource{};
  }

  bool registryOpenOrCreate(RegistryRoot, const char*,
                            RegistryHandle* key) override {
    *key = 7;
    return true;
  }
  RegistryStatus registryQuery(RegistryHandle, const char* name, uint32_t* type,
                               void* data, uint32_t* size) override {
    std::string value;
    uint32_t valueType;
    if (strcmp(name, "DMark") == 0) {
      value = distributionMark + '\0';
      valueType = kRegistryString;
    } else if (strcmp(name, "DataID") == 0) {
      value = machineId;
      valueType = kRegistryBinary;
    } else {
      return RegistryStatus::NotFound;
    }
    if (type != nullptr) *type = valueType;
    uint32_t room = *size;
    *size = static_cast<uint32_t>(value.size());
    if (data == nullptr) return RegistryStatus::Ok;
    if (room < value.size()) return RegistryStatus::MoreData;
    memcpy(data, value.data(), value.size());
    return RegistryStatus::Ok;
  }
  bool registrySet(RegistryHandle, const char* name, uint32_t, const void* data,
                   uint32_t size) override {
    if (strcmp(name, "DataID") == 0) {
      machineId.assign(static_cast<const char*>(data), size);
    }
    return true;
  }
  void registryClose(RegistryHandle) override {}

 private:
  static ResourceType typeOf(const std::string& type) {
    return type == "23" ? kHtmlResource : ResourceType{0, type.c_str()};
  }

  std::map<std::pair<uint32_t, std::string>, std::string> replaced_;
  std::vector<std::pair<uint32_t, std::string>> removed_;
  std::vector<std::pair<uint32_t, std::string>> requests_;
  int held_ = 0;
};

}  // namespace ruvoreviv
