/*
 * Counts requests, posts, entries, rate limits and store failures in atomic counters and writes
 * them out as one Prometheus text page. The constructor lays out a row of counters and a latency
 * histogram for every route, plus one for requests that fit none. The counting methods turn a
 * route, status or enum value into an index and add one; text() reads the same counters and has
 * Exposition write a family's heading first and its samples after. The name tables must therefore
 * keep the order of the values used as indexes.
 */
#include "portal/receiver/metrics.h"

#include <stdio.h>

namespace ruvoreviv::portal {
namespace {

// Upper bounds of the request latency, in seconds: from a cached page to a
// post that waits for a slow disk's commit.
const std::vector<double> kLatencyBounds = {0.0005, 0.001, 0.0025, 0.005,
                                            0.01,   0.025, 0.05,   0.1,
                                            0.25,   0.5,   1,      2.5,
                                            5,      10};

// A post's outcome by the status of its answer (docs/portal.md, "The
// post").
struct PostOutcome {
  int status;
  const char* outcome;
};
// These rows are shown even at 0. A post answered with a status not listed is counted in posts_
// but gets no line, so a new kind of answer needs a row. The status must lie within 100 to 599,
// since text() subtracts kFirstStatus without a check.
constexpr PostOutcome kPostOutcomes[] = {
    {200, "stored"},        {400, "malformed"},         {403, "bad_signature"},
    {404, "unknown_game"},  {413, "too_large"},         {415, "not_a_form"},
    {429, "rate_limited"},  {500, "store_failed"},      {503, "store_unavailable"},
};

const char* const kEntryOutcomes[] = {"new", "held", "duplicate"};
// Indexed by RateLimited, so the order is the enum's: Address 0, Machine 1, Redirect 2, Pages 3. A
// swapped pair would still compile and put counts under the wrong name.
const char* const kLimits[] = {"address", "machine", "redirect", "pages"};
const char* const kStoreFailures[] = {"unavailable", "failed"};

// A label value: backslash, double quote and line feed escaped.
std::string labelValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The backslash goes out first and the character itself follows in the else branch, so a"b
    // becomes a\"b. A line feed takes the other branch, which keeps the sample on one line.
    if (c == '\\' || c == '"') out.push_back('\\');
    if (c == '\n') {
      out += "\\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Nine significant digits without trailing zeros: 0.0005 stays 0.0005 and 10 stays 10, where
// std::to_string would give 0.000500 and 10.000000. The longest result, with sign, point and
// exponent, fits the 32 bytes.
std::string number(double value) {
  char text[32];
  snprintf(text, sizeof text, "%.9g", value);
  return text;
}

class Exposition {
 public:
  void family(const char* name, const char* type, const char* help) {
    text_ += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name +
             " " + type + "\n";
  }
  // labels: `name="value",...` or empty.
  void sample(const std::string& name, const std::string& labels,
              const std::string& value) {
    text_ += name;
    if (!labels.empty()) text_ += "{" + labels + "}";
    text_ += " " + value + "\n";
  }
  void histogram(const std::string& name, const std::string& labels,
                 const HistogramCounts& counts) {
    // The le label follows the given ones, as in route="none",le="0.005"; with empty labels it
    // stands alone, without a stray comma.
    std::string prefix = labels.empty() ? "" : labels + ",";
    for (size_t i = 0; i < counts.bounds.size(); ++i) {
      sample(name + "_bucket", prefix + "le=\"" + number(counts.bounds[i]) + "\"",
             std::to_string(counts.cumulative[i]));
    }
    // The last cumulative count serves as the total, so cumulative must not be empty. The +Inf
    // bucket and _count get the same number, as the format requires.
    sample(name + "_bucket", prefix + "le=\"+Inf\"",
           std::to_string(counts.cumulative.back()));
    sample(name + "_sum", labels, number(counts.sum));
    sample(name + "_count", labels, std::to_string(counts.cumulative.back()));
  }
  // A counter family with one label, a sample per name in names.
  template <size_t N>
  void labelled(const char* name, const char* help, const char* label,
                const char* const (&names)[N],
                const std::atomic<uint64_t> (&counts)[N]) {
    // N is deduced from both arrays, so a name table and a counter array of different lengths do
    // not compile.
    family(name, "counter", help);
    for (size_t i = 0; i < N; ++i) {
      sample(name, std::string(label) + "=\"" + names[i] + "\"",
             std::to_string(counts[i].load(std::memory_order_relaxed)));
    }
  }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace

// One flat array holds (routes + 1) * 500 counters, 2000 for three routes, and make_unique starts
// them at zero.
PortalMetrics::PortalMetrics(const std::vector<Route>& routes)
    : requests_(std::make_unique<std::atomic<uint64_t>[]>(
          (routes.size() + 1) * kStatuses)) {
  for (const Route& route : routes) routeLabels_.push_back(route.pattern);
  // Stands last, at index routes.size(), which is the index Portal::handle passes when no route
  // matched.
  routeLabels_.push_back("none");
  for (size_t i = 0; i < routeLabels_.size(); ++i) {
    latency_.push_back(std::make_unique<Histogram>(kLatencyBounds));
  }
}

void PortalMetrics::answered(size_t route, int status, double seconds) {
  // A status outside this range would land in another route's row or beyond the array, so it is
  // dropped together with its latency. Route 2 with status 404 adds to counter 2 * 500 + 304 =
  // 1304.
  if (status < kFirstStatus || status >= kFirstStatus + kStatuses) return;
  requests_[route * kStatuses + (status - kFirstStatus)].fetch_add(
      1, std::memory_order_relaxed);
  latency_[route]->observe(seconds);
}

void PortalMetrics::postAnswered(int status) {
  if (status < kFirstStatus || status >= kFirstStatus + kStatuses) return;
  posts_[status - kFirstStatus].fetch_add(1, std::memory_order_relaxed);
}

void PortalMetrics::entriesStored(const std::vector<InsertOutcome>& outcomes) {
  for (InsertOutcome outcome : outcomes) {
    // The enum's value is the index, so a further outcome needs a wider entries_ and another name
    // in kEntryOutcomes.
    entries_[static_cast<int>(outcome)].fetch_add(1, std::memory_order_relaxed);
  }
}

void PortalMetrics::rateLimited(RateLimited limit) {
  rateLimited_[static_cast<int>(limit)].fetch_add(1, std::memory_order_relaxed);
}

void PortalMetrics::storeFailed(const StoreStatus& status) {
  // Any code other than Unavailable counts as failed, index 1 of kStoreFailures.
  storeFailures_[status.code == StoreCode::Unavailable ? 0 : 1].fetch_add(
      1, std::memory_order_relaxed);
}

std::string PortalMetrics::text(const StoreCounters& store,
                                uint64_t openConnections) const {
  // The counters are loaded one by one while other threads may add to them, so figures on one page
  // can be slightly out of step. Reading resets nothing.
  Exposition page;
  page.family("ruvoreviv_portal_requests_total", "counter",
              "Requests answered, by route and status.");
  for (size_t route = 0; route < routeLabels_.size(); ++route) {
    for (int status = 0; status < kStatuses; ++status) {
      uint64_t count = requests_[route * kStatuses + status].load(
          std::memory_order_relaxed);
      // Without this a route would print 500 lines; a pair of route and status appears with its
      // first answer.
      if (count == 0) continue;
      page.sample("ruvoreviv_portal_requests_total",
                  "route=\"" + labelValue(routeLabels_[route]) +
                      "\",status=\"" + std::to_string(status + kFirstStatus) +
                      "\"",
                  std::to_string(count));
    }
  }
  page.family("ruvoreviv_portal_request_duration_seconds", "histogram",
              "From a request's handling to its answer, a post's commit "
              "included, by route.");
  // Unlike the counters above, a route without requests has its histogram printed too, at zero.
  for (size_t route = 0; route < routeLabels_.size(); ++route) {
    page.histogram("ruvoreviv_portal_request_duration_seconds",
                   "route=\"" + labelValue(routeLabels_[route]) + "\"",
                   latency_[route]->counts());
  }
  page.family("ruvoreviv_portal_posts_total", "counter",
              "Posts answered, by outcome.");
  for (const PostOutcome& outcome : kPostOutcomes) {
    page.sample(
        "ruvoreviv_portal_posts_total",
        std::string("outcome=\"") + outcome.outcome + "\"",
        std::to_string(posts_[outcome.status - kFirstStatus].load(
            std::memory_order_relaxed)));
  }
  page.labelled("ruvoreviv_portal_entries_total",
                "Entries of the posts stored, by outcome.", "outcome",
                kEntryOutcomes, entries_);
  page.labelled("ruvoreviv_portal_rate_limited_total",
                "Requests over a rate limit, by limit.", "limit", kLimits,
                rateLimited_);
  page.labelled("ruvoreviv_portal_store_errors_total",
                "Database operations that failed, by kind.", "kind",
                kStoreFailures, storeFailures_);
  page.family("ruvoreviv_portal_posts_per_commit", "histogram",
              "Posts in one commit of the database.");
  // From here on the values come from the arguments; this class does not count them itself.
  page.histogram("ruvoreviv_portal_posts_per_commit", "", store.postsPerCommit);
  page.family("ruvoreviv_portal_commit_queue_posts", "gauge",
              "Posts waiting for a commit.");
  page.sample("ruvoreviv_portal_commit_queue_posts", "",
              std::to_string(store.queuedPosts));
  page.family("ruvoreviv_portal_store_reconnects_total", "counter",
              "Connections to the database server opened again after one "
              "failed.");
  page.sample("ruvoreviv_portal_store_reconnects_total", "",
              std::to_string(store.reconnects));
  page.family("ruvoreviv_portal_open_connections", "gauge",
              "Client connections open.");
  page.sample("ruvoreviv_portal_open_connections", "",
              std::to_string(openConnections));
  return page.take();
}

}  // namespace ruvoreviv::portal
