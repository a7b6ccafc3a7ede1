/*
 * Builds whole HttpResponse values for requests that cannot be served, and keeps no state between
 * calls. refusal makes an HTML page and jsonRefusal a JSON object; storeRefusal chooses between
 * them by its json flag, after writing the store's own message to stderr and putting a fixed
 * sentence in its place.
 */
#include "portal/receiver/answers.h"

#include <stdio.h>

#include <nlohmann/json.hpp>

#include "portal/receiver/html.h"

namespace ruvoreviv::portal {

const char* statusName(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      // A status without a case still gets a phrase by its class: 502 gives "Server Error", 418
      // gives "Error".
      return status >= 500 ? "Server Error" : "Error";
  }
}

HttpResponse refusal(int status, const std::string& reason) {
  HttpResponse response;
  response.status = status;
  std::string title = std::to_string(status) + " " + statusName(status);
  // reason may hold any text, so it is escaped; title is built from a number and a fixed phrase
  // and needs no escaping.
  response.body = htmlPage(
      title, "<h1>" + title + "</h1>\n<p>" + escapeHtml(reason) + "</p>");
  return response;
}

HttpResponse jsonRefusal(int status, const std::string& reason) {
  HttpResponse response;
  response.status = status;
  response.contentType = "application/json";
  // The replace handler puts U+FFFD where reason is not valid UTF-8; the default handler would
  // throw instead.
  response.body =
      nlohmann::json{{"error", reason}}.dump(
          -1, ' ', false, nlohmann::json::error_handler_t::replace) +
      "\n";
  return response;
}

HttpResponse retryLater(HttpResponse response, int seconds) {
  response.headers.emplace_back("Retry-After", std::to_string(seconds));
  return response;
}

HttpResponse storeRefusal(const StoreStatus& status, bool json) {
  // The reason may name files: it goes to the log, not to the client.
  fprintf(stderr, "ruvoreviv-portal: database: %s\n", status.message.c_str());
  if (status.code == StoreCode::Unavailable) {
    std::string reason = "The database is not available; try again shortly.";
    return retryLater(json ? jsonRefusal(503, reason) : refusal(503, reason),
                      5);
  }
  std::string reason = "The database failed to answer.";
  return json ? jsonRefusal(500, reason) : refusal(500, reason);
}

}  // namespace ruvoreviv::portal
