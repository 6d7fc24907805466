# SPDX-License-Identifier: GPL-2.0-or-later
# Warnings for every target of the project: call tvu_warnings(target).
function(tvu_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    $<$<CXX_COMPILER_ID:GNU>:-Wno-psabi>)
  if(TVU_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A static library made of every .cpp in the current folder (not its sub-folders), less the
# other platforms' and editions' files (build_variants.cmake).
function(tvu_folder_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  tvu_keep_build_variants(sources)
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  tvu_warnings(${name})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# A GoogleTest executable made of every .cpp in a tests/ sub-folder (less the other platforms'
# files).
function(tvu_folder_tests name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  tvu_test_program(${name} SOURCES ${sources} LIBRARIES ${ARGN})
endfunction()

# A GoogleTest executable made of the given sources (less the other platforms' files), for a
# tests/ folder that builds more than one: tvu_test_program(name SOURCES ... LIBRARIES ...).
function(tvu_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
  set(sources ${arg_SOURCES})
  tvu_keep_build_variants(sources)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  tvu_warnings(${name})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest GTest::gmock)
  # Test code is built without optimisation and with GoogleTest's headers read once per program:
  # the code under test keeps its own flags, and the test programs, most of every build's time,
  # build in far less (CI must stay quick on a two-core machine).
  target_compile_options(${name} PRIVATE -O0)
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  if(CMAKE_CROSSCOMPILING)
    # Under the emulator every process start costs much: one CTest entry per test program.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS unit
      ENVIRONMENT "TVU_SOURCE_DIR=${PROJECT_SOURCE_DIR};TVU_BINARY_DIR=${PROJECT_BINARY_DIR}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS unit ENVIRONMENT "TVU_SOURCE_DIR=${PROJECT_SOURCE_DIR};TVU_BINARY_DIR=${PROJECT_BINARY_DIR}")
  endif()
endfunction()
