# The public header compiled as games compile it, C99 and C++11, with every
# warning an error; a build that breaks it fails here.
add_library(kit_header_check OBJECT
  ${PROJECT_SOURCE_DIR}/tests/kit/header_check.c
  ${PROJECT_SOURCE_DIR}/tests/kit/header_check.cc)
target_include_directories(kit_header_check PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_compile_options(kit_header_check PRIVATE -Wall -Wextra -pedantic -Werror)
set_target_properties(kit_header_check PROPERTIES
  C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF
  CXX_STANDARD 11 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
