// The small answers the receiver gives besides its pages: refusals with a
// one-line reason, as a page or as JSON.
#pragma once

#include <string>

#include "portal/receiver/portal.h"

namespace ruvoreviv::portal {

// A page with the status's name as its title and reason as its one line.
HttpResponse refusal(int status, const std::string& reason);
// {"error": reason}, for the API.
HttpResponse jsonRefusal(int status, const std::string& reason);
// The answer to a failed database operation: 503 with Retry-After when the
// database may come back, else 500. The reason goes to the log only.
HttpResponse storeRefusal(const StoreStatus& status, bool json);
// Adds Retry-After.
HttpResponse retryLater(HttpResponse response, int seconds);

const char* statusName(int status);

}  // namespace ruvoreviv::portal
