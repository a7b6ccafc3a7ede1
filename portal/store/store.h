// A Store keeps what the portal receives: every score entry once, whether
// it is listed, held by a rule or hidden by a moderator, and the counts of
// the pages' redirect links. Its three parts are used apart: the receiver
// serves from one, the moderation commands change another, and migrate,
// check and backup keep and copy through the third; each database has an implementation of its own with
// the schema of store/schema.h. Every operation may be called from several
// threads at once, and reports its failure as a StoreStatus. Every stored
// text is valid UTF-8 without NUL (store/entry_text.h).
#pragma once

#include <stdint.h>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "portal/histogram.h"
#include "portal/store/period.h"

namespace ruvoreviv::portal {

enum class StoreCode {
  Ok,
  NotFound,     // no entry of that id (moderation)
  Unavailable,  // the database cannot be reached now; worth trying again
  Failed,       // anything else: a broken file, a refused statement
};

struct StoreStatus {
  StoreCode code = StoreCode::Ok;
  std::string message;  // empty when Ok

  bool ok() const { return code == StoreCode::Ok; }
  static StoreStatus success() { return {}; }
};

// One score entry as received. The fields from game to mousePath make the
// entry's identity: an entry equal in all of them is the same entry.
struct NewEntry {
  std::string game;
  std::string machineId;  // the document's UID
  uint32_t level = 0;
  std::string name;  // UTF-8
  int64_t points = 0;
  uint32_t playTimeMs = 0;
  uint32_t mouseClickCount = 0;
  uint32_t keyboardCount = 0;
  uint32_t mousePathLength = 0;
  // Kept with the entry, not part of its identity.
  std::string mark;  // the distribution mark (kvp)
  std::string gameVersion;
  int64_t receivedAtMs = 0;  // milliseconds since 1970 in UTC
  std::string heldRule;      // empty: listed at once; else held by this rule
};

enum class InsertOutcome {
  New,        // stored and listed
  Held,       // stored and held for review
  Duplicate,  // already stored: nothing changed
};

// An entry as stored, with its state.
struct StoredEntry {
  int64_t id = 0;
  NewEntry entry;
  bool hidden = false;       // hidden by a moderator (itself, or its machine)
  bool entryHidden = false;  // hidden by a moderator as an entry alone
};

// A line's place in the listing order, for going on after it: the board
// is read from its index onward from here, however deep.
struct BoardKey {
  int64_t points = 0;
  int64_t receivedAtMs = 0;
  int64_t id = 0;
};

// A page of a leaderboard: the best listed entry of each player (machine
// and name) received in the period that holds nowMs, ranked by points,
// ties to the earlier receipt, then the lower id.
struct LeaderboardQuery {
  std::string game;
  uint32_t level = 0;
  Period period = Period::All;
  int64_t nowMs = 0;
  uint32_t limit = 10;
  uint32_t offset = 0;  // lines skipped (after them, when after is set)
  // Only the lines after this one, whose rank it was: deep pages cost no
  // more than the first.
  std::optional<BoardKey> after;
  uint32_t afterRank = 0;
};

struct RankedEntry {
  uint32_t rank = 0;  // from 1
  std::string name;
  int64_t points = 0;
  uint32_t playTimeMs = 0;
  int64_t receivedAtMs = 0;
  int64_t id = 0;  // the entry's

  BoardKey key() const { return {points, receivedAtMs, id}; }
};

// A player's place on a leaderboard: the player's line and up to around
// lines before and after it.
struct PlaceQuery {
  std::string game;
  uint32_t level = 0;
  Period period = Period::All;
  int64_t nowMs = 0;
  std::string machineId;
  std::string name;
  uint32_t around = 0;
};

struct Place {
  bool found = false;  // the player has a listed entry in the period
  RankedEntry player;
  std::vector<RankedEntry> lines;  // in rank order, the player's among them
};

struct RedirectCount {
  std::string game;
  std::string mark;
  std::string event;
  int64_t count = 0;
};

// What a store has done since it was opened, for the metrics page.
struct StoreCounters {
  HistogramCounts postsPerCommit;  // one observation a commit
  uint64_t queuedPosts = 0;        // waiting for a commit now
  // Connections to a database server opened again after one failed.
  uint64_t reconnects = 0;
};

// Told a post's outcome once the commit that holds its entries has been
// answered (or failed): outcomes has one value per entry, in order, when
// status is Ok.
using InsertDone = std::function<void(StoreStatus status,
                                      std::vector<InsertOutcome> outcomes)>;

// What the receiver serves from: posts, pages, places, redirect counts,
// the health check and the metrics.
class ServingStore {
 public:
  virtual ~ServingStore() = default;

  // Whether the database answers, at once: on a connection of its own,
  // never behind the reads of pages.
  virtual StoreStatus probe() = 0;
  // A number that moves with every commit to the database, by this store
  // or any other client, read at once: what was read after a mark is
  // still what the database holds while the mark stays.
  virtual StoreStatus changeMark(uint64_t* mark) = 0;

  // Stores each entry that is not stored yet, all in one durable commit:
  // once done is told Ok the entries survive a crash of the process or the
  // machine. An entry equal to one before it, in the same call or in a post
  // queued before it, is a Duplicate. Posts queued together share one
  // commit (group commit); done is called on the store's own thread. Every
  // text stored is valid UTF-8 without NUL: a post with another is refused
  // whole, before it is queued (done is called at once, Failed, naming
  // the entry and its field); so are copies and redirect counts.
  virtual void submitEntries(std::vector<NewEntry> entries,
                             InsertDone done) = 0;

  // submitEntries, waiting for its commit.
  StoreStatus insertEntries(const std::vector<NewEntry>& entries,
                            std::vector<InsertOutcome>* outcomes) {
    // Shared, so that the promise outlives its set_value on the other
    // thread even after the waiter here has returned.
    auto committed = std::make_shared<std::promise<StoreStatus>>();
    std::future<StoreStatus> status = committed->get_future();
    submitEntries(entries,
                  [committed, outcomes](StoreStatus result,
                                        std::vector<InsertOutcome> given) {
                    *outcomes = std::move(given);
                    committed->set_value(std::move(result));
                  });
    return status.get();
  }

  virtual StoreStatus leaderboard(const LeaderboardQuery& query,
                                  std::vector<RankedEntry>* rows) = 0;
  virtual StoreStatus place(const PlaceQuery& query, Place* place) = 0;
  // The levels of a game that have a listed entry, ascending.
  virtual StoreStatus levels(const std::string& game,
                             std::vector<uint32_t>* levels) = 0;

  // The pages' redirect links, counted per game, mark and event.
  virtual StoreStatus countRedirect(const std::string& game,
                                    const std::string& mark,
                                    const std::string& event) = 0;
  virtual StoreCounters counters() = 0;
};

// What the moderation commands change: held and hidden entries, hidden
// machines.
class ModerationStore {
 public:
  virtual ~ModerationStore() = default;

  // Held entries are those that a rule held and that were not released,
  // oldest first.
  virtual StoreStatus heldEntries(std::vector<StoredEntry>* entries) = 0;
  virtual StoreStatus release(int64_t id) = 0;
  virtual StoreStatus setHidden(int64_t id, bool hidden) = 0;
  // Hides (or shows again) every entry of a machine, those posted later
  // included. affected: how many stored entries the machine has.
  virtual StoreStatus setPlayerHidden(const std::string& machineId, bool hidden,
                                      int64_t* affected) = 0;
};

// What keeps a store and copies it: its schema, every row read in order
// and copied into another, the consistency check and the backup.
class CopyingStore {
 public:
  virtual ~CopyingStore() = default;

  // Creates the schema or brings it forward to kSchemaVersion; an error
  // when the database holds a newer version than this program knows.
  virtual StoreStatus migrate() = 0;
  virtual StoreStatus schemaVersion(int* version) = 0;
  // Every stored entry with an id above afterId, ascending, at most limit:
  // for listings and for copying a store.
  virtual StoreStatus entriesAfter(int64_t afterId, uint32_t limit,
                                   std::vector<StoredEntry>* entries) = 0;

  // The redirect counts, by game, mark and event.
  virtual StoreStatus redirectCounts(std::vector<RedirectCount>* counts) = 0;

  // Copying a store into another (ruvoreviv-portal migrate), so that
  // copying again, or again after an interrupted copy, adds nothing twice.
  // copyEntries stores entries as another store holds them: their time
  // received, held rule and entryHidden kept; an entry stored already is
  // left as it is. added: how many were new here.
  virtual StoreStatus copyEntries(const std::vector<StoredEntry>& entries,
                                  int64_t* added) = 0;
  // The machines whose entries a moderator hid, ascending.
  virtual StoreStatus hiddenMachines(std::vector<std::string>* machineIds) = 0;
  // Raises each redirect count to at least the one given.
  virtual StoreStatus copyRedirectCounts(
      const std::vector<RedirectCount>& counts) = 0;

  // The database's own consistency check; report says what it found.
  virtual StoreStatus checkIntegrity(std::string* report) = 0;

  // A consistent copy of the store as it is now, taken while it serves,
  // into a SQLite file of its own (owner-only; replaced only once the copy
  // is whole). A store that its database server backs up says so instead.
  virtual StoreStatus backupTo(const std::string& file) = 0;
};

// A store is all three; each user takes the part it uses.
class Store : public ServingStore, public ModerationStore, public CopyingStore {
};

}  // namespace ruvoreviv::portal
