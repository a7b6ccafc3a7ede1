// Two operations timed against each other in rounds that alternate which of
// them goes first, so that the load of a shared machine falls on both alike.
// Each round gives the ratio of their times per operation; the smallest and
// the median ratio over the rounds are the figures. Nothing is asserted: the
// figures are printed beside the goal they are meant to meet.
//
// Header-only and standard C++, so that the native benchmarks and the
// Windows ones under wine share it.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

struct RoundOptions {
  int rounds = 15;
  double batchSeconds = 0.004;  // how long one side's batch of calls lasts
};

// --rounds=N and --round_ms=M; other arguments are left alone.
inline RoundOptions roundOptions(int argc, char** argv) {
  RoundOptions options;
  for (int i = 1; i < argc; ++i) {
    if (strncmp(argv[i], "--rounds=", 9) == 0) {
      options.rounds = std::max(1, atoi(argv[i] + 9));
    } else if (strncmp(argv[i], "--round_ms=", 11) == 0) {
      options.batchSeconds = std::max(0.0001, atof(argv[i] + 11) / 1000);
    }
  }
  return options;
}

struct PairFigures {
  double minRatio;
  double medianRatio;
  double oursSeconds;  // median time of one operation
  double anchorSeconds;
};

// Seconds that operation(count) takes.
template <typename Operation>
double timeBatch(Operation& operation, uint64_t count) {
  auto start = std::chrono::steady_clock::now();
  operation(count);
  std::chrono::duration<double> elapsed =
      std::chrono::steady_clock::now() - start;
  return elapsed.count();
}

// The count of operations whose batch lasts about the batch time (at least
// one); the first, untimed runs also warm the caches.
template <typename Operation>
uint64_t calibrate(Operation& operation, double batchSeconds) {
  uint64_t count = 1;
  for (;;) {
    double seconds = timeBatch(operation, count);
    if (seconds >= batchSeconds || count >= (uint64_t{1} << 40)) return count;
    double scale = seconds > 0 ? batchSeconds / seconds * 1.2 : 10;
    count = static_cast<uint64_t>(static_cast<double>(count) *
                                  std::min(10.0, std::max(2.0, scale)));
  }
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle]
                                : (values[middle - 1] + values[middle]) / 2;
}

// ours(count) and anchor(count) each run their operation count times.
template <typename Ours, typename Anchor>
PairFigures comparePair(Ours&& ours, Anchor&& anchor,
                        const RoundOptions& options) {
  uint64_t oursCount = calibrate(ours, options.batchSeconds);
  uint64_t anchorCount = calibrate(anchor, options.batchSeconds);
  std::vector<double> ratios, oursTimes, anchorTimes;
  for (int round = 0; round < options.rounds; ++round) {
    double oursSeconds, anchorSeconds;
    if (round % 2 == 0) {
      oursSeconds = timeBatch(ours, oursCount);
      anchorSeconds = timeBatch(anchor, anchorCount);
    } else {
      anchorSeconds = timeBatch(anchor, anchorCount);
      oursSeconds = timeBatch(ours, oursCount);
    }
    oursSeconds /= static_cast<double>(oursCount);
    anchorSeconds /= static_cast<double>(anchorCount);
    oursTimes.push_back(oursSeconds);
    anchorTimes.push_back(anchorSeconds);
    ratios.push_back(anchorSeconds > 0 ? oursSeconds / anchorSeconds : 0);
  }
  return PairFigures{*std::min_element(ratios.begin(), ratios.end()),
                     median(ratios), median(oursTimes), median(anchorTimes)};
}

// "12.3 ns", "4.56 us", "1.23 ms"
inline void formatTime(double seconds, char* out, size_t size) {
  if (seconds < 1e-6) {
    snprintf(out, size, "%.1f ns", seconds * 1e9);
  } else if (seconds < 1e-3) {
    snprintf(out, size, "%.2f us", seconds * 1e6);
  } else {
    snprintf(out, size, "%.2f ms", seconds * 1e3);
  }
}

inline void printHeading(const char* title, const RoundOptions& options) {
  printf("\n%s (time ours / time anchor over %d interleaved rounds)\n", title,
         options.rounds);
  printf("  %-46s %6s %7s %6s %-13s %10s %10s\n", "", "min", "median", "goal",
         "", "ours", "anchor");
}

// For a figure that is shown without a goal of its own.
constexpr double kNoGoal = 0;

// One line: the figures, the goal for the median and whether it is met.
// A median over its goal is a figure to look into, on a quiet machine: the
// benchmarks fail nothing, and a loaded machine misses goals.
inline void printFigures(const char* label, const PairFigures& figures,
                         double goal) {
  char ours[32], anchor[32], target[16] = "     -";
  formatTime(figures.oursSeconds, ours, sizeof ours);
  formatTime(figures.anchorSeconds, anchor, sizeof anchor);
  const char* verdict = "";
  if (goal != kNoGoal) {
    snprintf(target, sizeof target, "%6.2f", goal);
    verdict = figures.medianRatio <= goal ? "met" : "over the goal";
  }
  printf("  %-46s %6.2f %7.2f %s %-13s %10s %10s\n", label, figures.minRatio,
         figures.medianRatio, target, verdict, ours, anchor);
  fflush(stdout);
}

template <typename Ours, typename Anchor>
void reportPair(const char* label, double goal, const RoundOptions& options,
                Ours&& ours, Anchor&& anchor) {
  printFigures(label, comparePair(ours, anchor, options), goal);
}

}  // namespace bench
