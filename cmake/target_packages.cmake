# A cross build (the Windows preset) cannot use the build machine's libraries: GoogleTest is built
# here for the target from Debian's packaged sources (package googletest), and CLI11, which is
# header-only, is taken from the build machine's headers (package libcli11-dev) without putting the
# build machine's include directory on the target's path.
set(TVU_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources to build for the target")
set(TVU_CLI11_INCLUDE_DIR "/usr/include" CACHE PATH "Directory holding CLI/CLI.hpp")

if(NOT EXISTS "${TVU_GTEST_SOURCE_DIR}/CMakeLists.txt")
  message(FATAL_ERROR "No GoogleTest sources in ${TVU_GTEST_SOURCE_DIR} (Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
# GoogleTest's threads on MinGW need the posix-thread runtime, which the toolchain file picks.
add_subdirectory("${TVU_GTEST_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
foreach(lib gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()

if(NOT EXISTS "${TVU_CLI11_INCLUDE_DIR}/CLI/CLI.hpp")
  message(FATAL_ERROR "No CLI/CLI.hpp in ${TVU_CLI11_INCLUDE_DIR} (Debian package libcli11-dev)")
endif()
set(tvu_cli11_copy "${PROJECT_BINARY_DIR}/target-include/cli11")
file(COPY "${TVU_CLI11_INCLUDE_DIR}/CLI" DESTINATION "${tvu_cli11_copy}")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${tvu_cli11_copy}"
  INTERFACE_INCLUDE_DIRECTORIES "${tvu_cli11_copy}")
