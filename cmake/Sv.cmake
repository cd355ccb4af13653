# Shared build settings: warnings, sanitizers and a test helper.
add_library(sv_options INTERFACE)
target_compile_options(sv_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wno-missing-field-initializers)
# Every target of the project links sv_options, so a warning in its own code
# fails the build; the libraries' headers come in as system headers and
# keep their own warnings out of it.
if(SV_WERROR)
  target_compile_options(sv_options INTERFACE -Werror)
endif()
if(SV_SANITIZE)
  target_compile_options(sv_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(sv_options INTERFACE -fsanitize=address,undefined)
  # Every program and test built with the sanitizers ignores the process-lifetime
  # allocations of a few system libraries.
  target_sources(sv_options INTERFACE ${CMAKE_CURRENT_LIST_DIR}/LeakSuppressions.cpp)
endif()

set(SV_SOURCE_DIR ${CMAKE_SOURCE_DIR})

# Every include outside the runtime names its file from the project's root
# ("game/data/Item.h", "tests/support/LoopWaits.h"); the runtime's own root is
# runtime/ and its headers are "rt/...". The runtime library never sees this
# root, so nothing under runtime/ can reach the game.
add_library(sv_source_root INTERFACE)
target_include_directories(sv_source_root INTERFACE ${CMAKE_SOURCE_DIR})

# sv_test(NAME <name> LABEL <unit|e2e> SOURCES ... LIBS ... [TIMEOUT s])
# One GoogleTest executable registered as one CTest test carrying its label;
# each of its tests gets a fresh runtime context.
function(sv_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE sv_options sv_source_root GTest::gtest GTest::gmock ${T_LIBS})
  # Each test runs in a runtime context of its own (tests/support/TestMain.cpp).
  if(TARGET sv_test_main)
    target_link_libraries(${T_NAME} PRIVATE sv_test_main)
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE SV_SOURCE_DIR="${SV_SOURCE_DIR}" SV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # End-to-end tests start the real programs.
  if(TARGET stylvane-server)
    target_compile_definitions(${T_NAME} PRIVATE SV_SERVER_BIN="$<TARGET_FILE:stylvane-server>")
  endif()
  if(TARGET stylvane)
    target_compile_definitions(${T_NAME} PRIVATE SV_APP_BIN="$<TARGET_FILE:stylvane>")
  endif()
  if(TARGET sv_test_support)
    target_link_libraries(${T_NAME} PRIVATE sv_test_support)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
