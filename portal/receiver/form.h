// The fields of an application/x-www-form-urlencoded text: a request's
// query or a posted body.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ruvoreviv::portal {

class FormFields {
 public:
  // False, with error set, when an escape is broken; "+" is a blank.
  bool parse(std::string_view text, std::string* error);
  // The first field of that name, or nullptr.
  const std::string* find(std::string_view name) const;

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

// A machine identifier as the documents carry it: 32 upper-case
// hexadecimal digits; lower case is accepted and made upper case.
bool readMachineId(std::string text, std::string* machineId);

}  // namespace ruvoreviv::portal
