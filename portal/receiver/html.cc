/*
 * Builds the receiver's pages as strings. escapeHtml turns values into HTML text,
 * encodePathSegment turns them into parts of a link, and htmlPage puts finished HTML into the
 * page's frame. As htmlPage adds title and body unchanged, values in them have to be escaped
 * before.
 */
#include "portal/receiver/html.h"

#include <stdio.h>

#include "portal/clean_text.h"

namespace ruvoreviv::portal {

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t start = at;
    // nextCodePoint moves at on; the loop has no step of its own. The bytes from start to at are
    // then this one character, copied whole when it needs no escape.
    int32_t codePoint = nextCodePoint(text, &at);
    switch (codePoint) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case -1:
        out += "&#xFFFD;";
        break;
      default:
        if (isControl(codePoint)) {
          // Shown, not obeyed: C0 as its picture (U+2400 on), DEL as its
          // own, C1 as the replacement character.
          char sign[16];
          // 0x07 is written as a reference to U+2407, 0x85 as one to U+FFFD.
          snprintf(sign, sizeof sign, "&#x%X;",
                   codePoint < 0x20    ? 0x2400 + codePoint
                   : codePoint == 0x7F ? 0x2421
                                       : 0xFFFD);
          out += sign;
        } else {
          out.append(text.substr(start, at - start));
        }
    }
  }
  return out;
}

std::string htmlPage(std::string_view title, std::string_view body) {
  std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>";
  page.append(title);
  page.append(
      "</title><style>body{font:14px sans-serif;margin:2em}"
      "table{border-collapse:collapse}td,th{padding:4px 12px;"
      "text-align:left}tr:nth-child(even){background:#EFF5E4}</style>"
      "</head><body>\n");
  page.append(body);
  page.append("\n</body></html>\n");
  return page;
}

std::string encodePathSegment(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    // Unsigned, so that the shift gives an index from 0 to 15. UTF-8 is encoded byte by byte: ü
    // becomes %C3%BC.
    unsigned char byte = static_cast<unsigned char>(c);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                 (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
                 c == '~';
    if (plain) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    }
  }
  return out;
}

}  // namespace ruvoreviv::portal
