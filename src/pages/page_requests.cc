#include "pages/page_requests.h"

#include "common/byte_buffer.h"
#include "common/error_box_title.h"
#include "config/settings.h"
#include "pages/page_file.h"
#include "pages/placeholders.h"
#include "pages/report_context.h"
#include "pages/signed_payload.h"
#include "pages/template_check.h"
#include "pages/template_expander.h"

namespace ruvoreviv {
namespace {

constexpr uint32_t kSendPage = 101;
constexpr uint32_t kScoreDocument = 102;
constexpr uint32_t kNoScoresPage = 104;
constexpr uint32_t kGoOnlinePage = 106;
void showBrokenResources(Platform& platform) {
  platform.host->showErrorBox("Broken dll - can't load resources",
                              kErrorBoxTitle);
}

}  // namespace

void lookRequest(Platform& platform, const char* libraryDirectory) {
  Settings settings;
  if (!loadSettings(platform, libraryDirectory, settings).ok) return;
  ReportContext context;
  context.settings = &settings;
  context.platform = &platform;
  PageTemplate page;
  if (!loadTemplate(*platform.templates, kGoOnlinePage, &page).ok) {
    showBrokenResources(platform);
    return;
  }
  // A page that cannot be made ends the request unnoticed: the player
  // has nothing to act on.
  static_cast<void>(writeAndOpenPage(platform, libraryDirectory, page.bytes,
                                     page.size, plainPlaceholders,
                                     kPlainPlaceholderCount, context));
}

void sendRequest(Platform& platform, const char* libraryDirectory,
                 const ScoreTable& table) {
  Settings settings;
  if (!loadSettings(platform, libraryDirectory, settings).ok) return;
  ReportContext context;
  context.settings = &settings;
  context.table = &table;
  context.platform = &platform;

  if (!hasScores(table)) {
    PageTemplate page;
    if (!loadTemplate(*platform.templates, kNoScoresPage, &page).ok) {
      showBrokenResources(platform);
      return;
    }
    // Unnoticed, as the look request's page.
    static_cast<void>(writeAndOpenPage(platform, libraryDirectory, page.bytes,
                                       page.size, plainPlaceholders,
                                       kPlainPlaceholderCount, context));
    return;
  }

  PageTemplate page;
  PageTemplate document;
  if (!loadTemplate(*platform.templates, kSendPage, &page).ok ||
      !loadTemplate(*platform.templates, kScoreDocument, &document).ok) {
    showBrokenResources(platform);
    return;
  }
  {
    ByteBuffer xml;
    expand(document.bytes, document.size, appendToBuffer, &xml, xmlPlaceholders,
           kXmlPlaceholderCount, &context);
    // Without its payload the page could only post an empty form.
    if (!buildSignedPayload(xml.data, xml.length, context)) return;
  }
  // Unnoticed, as the look request's page.
  static_cast<void>(writeAndOpenPage(platform, libraryDirectory, page.bytes,
                                     page.size, htmlSendPlaceholders,
                                     kHtmlSendPlaceholderCount, context));
}

}  // namespace ruvoreviv
