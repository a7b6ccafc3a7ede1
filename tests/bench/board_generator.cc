#include "board_generator.h"

#include <stdio.h>

#include <vector>

namespace ruvoreviv::portal::bench {
namespace {

constexpr size_t kBatch = 2000;

}  // namespace

std::string BoardGenerator::machineId(uint32_t n) {
  char id[33];
  snprintf(id, sizeof id, "%032X", n);
  return id;
}

std::string BoardGenerator::playerName(uint32_t n) {
  return "Player " + std::to_string(n);
}

NewEntry BoardGenerator::next() {
  const Population& p = population_;
  uint32_t machine = static_cast<uint32_t>(random_() % p.machines);
  NewEntry entry;
  entry.game = p.game;
  entry.machineId = machineId(machine);
  entry.level = static_cast<uint32_t>(random_() % p.levels);
  entry.name = playerName(machine);
  // Most scores middling, a few high: the board's top is thin.
  std::uniform_real_distribution<double> unit(0, 1);
  double u = unit(random_);
  entry.points = static_cast<int64_t>(1000000 * u * u * u);
  entry.playTimeMs = 30000 + static_cast<uint32_t>(random_() % 600000);
  entry.mouseClickCount = static_cast<uint32_t>(random_() % 2000);
  entry.keyboardCount = static_cast<uint32_t>(random_() % 500);
  entry.mousePathLength = static_cast<uint32_t>(random_() % 100000);
  entry.mark = "bench";
  entry.gameVersion = "1.0.3";
  int64_t span = int64_t{p.days} * 24 * 60 * 60 * 1000;
  entry.receivedAtMs = p.endMs - static_cast<int64_t>(random_() % span);
  return entry;
}

bool BoardGenerator::fill(Store& store, uint64_t count, std::string* error) {
  std::vector<NewEntry> batch;
  std::vector<InsertOutcome> outcomes;
  while (count > 0) {
    batch.clear();
    for (; count > 0 && batch.size() < kBatch; --count) batch.push_back(next());
    StoreStatus status = store.insertEntries(batch, &outcomes);
    if (!status.ok()) {
      *error = status.message;
      return false;
    }
  }
  return true;
}

}  // namespace ruvoreviv::portal::bench
