#include "portal/receiver/form.h"

namespace ruvoreviv::portal {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool decode(std::string_view text, std::string* out, std::string* error) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out->push_back(' ');
    } else if (text[i] != '%') {
      out->push_back(text[i]);
    } else {
      int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
      int low = high >= 0 ? hexValue(text[i + 2]) : -1;
      if (low < 0) {
        *error = "a broken %-escape";
        return false;
      }
      out->push_back(static_cast<char>(high << 4 | low));
      i += 2;
    }
  }
  return true;
}

}  // namespace

bool FormFields::parse(std::string_view text, std::string* error) {
  fields_.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view pair = text.substr(start, end - start);
    start = end + 1;
    if (pair.empty()) continue;
    size_t equals = pair.find('=');
    std::string name, value;
    if (!decode(pair.substr(0, equals), &name, error) ||
        (equals != std::string_view::npos &&
         !decode(pair.substr(equals + 1), &value, error))) {
      return false;
    }
    fields_.emplace_back(std::move(name), std::move(value));
  }
  return true;
}

const std::string* FormFields::find(std::string_view name) const {
  for (const auto& field : fields_) {
    if (field.first == name) return &field.second;
  }
  return nullptr;
}

}  // namespace ruvoreviv::portal
