// The parts of a page request below the two requests: the scoped holder of
// a template resource and its verification against the "CRC" resource of
// the same identifier, the application path, and writing the page file and
// handing its address to the shell.
#pragma once

#include <stdint.h>

#include "pages/report_context.h"
#include "pages/template_expander.h"
#include "platform/platform.h"

namespace ruvoreviv {

// The name of the page file in the temporary directory.
constexpr char kPageFileName[] = "kv_vovora.html";

// Holds one loaded resource: the found resource, its module, the loaded
// resource and the pointer to its bytes. Released when reloaded and when it
// goes out of scope.
class ResourceHolder {
 public:
  explicit ResourceHolder(Platform& platform) : platform_(platform) {}
  ~ResourceHolder() { release(); }
  ResourceHolder(const ResourceHolder&) = delete;
  ResourceHolder& operator=(const ResourceHolder&) = delete;

  // Drops the pointer, frees the loaded resource, empties every field.
  void release() { platform_.freeResource(&resource_); }
  // Releases what is held, then loads the resource; false when any step
  // gives nothing.
  bool load(uint32_t id, ResourceType type);

  const uint8_t* bytes() const { return resource_.bytes; }
  uint32_t size() const { return resource_.size; }
  Platform& platform() const { return platform_; }

 private:
  Platform& platform_;
  LoadedResource resource_{};
};

// Loads the template into the holder and checks it against its "CRC"
// resource: exactly 4 bytes, the RotXorChecksum of the whole template,
// little-endian. The template stays loaded even when the check fails.
bool loadTemplate(ResourceHolder& holder, uint32_t id, ResourceType type);

// Fills context.appPath: the library's directory with its trailing
// separator, backslashes made slashes and each blank written as %20. On a
// system whose paths start at a root slash that slash is left out, as the
// pages put the directory after file:///. False, with appPath empty, when
// the file name cannot be had or the result does not fit.
bool buildAppPath(Platform& platform, ReportContext& context);

// The page file path (the temporary directory and kPageFileName) and the
// page address ("file://" and the path, backslashes made slashes), each in
// a buffer of kPathSize. False when either does not fit.
bool buildPageLocation(Platform& platform, char path[kPathSize],
                       char address[kPathSize]);

// Builds appPath, expands the template into the page file and hands the
// page's address to the shell. Ends without a page, and without a message,
// when a path does not fit or the file cannot be created; a failed write is
// not noticed. True when the address went to the shell.
bool writeAndOpenPage(Platform& platform, const uint8_t* templateBytes,
                      uint32_t templateLength, const PlaceholderEntry* table,
                      uint32_t rowCount, ReportContext& context);

}  // namespace ruvoreviv
