# Every target of ours builds with the same warnings, and none may remain.
add_library(varonel_warnings INTERFACE)
target_compile_options(varonel_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(VARONEL_WARNINGS_AS_ERRORS)
  target_compile_options(varonel_warnings INTERFACE -Werror)
endif()

# Declares one library of the system: its sources, its public include root and its links.
function(varonel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE varonel_warnings)
endfunction()

# Declares one GoogleTest executable and registers its cases with ctest.
function(varonel_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main varonel_warnings)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
