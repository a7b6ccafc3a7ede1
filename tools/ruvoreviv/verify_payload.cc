// verify-payload: the portal's check of a posted Data1 value.
#include <stdio.h>

#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "portal/payload_check.h"
#include "ruvoreviv/commands.h"
#include "ruvoreviv/text_output.h"

namespace ruvoreviv::tools {
namespace {

// The exit statuses listed here are the values of portal::PayloadStatus, which
// verifyPayloadCommand returns as they are; renumbering that enum changes what scripts see.
constexpr const char kHelp[] =
    "usage: ruvoreviv " RUVOREVIV_VERIFY_PAYLOAD_SYNOPSIS "\n"
    "\n"
    "Checks a Data1 value as a game's send page posts it: 32 upper-case\n"
    "hexadecimal digits of MD5(signing string + base64 text), then the\n"
    "base64 text of the score document. Without VALUE, reads a whole form\n"
    "body (application/x-www-form-urlencoded) from standard input and takes\n"
    "its Data1 field. The signing string is the one this tool was built\n"
    "with, unless --signing-string gives another.\n"
    "\n"
    "Prints the decoded score document (its windows-1252 text as UTF-8),\n"
    "or with --json its scores.\n"
    "\n"
    "exit status: 0 valid; 1 bad signature; 2 malformed (not a payload,\n"
    "not base64, not a score document, or no Data1 in the body);\n"
    "64 usage error.\n";

// The build's signing string, handed in as a list of byte values so that
// no quoting can change it.
constexpr char kBuildSigningString[] = {RUVOREVIV_SIGNING_BYTES, 0};
// Leaves out the closing 0, which is there so that the array can be read as a C string.
constexpr size_t kSigningStringLength = sizeof kBuildSigningString - 1;

// The words used both in the JSON "status" field and on standard error; whatever is neither valid
// nor a bad signature reads as malformed.
const char* statusName(portal::PayloadStatus status) {
  switch (status) {
    case portal::PayloadStatus::Valid:
      return "valid";
    case portal::PayloadStatus::BadSignature:
      return "bad-signature";
    default:
      return "malformed";
  }
}

void printJson(const portal::PayloadResult& result) {
  std::cout << "{\n  \"status\": \"" << statusName(result.status)
            << "\",\n  \"message\": " << jsonString(result.message);
  // The scores are printed for a valid payload alone; for the others the object ends after the
  // message, so a reader has to look at "status" before it expects "scores".
  if (result.status == portal::PayloadStatus::Valid) {
    const portal::ScoreDocument& document = result.scores;
    std::cout << ",\n  \"machineId\": " << jsonString(document.machineId)
              << ",\n  \"gameVersion\": " << jsonString(document.gameVersion)
              << ",\n  \"scores\": [";
    for (size_t i = 0; i < document.scores.size(); ++i) {
      const portal::PortalScore& score = document.scores[i];
      // The comma goes before each element but the first, so an empty list still closes as valid
      // JSON.
      std::cout << (i ? "," : "") << "\n    {\"level\": " << score.level
                << ", \"name\": " << jsonString(score.name)
                << ", \"score\": " << score.points
                << ", \"playTimeMs\": " << score.playTimeMs
                << ", \"mouseClickCount\": " << score.mouseClickCount
                << ", \"keyboardCount\": " << score.keyboardCount
                << ", \"mousePathLength\": " << score.mousePathLength << "}";
    }
    std::cout << "\n  ]";
  }
  std::cout << "\n}\n";
}

}  // namespace

// Settles the signing string, then the Data1 value, and passes both to checkPayload. Standard
// input is read only when no VALUE is given, and only after the options have been accepted, so a
// usage error does not wait for input.
int verifyPayloadCommand(const VerifyPayloadOptions& options) {
  if (options.help) {
    fputs(kHelp, stdout);
    return 0;
  }
  const bool json = options.json;
  std::string signingString = kBuildSigningString;
  if (options.signingStringGiven) {
    if (options.signingString.empty()) {
      return usageError("verify-payload", "--signing-string needs a value");
    }
    signingString = options.signingString;
    // A different length only warns; the check still runs with the string given, and its result
    // decides the exit status.
    if (signingString.size() != kSigningStringLength) {
      fprintf(stderr,
              "ruvoreviv verify-payload: warning: the signing string has "
              "%zu characters; games sign with exactly %zu, so no payload "
              "of theirs verifies with it\n",
              signingString.size(), kSigningStringLength);
    }
  }
  const std::vector<std::string>& values = options.operands;
  if (values.size() > 1) {
    return usageError("verify-payload", "expects at most one VALUE, got " +
                                            describeOperands(values));
  }

  std::string data1;
  if (values.empty()) {
    // The extra parentheses round the first iterator keep this from being parsed as the
    // declaration of a function named body.
    std::string body((std::istreambuf_iterator<char>(std::cin)),
                     std::istreambuf_iterator<char>());
    std::string error;
    if (!portal::formField(body, "Data1", &data1, &error)) {
      // Only the message is filled in, so the status printJson shows is the one a new
      // PayloadResult starts with; the exit status is given as Malformed separately.
      portal::PayloadResult result;
      result.message = error;
      if (json) printJson(result);
      std::cerr << "ruvoreviv: malformed: " << error << "\n";
      return static_cast<int>(portal::PayloadStatus::Malformed);
    }
  } else {
    // An empty VALUE is still a value: it is checked as it stands and does not turn to standard
    // input.
    data1 = values[0];
  }

  portal::PayloadResult result = portal::checkPayload(data1, signingString);
  if (json) {
    printJson(result);
  } else if (result.status == portal::PayloadStatus::Valid) {
    std::string text = windows1252ToUtf8(result.document);
    std::cout << text;
    // Ends the output with a line break without doubling one the document already has.
    if (text.empty() || text.back() != '\n') {
      std::cout << "\n";
    }
  }
  // Told on standard error in both modes, so that with --json standard output holds the JSON
  // object and nothing else.
  if (result.status != portal::PayloadStatus::Valid) {
    std::cerr << "ruvoreviv: " << statusName(result.status) << ": "
              << result.message << "\n";
  }
  return static_cast<int>(result.status);
}

}  // namespace ruvoreviv::tools
