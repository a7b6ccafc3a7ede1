#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/posix/posix_platform.h"

namespace ruvoreviv {
namespace {

constexpr uint32_t kUtf8CodePage = 65001;

// Windows code page numbers whose iconv names are not "CP<n>".
struct NamedCodePage {
  uint32_t number;
  const char* name;
};
constexpr NamedCodePage kNamedCodePages[] = {
    {20127, "ASCII"},       {20866, "KOI8-R"},      {21866, "KOI8-U"},
    {28591, "ISO-8859-1"},  {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},
    {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"}, {kUtf8CodePage, "UTF-8"},
};

// The iconv name of a code page into out; 0 is the character set of the
// process's current locale.
void codePageName(uint32_t codePage, char* out, size_t size) {
  if (codePage == 0) {
    snprintf(out, size, "%s", nl_langinfo(CODESET));
    return;
  }
  for (const NamedCodePage& named : kNamedCodePages) {
    if (named.number == codePage) {
      snprintf(out, size, "%s", named.name);
      return;
    }
  }
  snprintf(out, size, "CP%u", codePage);
}

bool isSurrogatePair(const char* bytes) {
  const unsigned char* unit = reinterpret_cast<const unsigned char*>(bytes);
  return (unit[1] & 0xFC) == 0xD8 && (unit[3] & 0xFC) == 0xDC;
}

// count units through converter into out (outSize bytes), or with out null
// only measured; the byte count into *total32. As the Windows call does
// without flags, a character the code page lacks becomes its default
// character rather than an error. 0, or the errno value of the failure.
int convertUnits(iconv_t converter, bool utf8, const uint8_t* units,
                 uint32_t count, char* out, uint32_t outSize,
                 uint32_t* total32) {
  const char* replacement = utf8 ? "\xEF\xBF\xBD" : "?";
  const size_t replacementLength = strlen(replacement);

  const bool measuring = out == nullptr;
  char scratch[256];
  char* input = reinterpret_cast<char*>(const_cast<uint8_t*>(units));
  size_t inputLeft = static_cast<size_t>(count) * 2;
  uint64_t total = 0;
  int failed = 0;
  bool done = false;
  while (!failed && !done) {
    char* output = measuring ? scratch : out + total;
    size_t room = measuring ? sizeof scratch : outSize - total;
    size_t before = room;
    // With the input used up, one more call writes any closing shift.
    const bool flushing = inputLeft == 0;
    size_t result = flushing
                        ? iconv(converter, nullptr, nullptr, &output, &room)
                        : iconv(converter, &input, &inputLeft, &output, &room);
    total += before - room;
    if (total > UINT32_MAX) {
      failed = E2BIG;
    } else if (result != static_cast<size_t>(-1)) {
      done = flushing;
    } else if (errno == E2BIG) {
      // Measuring only needs the scratch emptied; real output is too small.
      if (!measuring) failed = E2BIG;
    } else if (errno == EILSEQ || errno == EINVAL) {
      // A character the code page lacks, or an unpaired surrogate, becomes
      // one default character.
      if (!measuring && outSize - total < replacementLength) {
        failed = E2BIG;
      } else {
        if (!measuring) memcpy(out + total, replacement, replacementLength);
        total += replacementLength;
        size_t skipped = inputLeft >= 4 && isSurrogatePair(input) ? 4 : 2;
        input += skipped;
        inputLeft -= skipped;
      }
    } else {
      failed = errno;
    }
  }
  *total32 = static_cast<uint32_t>(total);
  return failed;
}

}  // namespace

// iconv from UTF-16LE: measured, then converted into memory of its own.
PlatformResult SystemHost::convertConfigText(uint32_t codePage,
                                             const uint8_t* text,
                                             uint32_t length, OwnedBytes& out) {
  constexpr PlatformCall kCall = PlatformCall::ConvertConfigText;
  clearBytes(out);
  const uint32_t count = length / 2;
  if (count == 0) return callFailed(kCall, EINVAL);
  char name[32];
  codePageName(codePage, name, sizeof name);
  iconv_t converter = iconv_open(name, "UTF-16LE");
  if (converter == reinterpret_cast<iconv_t>(-1)) return failedWithErrno(kCall);
  const bool utf8 = strcmp(name, "UTF-8") == 0;
  uint32_t size = 0;
  int error = convertUnits(converter, utf8, text, count, nullptr, 0, &size);
  if (error == 0 && size == 0) error = EILSEQ;
  uint8_t* bytes = nullptr;
  if (error == 0) {
    bytes = static_cast<uint8_t*>(malloc(size));
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    error = bytes == nullptr
                ? ENOMEM
                : convertUnits(converter, utf8, text, count,
                               reinterpret_cast<char*>(bytes), size, &size);
  }
  iconv_close(converter);
  if (error != 0) {
    free(bytes);
    return error == ENOMEM && bytes == nullptr ? kOutOfMemory
                                               : callFailed(kCall, error);
  }
  out.bytes = bytes;
  out.length = size;
  return kSucceeded;
}

}  // namespace ruvoreviv
