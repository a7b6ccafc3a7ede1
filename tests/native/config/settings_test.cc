#include "config/settings.h"

#include <gtest/gtest.h>
#include <string.h>

#include <functional>

#include "common/error_box_title.h"
#include "config_test_support.h"
#include "fakes/fake_platform.h"
#include "native/platform/value_stores.h"

namespace ruvoreviv {
namespace {

// Compared in full with the box's text, so the lower-case file name is expected as it stands,
// although the tests write RUvoreViv.ini.
constexpr char kMissingText[] =
    "Can't open config - missed \"ruvoreviv.ini\" file";
// The least a load needs to succeed. Tests append further keys to it, which is why the last line
// ends in a newline.
constexpr char kUrls[] = "VOvoraUrl=http://score\nVOvoraPostUrl=/post\n";

Settings freshSettings() {
  Settings record;
  // memset clears padding as well as fields; the records are compared with memcmp, which would see
  // stray padding bytes.
  memset(&record, 0, sizeof record);
  // A record that gets no GameVer keeps the version "0", so this is the expected starting state
  // after a load too.
  record.gameVersion[0] = '0';
  return record;
}

// Reads a fixed-width field that may be full and so have no terminator: strnlen stops at the
// width, where strlen would run on into the next field.
std::string field(const char* bytes, size_t width) {
  return std::string(bytes, strnlen(bytes, width));
}

TEST(ApplySettingTest, StoresEachKeyInItsFieldAndNothingElse) {
  // Longer than the 520 bytes of scoreUrl. The row's lambda holds it by reference, so it has to
  // outlive the loop below.
  const std::string longUrl(600, 'u');
  struct Case {
    const char* name;
    Pairs pairs;
    // Edits a fresh record into what the pairs should leave behind; a field it does not touch is
    // thereby expected to stay unchanged.
    std::function<void(Settings&)> expect;
  } cases[] = {
      {"keys in any letter case",
       {{"vovoraurl", "s"},
        {"VOVORAPOSTURL", "p"},
        {"gname", "g"},
        {"GAMEVER", "1.5"}},
       [](Settings& s) {
         strcpy(s.scoreUrl, "s");
         strcpy(s.postUrl, "p");
         strcpy(s.gameName, "g");
         strcpy(s.gameVersion, "1.5");
       }},
      {"GameVer empty",
       {{"GameVer", ""}},
       [](Settings& s) { s.gameVersion[0] = '\0'; }},
      {"GameVer of ten characters keeps eight, unterminated",
       {{"GameVer", "0123456789"}},
       [](Settings& s) { memcpy(s.gameVersion, "01234567", 8); }},
      {"a later pair replaces the earlier value whole",
       {{"GName", "longer name"}, {"GName", "ab"}},
       [](Settings& s) { strcpy(s.gameName, "ab"); }},
      {"a 600-character URL keeps 520 and spares the next field",
       {{"VOvoraUrl", longUrl.c_str()}},
       [&](Settings& s) { memcpy(s.scoreUrl, longUrl.data(), 520); }},
      {"unknown keys change nothing",
       {{"Game Ver", "x"},
        {"VOvoraUrlX", "x"},
        {"GName ", "x"},
        {"VOvoraLv3", "x"},
        {"", "x"}},
       [](Settings&) {}},
  };
  for (const Case& c : cases) {
    Settings actual = freshSettings();
    for (const auto& [key, value] : c.pairs) {
      // Pairs go into one record in order, so a later one meets the earlier value. Writing "ab"
      // over "longer name" without clearing the rest would leave "nger name" or part of it behind
      // the new value, which memcmp reports though a string comparison would not.
      applySetting(key.c_str(), value.c_str(), &actual);
    }
    Settings expected = freshSettings();
    c.expect(expected);
    EXPECT_EQ(memcmp(&actual, &expected, sizeof actual), 0) << c.name;
  }
}

// The digits after "VOvoraLvl" are read leniently: a leading blank or sign is accepted, reading
// stops at the first other character, and no digits give 0. Results outside 0 to 9 land on caption
// 9, so 12 and -1 both select it, while "2b" selects 2. Without the full prefix the key is
// unknown.
TEST(ApplySettingTest, CaptionNumberSelectsTheCaption) {
  struct Case {
    const char* key;
    int caption;  // -1: no caption changes
  } cases[] = {
      {"VOvoraLvl3", 3},
      {"VOvoraLvl03", 3},
      {"vovoralvl3", 3},
      {"VOVORALVL7", 7},
      {"VOvoraLvl12", 9},
      {"VOvoraLvl-1", 9},
      {"VOvoraLvl-0", 0},
      {"VOvoraLvl", 0},
      {"VOvoraLvl 5", 5},
      {"VOvoraLvl+4", 4},
      {"VOvoraLvl2b", 2},
      {"VOvoraLvlx", 0},
      {"VOvoraLvl9", 9},
      {"VOvoraLvl10", 9},
      {"VOvoraLv3", -1},
      {"VOvoraLv", -1},
      {"VOvoraLvl99999999999999999999", 9},
  };
  for (const Case& c : cases) {
    Settings actual = freshSettings();
    applySetting(c.key, "caption", &actual);
    Settings expected = freshSettings();
    if (c.caption >= 0) strcpy(expected.levelCaptions[c.caption], "caption");
    EXPECT_EQ(memcmp(&actual, &expected, sizeof actual), 0) << c.key;
  }
  Settings actual = freshSettings();
  // 200 characters are cut to the 128 of one caption, which leaves no room for a terminator. The
  // empty first byte of caption 2 shows that nothing spilled over.
  applySetting("VOvoraLvl1", std::string(200, 'c').c_str(), &actual);
  EXPECT_EQ(field(actual.levelCaptions[1], kCaptionSize),
            std::string(128, 'c'));
  EXPECT_EQ(actual.levelCaptions[2][0], '\0');
}

// A value read that fails may leave anything in the buffer (a value too
// long for it, say); this store leaves junk there, as the Windows call is
// allowed to.
class JunkOnFailure : public ValueStore {
 public:
  PlatformResult readValue(ValueScope scope, const char* name, ValueForm form,
                           void* out, uint32_t room, uint32_t* size) override {
    PlatformResult read =
        systemPlatform().values->readValue(scope, name, form, out, room, size);
    // Fills the whole room with a non-zero byte, so a caller that goes on using its buffer after a
    // failed read ends up with visible question marks instead of an empty value.
    if (!read.ok) memset(out, '?', room);
    return read;
  }
  PlatformResult writeValue(ValueScope scope, const char* name,
                            const void* bytes, uint32_t size) override {
    return systemPlatform().values->writeValue(scope, name, bytes, size);
  }
};

// Records every file asked to be read, and reads values through the store
// above.
class RecordingPlatform : public FakePlatform {
 public:
  // The store is a member of this object, so the pointer stays valid for as long as the platform
  // does.
  RecordingPlatform() { values = &junk; }
  std::vector<std::string> mapped;  // every path asked to be read

  PlatformResult openForReading(const char* path, FileHandle* file,
                                uint64_t* size) override {
    // Noted before the open is tried, so paths that do not exist are listed too.
    mapped.push_back(path);
    return FakePlatform::openForReading(path, file, size);
  }
  JunkOnFailure junk;
};

class LoadSettingsTest : public ::testing::Test {
 protected:
  // Fills the record with a pattern, so that a load that leaves it alone
  // or does not start from zero shows.
  void SetUp() override { memset(&loaded, 0x5A, sizeof loaded); }

  bool load() {
    ScopedCurrentDirectory inside(current.path());
    return loadSettings(platform, library.path().c_str(), loaded).ok;
  }

  ValueStores stores;
  TempDirectory current;
  TempDirectory library;
  RecordingPlatform platform;
  Settings loaded;
};

TEST_F(LoadSettingsTest, NoConfigurationShowsTheBoxAndLeavesTheSettings) {
  // A file without its .crc counts as no configuration at all, so this load ends in the same box
  // as one that finds nothing.
  writeFile(current.file("RUvoreViv.ini"), kUrls);  // without companion
  Settings before = loaded;
  EXPECT_FALSE(load());
  ASSERT_EQ(platform.errorBoxes().size(), 1u);
  EXPECT_EQ(platform.errorBoxes()[0].title, kErrorBoxTitle);
  // Pins the wording itself, since the check above would hold for any value of the constant.
  EXPECT_STREQ(kErrorBoxTitle, "Korvella VOvora error");
  EXPECT_EQ(platform.errorBoxes()[0].text, kMissingText);
  EXPECT_EQ(memcmp(&before, &loaded, sizeof loaded), 0);
}

// A library directory too long to be taken at load is empty; the name
// joined to it would be a file at the root, where no file is looked for.
TEST_F(LoadSettingsTest, AnUnknownLibraryDirectoryIsNotTheRoot) {
  // Calls loadSettings directly because load() would pass the library directory's real path.
  ScopedCurrentDirectory inside(current.path());
  EXPECT_FALSE(loadSettings(platform, "", loaded));
  EXPECT_EQ(platform.mapped, std::vector<std::string>{"RUvoreViv.ini"});
  EXPECT_EQ(platform.errorBoxes().size(), 1u);
}

TEST_F(LoadSettingsTest, StartsFromZeroAndReadsTheCurrentDirectoryFirst) {
  writeConfig(current.file("RUvoreViv.ini"),
              std::string(kUrls) + "GName=here\nVOvoraLvl1=one\n");
  writeConfig(library.file("RUvoreViv.ini"),
              std::string(kUrls) + "GName=library\n");
  ASSERT_TRUE(load());
  // The configuration has no GameVer, so "0" remains. The mark stays zero although the failed read
  // of it left junk in the buffer.
  Settings expected = freshSettings();
  strcpy(expected.scoreUrl, "http://score");
  strcpy(expected.postUrl, "/post");
  strcpy(expected.gameName, "here");
  strcpy(expected.levelCaptions[1], "one");
  EXPECT_EQ(memcmp(&expected, &loaded, sizeof loaded), 0);
  EXPECT_TRUE(platform.errorBoxes().empty());
}

TEST_F(LoadSettingsTest, WrongPairInCurrentDirectoryFallsBackToTheLibrary) {
  std::string text = std::string(kUrls) + "GName=here\n";
  writeFile(current.file("RUvoreViv.ini"), text);
  // Flipping one bit makes the pair complete but inconsistent. That rejects the first file without
  // a box, as the search still has the library directory to try.
  writeFile(current.file("RUvoreViv.ini.crc"),
            littleEndian(checksumOf(text) ^ 1));
  writeConfig(library.file("RUvoreViv.ini"),
              std::string(kUrls) + "GName=library\n");
  ASSERT_TRUE(load());
  EXPECT_EQ(field(loaded.gameName, 128), "library");
  EXPECT_TRUE(platform.errorBoxes().empty());
}

TEST_F(LoadSettingsTest, AnEmptyAddressEndsTheLoadSilently) {
  // The first text lacks the post address, the second the score address, and the third has the
  // latter empty. All have a valid companion, so the configuration is found and only its content
  // ends the load.
  for (const char* text : {"VOvoraUrl=http://score\n", "VOvoraPostUrl=/post\n",
                           "VOvoraUrl=\nVOvoraPostUrl=/post\n"}) {
    writeConfig(library.file("RUvoreViv.ini"), text);
    EXPECT_FALSE(load()) << text;
  }
  EXPECT_TRUE(platform.errorBoxes().empty());
}

// The addresses go into the pages' links and form: one that could leave
// its attribute, or lead anywhere but to the portal or the web, counts as
// missing, silently.
TEST_F(LoadSettingsTest, AnAddressOfTheWrongKindCountsAsMissing) {
  struct Case {
    const char* scoreUrl;
    const char* postUrl;
    bool accepted;
  } cases[] = {
      {"/scores/?g=7&h=1", "/post.php", true},
      {"http://example.org/x", "/post", true},
      {"HTTPS://example.org/", "/a'b&c", true},
      {"javascript:alert(1)", "/post", false},
      {"example.org/scores", "/post", false},
      {"/scores", "http://example.org/post", false},
      {"/scores", "post.php", false},
      {"/sc\"ores", "/post", false},
      {"/scores", "/po\"st", false},
      {"/scores", "/po<st", false},
      {"/sc>ores", "/post", false},
      {"/sc ores", "/post", false},
      {"/scores", "/po st", false},
      {"/scores", "/po\tst", false},
      {"/scores", "/po\x7Fst", false},
  };
  for (const Case& c : cases) {
    writeConfig(library.file("RUvoreViv.ini"),
                std::string("VOvoraUrl=") + c.scoreUrl +
                    "\nVOvoraPostUrl=" + c.postUrl + "\n");
    EXPECT_EQ(load(), c.accepted) << c.scoreUrl << " " << c.postUrl;
  }
  // A blank inside needs quotes; an unquoted value loses only its ends.
  for (const char* text : {"VOvoraUrl=\"/a b\"\nVOvoraPostUrl=/post\n",
                           "VOvoraUrl=/scores\nVOvoraPostUrl=\"/a b\"\n"}) {
    writeConfig(library.file("RUvoreViv.ini"), text);
    EXPECT_FALSE(load()) << text;
  }
  EXPECT_TRUE(platform.errorBoxes().empty());
}

TEST_F(LoadSettingsTest, ReadsTheDistributionMark) {
  writeConfig(library.file("RUvoreViv.ini"), kUrls);
  // As wide as the field, so it is kept whole without a terminator. One byte more gives an empty
  // mark, not a shortened one, unlike an overlong caption.
  const std::string full(128, 'm');
  struct Case {
    const char* name;
    Bytes value;  // "-" for none
    std::string mark;
  } cases[] = {
      {"no value yet", "-", ""},
      {"a string with its terminator", Bytes("portal-7\0", 9), "portal-7"},
      {"exactly the field's width", full, full},
      {"longer than the field", Bytes(129, 'm'), ""},
  };
  for (const Case& c : cases) {
    // The row without a value has to come first: what a later row writes stays in the store until
    // the next row replaces it.
    if (c.value != "-") {
      ASSERT_TRUE(platform.values
                      ->writeValue(ValueScope::Machine, "DMark", c.value.data(),
                                   static_cast<uint32_t>(c.value.size()))
                      .ok);
    }
    ASSERT_TRUE(load()) << c.name;
    EXPECT_EQ(field(loaded.distributionMark, 128), c.mark) << c.name;
    Settings expected = freshSettings();
    strcpy(expected.scoreUrl, "http://score");
    strcpy(expected.postUrl, "/post");
    // Copies by length because a full mark has no terminator; strcpy would write a 129th byte into
    // whatever follows.
    memcpy(expected.distributionMark, c.mark.data(), c.mark.size());
    EXPECT_EQ(memcmp(&expected, &loaded, sizeof loaded), 0) << c.name;
  }
}

TEST_F(LoadSettingsTest, AMachineStoreThatCannotBeOpenedLeavesTheMarkEmpty) {
  writeConfig(library.file("RUvoreViv.ini"), kUrls);
  // A plain file stands where the store expects a directory, so nothing can be opened below it.
  writeFile(stores.system.file("file"), "x");
  ScopedVariable unusable("RUVOREVIV_SYSTEM_CONFIG_DIR",
                          stores.system.file("file"));
  // The mark is optional: failing to read it neither fails the load nor costs the settings taken
  // from the file.
  ASSERT_TRUE(load());
  EXPECT_EQ(loaded.distributionMark[0], '\0');
  EXPECT_EQ(field(loaded.scoreUrl, 520), "http://score");
}

}  // namespace
}  // namespace ruvoreviv
