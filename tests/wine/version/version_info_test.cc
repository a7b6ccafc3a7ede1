// The version information of the shipped binaries, through the calls that
// Explorer's Properties, installers and crash reporters make.
#include <gtest/gtest.h>
#include <stdio.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ruvoreviv.h"

namespace {

// One row of expectations: the file to open, and the OriginalFilename string and file type its
// resource must carry.
struct Binary {
  std::string path;
  const char* originalName;
  DWORD fileType;
};

std::string besideTheTest(const char* name) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of('\\') + 1) + name;
}

// A string of the first translation that the resource lists, looked up
// the way a reader of the resource does.
std::string stringValue(std::vector<char>& info, const char* name) {
  struct Translation {
    WORD language;
    WORD codePage;
  };
  Translation* translations = nullptr;
  UINT size = 0;
  // The pointer returned leads into info, and size counts bytes; a block shorter than one entry is
  // turned away before translations[0] is read.
  if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translations), &size) ||
      size < sizeof(Translation)) {
    return "(no translation)";
  }
  char key[128];
  // Language 0x0409 with code page 0x04b0 gives \StringFileInfo\040904b0\FileVersion; the zero
  // padding to four digits is part of the key.
  snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\%s",
           translations[0].language, translations[0].codePage, name);
  char* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(info.data(), key, reinterpret_cast<void**>(&value),
                      &length) ||
      value == nullptr) {
    // A missing string comes back as readable text, so the caller's comparison fails and shows
    // which name was absent.
    return std::string("(no ") + name + ")";
  }
  return value;
}

TEST(VersionInformation, TheDllAndTheToolCarryTheProjectVersion) {
  const Binary binaries[] = {
      {besideTheTest("RUvoreViv.dll"), "RUvoreViv.dll", VFT_DLL},
      {RUVOREVIV_TOOL_EXE, "ruvoreviv.exe", VFT_APP}};
  // MAKELONG takes the low word first: version 1.2.3 gives 0x00010002 here and 0x00030000 below.
  const DWORD versionHigh =
      MAKELONG(RUVOREVIV_VERSION_MINOR, RUVOREVIV_VERSION_MAJOR);
  const DWORD versionLow = MAKELONG(0, RUVOREVIV_VERSION_PATCH);
  for (const Binary& binary : binaries) {
    SCOPED_TRACE(binary.path);
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(binary.path.c_str(), &ignored);
    ASSERT_NE(0u, size) << "error " << GetLastError();
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(binary.path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root block is the fixed, language-independent part; fixed points into info and is valid
    // only while that buffer lives.
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\",
                               reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), length);
    EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
    EXPECT_EQ(versionHigh, fixed->dwFileVersionMS);
    EXPECT_EQ(versionLow, fixed->dwFileVersionLS);
    EXPECT_EQ(versionHigh, fixed->dwProductVersionMS);
    EXPECT_EQ(versionLow, fixed->dwProductVersionLS);
    EXPECT_EQ(binary.fileType, fixed->dwFileType);

    EXPECT_EQ(RUVOREVIV_TEST_VERSION, stringValue(info, "FileVersion"));
    EXPECT_EQ(RUVOREVIV_TEST_VERSION, stringValue(info, "ProductVersion"));
    EXPECT_EQ("RUvoreViv", stringValue(info, "ProductName"));
    EXPECT_EQ(binary.originalName, stringValue(info, "OriginalFilename"));
    EXPECT_EQ(0u, stringValue(info, "FileDescription").find("RUvoreViv "));
    EXPECT_NE(
        std::string::npos,
        stringValue(info, "LegalCopyright").find("The RUvoreViv developers"));
  }
}

}  // namespace
