/*
 * Splits urlencoded text into decoded pairs of name and value, kept in their order with
 * duplicates, and checks machine identifiers.
 */
#include "portal/receiver/form.h"

#include <cctype>

#include "portal/payload_check.h"

namespace ruvoreviv::portal {

bool FormFields::parse(std::string_view text, std::string* error) {
  fields_.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view pair = text.substr(start, end - start);
    start = end + 1;
    if (pair.empty()) continue;
    // Split before decoding, so that an escaped & or = stays part of its field. "a=b=c" has the
    // value "b=c", "a" alone an empty one.
    size_t equals = pair.find('=');
    std::string name, value;
    if (!formDecode(pair.substr(0, equals), &name, error) ||
        (equals != std::string_view::npos &&
         !formDecode(pair.substr(equals + 1), &value, error))) {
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

bool readMachineId(std::string text, std::string* machineId) {
  if (text.size() != 32) return false;
  for (char& c : text) {
    // The cast keeps bytes from 0x80 on from being negative, which isxdigit does not accept.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  *machineId = text;
  return true;
}

}  // namespace ruvoreviv::portal
