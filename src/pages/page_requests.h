// The two page requests: "look" opens the go-online page; "send" opens the
// send page with the signed score document, or the no-scores page when no
// entry holds a score. Each loads Settings of its own, loads and verifies its
// templates, writes the page into the temporary directory and hands its
// address to the shell. Everything a request holds is released on every
// path out of it.
#pragma once

#include "platform/platform.h"
#include "scores/score_table.h"

namespace ruvoreviv {

void lookRequest(Platform& platform, const char* libraryDirectory);
void sendRequest(Platform& platform, const char* libraryDirectory,
                 const ScoreTable& table);

}  // namespace ruvoreviv
