// Fills a store as a popular game's week would: entries from a number of
// machines (one player name each, a few with a second), over a number of
// levels and days up to a moment, stored through the store's own insert
// path (insertEntries, in batches, as posts arrive). The same seed gives
// the same entries.
#pragma once

#include <stdint.h>

#include <random>
#include <string>

#include "portal/store/store.h"

namespace ruvoreviv::portal::bench {

struct Population {
  std::string game = "bench_game";
  uint32_t machines = 100000;
  uint32_t levels = 10;
  uint32_t days = 7;
  int64_t endMs = 0;  // the last moment an entry is received at
};

class BoardGenerator {
 public:
  BoardGenerator(Population population, uint64_t seed)
      : population_(std::move(population)), random_(seed) {}

  // The next entry; an entry repeated by chance is stored once.
  NewEntry next();
  // Adds count entries to the store, in batches; false, with the store's
  // message in error, when a batch fails.
  bool fill(Store& store, uint64_t count, std::string* error);

  const Population& population() const { return population_; }
  // The machine identifier of machine number n and its player's name.
  static std::string machineId(uint32_t n);
  static std::string playerName(uint32_t n);

 private:
  Population population_;
  std::mt19937_64 random_;
};

}  // namespace ruvoreviv::portal::bench
