#include "storage/whole_file.h"

namespace ruvoreviv {
namespace {

PlatformResult rewriteInPlace(Files& files, const char* path,
                              const uint8_t* bytes, uint32_t length) {
  FileHandle file;
  PlatformResult result = files.openForRewrite(path, &file);
  if (!result.ok) return result;
  result = files.writeFile(file, bytes, length);
  // Cut after writing: 200 bytes written over a 300-byte file would otherwise keep its last 100
  // old bytes.
  if (result.ok) result = files.truncateFile(file, length);
  if (result.ok) result = files.flushFile(file);
  files.closeFile(file);
  return result;
}

}  // namespace

// Removed on failure while still held, the temporary file is still this
// writer's own.
PlatformResult writeWholeFile(Files& files, const char* temporary,
                              const char* target, const uint8_t* bytes,
                              uint32_t length, WhenFolderRefuses fallback) {
  FileHandle file;
  PlatformResult result = files.openTemporaryFile(temporary, target, &file);
  if (!result.ok) {
    return result.refusal == OpenRefusal::FolderRefuses &&
                   fallback == WhenFolderRefuses::RewriteInPlace
               ? rewriteInPlace(files, target, bytes, length)
               : result;
  }
  result = files.writeFile(file, bytes, length);
  if (result.ok) result = files.flushFile(file);
  if (result.ok) result = files.replaceFile(temporary, target);
  // The step that failed is the failure to tell; a temporary file left
  // behind is removed by the next save.
  if (!result.ok) static_cast<void>(files.removeFile(temporary));
  files.closeFile(file);
  return result.ok ? files.flushFolder(target) : result;
}

}  // namespace ruvoreviv
