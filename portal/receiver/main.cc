// ruvoreviv-portal: the portal's receiver of the games' posted results.
//
//   ruvoreviv-portal serve --config FILE
//   ruvoreviv-portal moderate --config FILE held | release ID | hide ID |
//                    unhide ID | hide-player UID | unhide-player UID
//   ruvoreviv-portal check --config FILE
//   ruvoreviv-portal backup --config FILE --to FILE
//   ruvoreviv-portal migrate --from LOCATION --to LOCATION
#include <stdio.h>

#include <CLI/CLI.hpp>
#include <memory>

#include "portal/receiver/clock.h"
#include "portal/receiver/config.h"
#include "portal/receiver/form.h"
#include "portal/receiver/http_server.h"
#include "portal/receiver/moderation.h"
#include "portal/receiver/portal.h"
#include "portal/store/copy_store.h"
#include "portal/store/open_store.h"

namespace ruvoreviv::portal {
namespace {

// Exit status for a command line that cannot be used: a parse error, a password inside a store
// location, or a UID that is not 32 hex digits. Failures during the work give 1, or 2 where the
// store answers NotFound, so a script can tell them apart.
constexpr int kUsageError = 64;

// The configuration and its store, migrated; nullptr after saying why.
// serving: for `serve`, the one receiver of a SQLite file.
std::unique_ptr<Store> open(const std::string& path, PortalConfig* config,
                            bool serving = false) {
  std::string error;
  std::vector<std::string> warnings;
  if (!loadConfig(path, config, &error, &warnings)) {
    fprintf(stderr, "ruvoreviv-portal: %s\n", error.c_str());
    return nullptr;
  }
  // Warnings do not stop the command, and they are printed only after a successful load; a failed
  // one shows its error alone.
  for (const std::string& warning : warnings) {
    fprintf(stderr, "ruvoreviv-portal: warning: %s\n", warning.c_str());
  }
  // Has to follow loadConfig, which fills in the location.
  std::unique_ptr<Store> store =
      openStore(config->database, &error, serving);
  if (!store) {
    fprintf(stderr, "ruvoreviv-portal: %s\n", error.c_str());
    return nullptr;
  }
  // Migration runs for reading commands such as held and check too, so the calls that follow meet
  // a migrated schema. If it fails, the unique_ptr destroys the store on return and the caller
  // gets the same nullptr as for a bad configuration.
  StoreStatus migrated = store->migrate();
  if (!migrated.ok()) {
    fprintf(stderr, "ruvoreviv-portal: %s\n", migrated.message.c_str());
    return nullptr;
  }
  return store;
}

int serve(const std::string& path) {
  PortalConfig config;
  // Locals are destroyed in reverse: portal, then the store it was given, then the configuration.
  // Keep this order of declarations, or portal could outlive its store.
  std::unique_ptr<Store> store = open(path, &config, true);
  if (!store) return 1;
  Portal portal(config, *store, systemNowMs);
  std::string error;
  if (!serveHttp(config, portal, &error)) {
    fprintf(stderr, "ruvoreviv-portal: %s\n", error.c_str());
    return 1;
  }
  fprintf(stderr, "ruvoreviv-portal: stopped\n");
  return 0;
}

// Opens and migrates the store at a location given on the command line,
// as its option says; nullptr after saying why.
std::unique_ptr<Store> openGiven(const std::string& option,
                                 const std::string& location) {
  std::string error;
  std::unique_ptr<Store> store = openStore(location, &error);
  // Stays at its default when no store was opened; the test below then stops at !store, and the
  // message is taken from error instead.
  StoreStatus migrated;
  if (store) migrated = store->migrate();
  if (!store || !migrated.ok()) {
    fprintf(stderr, "ruvoreviv-portal: %s: %s\n", option.c_str(),
            store ? migrated.message.c_str() : error.c_str());
    return nullptr;
  }
  return store;
}

// Copies a portal's data into another store, e.g. from its SQLite file to
// a PostgreSQL server; run again, it adds only what is new.
int migrateStore(const std::string& fromLocation,
                 const std::string& toLocation) {
  // Both locations are looked at before either store is opened, so a refusal leaves both
  // untouched. The pairs hold pointers, which saves copying the strings into the list.
  for (const auto& [option, location] :
       {std::pair{"--from", &fromLocation}, std::pair{"--to", &toLocation}}) {
    if (locationHasPassword(*location)) {
      fprintf(stderr,
              "ruvoreviv-portal: %s carries a password, which every user of "
              "this machine can read on a command line; give it through "
              "PGPASSWORD or the password file (~/.pgpass) instead\n",
              option);
      return kUsageError;
    }
  }
  // openGiven migrates what it opens, so the source's schema is brought up to date as well as the
  // destination's.
  std::unique_ptr<Store> from = openGiven("--from", fromLocation);
  // The destination is opened only if the source could be, so one test of to covers both failures;
  // openGiven has already printed the reason.
  std::unique_ptr<Store> to = from ? openGiven("--to", toLocation) : nullptr;
  if (!to) return 1;
  CopyCounts counts;
  StoreStatus copied = copyStore(*from, *to, &counts);
  // Printed before copied is tested, so a copy that broke off still tells how far it came. The
  // number already there is a difference: 1000 entries with 40 added gives 960.
  fprintf(stderr,
          "ruvoreviv-portal: copied %lld entries: %lld new, %lld there "
          "already; %zu hidden machines; %zu redirect counts\n",
          static_cast<long long>(counts.entries),
          static_cast<long long>(counts.added),
          static_cast<long long>(counts.entries - counts.added),
          counts.hiddenMachines, counts.redirectCounts);
  if (!copied.ok()) {
    fprintf(stderr,
            "ruvoreviv-portal: the copy stopped: %s\nWhat was copied stays; "
            "run the same command again to go on.\n",
            copied.message.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace ruvoreviv::portal

int main(int argc, char** argv) {
  using namespace ruvoreviv::portal;
  CLI::App app{"The portal's receiver of the games' posted results."};
  app.require_subcommand(1);
  app.set_version_flag("--version",
                       "ruvoreviv-portal " RUVOREVIV_PORTAL_VERSION);
  // One variable can serve several subcommands because require_subcommand(1) lets a command line
  // name exactly one of them.
  std::string configPath;

  CLI::App* serveCommand =
      app.add_subcommand("serve", "Receive posts and show the leaderboards");
  serveCommand->add_option("--config", configPath, "The configuration file")
      ->required();

  CLI::App* checkCommand = app.add_subcommand(
      "check", "Check the database's consistency (for backups and restores)");
  checkCommand->add_option("--config", configPath, "The configuration file")
      ->required();

  CLI::App* moderateCommand = app.add_subcommand(
      "moderate", "Held entries, hidden entries and players");
  moderateCommand->add_option("--config", configPath, "The configuration file")
      ->required();
  // The end of main relies on this: once held, release, hide and unhide are ruled out, the action
  // has to be one of the two player commands.
  moderateCommand->require_subcommand(1);
  int64_t id = 0;
  std::string uid;
  CLI::App* held = moderateCommand->add_subcommand(
      "held", "List the entries that a rule holds");
  CLI::App* release =
      moderateCommand->add_subcommand("release", "List a held entry");
  CLI::App* hide = moderateCommand->add_subcommand(
      "hide", "Take an entry off the leaderboards");
  CLI::App* unhide =
      moderateCommand->add_subcommand("unhide", "Show a hidden entry again");
  for (CLI::App* command : {release, hide, unhide}) {
    // Text that does not convert to int64_t makes parse throw, so it ends as a usage error before
    // a store is opened.
    command->add_option("ID", id, "The entry's id (see held)")->required();
  }
  CLI::App* hidePlayerCommand = moderateCommand->add_subcommand(
      "hide-player", "Take every entry of a machine off the leaderboards");
  CLI::App* unhidePlayerCommand = moderateCommand->add_subcommand(
      "unhide-player", "Show a hidden machine's entries again");
  for (CLI::App* command : {hidePlayerCommand, unhidePlayerCommand}) {
    command->add_option("UID", uid, "The machine identifier, 32 hex digits")
        ->required();
  }

  std::string backupFile;
  CLI::App* backupCommand = app.add_subcommand(
      "backup", "Copy the SQLite database consistently while it serves");
  backupCommand->add_option("--config", configPath, "The configuration file")
      ->required();
  backupCommand->add_option("--to", backupFile, "The copy's file")->required();

  std::string fromLocation;
  std::string toLocation;
  CLI::App* migrateCommand = app.add_subcommand(
      "migrate",
      "Copy a portal's data into another store (sqlite:FILE or "
      "postgresql://user@host:port/dbname); run again, it adds only what is "
      "new");
  migrateCommand->add_option("--from", fromLocation, "The store copied from")
      ->required();
  migrateCommand->add_option("--to", toLocation, "The store copied into")
      ->required();

  try {
    // CallForHelp and CallForVersion derive from ParseError, so their handlers must stand first;
    // otherwise --help would end with the usage status instead of 0.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Called for the message it prints; CLI11's own exit code is dropped in favour of the single
    // usage status.
    app.exit(e);
    return kUsageError;
  }

  // These two come before the shared open: serve opens its store with serving set, and migrate
  // takes two locations and no configuration.
  if (serveCommand->parsed()) return serve(configPath);
  if (migrateCommand->parsed()) return migrateStore(fromLocation, toLocation);
  PortalConfig config;
  std::unique_ptr<Store> store = open(configPath, &config);
  if (!store) return 1;
  if (checkCommand->parsed()) return checkStore(*store);
  if (backupCommand->parsed()) return backupStore(*store, backupFile);
  if (held->parsed()) return listHeld(*store);
  if (release->parsed()) return releaseEntry(*store, id);
  if (hide->parsed() || unhide->parsed()) {
    // The condition lets in just hide and unhide, so the flag is true for the first and false for
    // the second.
    return hideEntry(*store, id, hide->parsed());
  }
  // Reached by hide-player and unhide-player alone. The store is given machineId, which
  // readMachineId fills, while the message quotes uid as it was typed.
  std::string machineId;
  if (!readMachineId(uid, &machineId)) {
    fprintf(stderr, "ruvoreviv-portal: %s is not 32 hexadecimal digits\n",
            uid.c_str());
    return kUsageError;
  }
  return hidePlayer(*store, machineId, hidePlayerCommand->parsed());
}
