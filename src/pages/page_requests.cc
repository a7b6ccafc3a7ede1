#include "pages/page_requests.h"

namespace ruvoreviv {

void lookRequest(Platform&, const char*) {}

void sendRequest(Platform&, const char*, const ScoreTable&) {}

}  // namespace ruvoreviv
