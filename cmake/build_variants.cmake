# Platform files and edition files: the build chooses the file, so portable code has no #ifdef.
#
#   foo_posix.cpp, foo_win.cpp          one is built: foo_win.cpp on Windows, foo_posix.cpp
#                                       elsewhere (Linux, macOS); the same for foo_posix_test.cpp
#                                       and foo_win_test.cpp in tests/
#   edition_modem.cpp, edition_converter.cpp
#                                       the one named by TVU_EDITION is built
#
# tvu_folder_library() and tvu_folder_tests() glob a folder and keep only this build's files. A
# CMakeLists.txt that globs on its own calls tvu_keep_build_variants(<list variable>); one that
# lists its sources names the platform file with ${TVU_PLATFORM}:
#   add_library(tvu_x STATIC x.cpp x_${TVU_PLATFORM}.cpp)
# A whole folder for one platform (serial/win/) is added under if(WIN32).

set(TVU_PLATFORMS posix win)
if(WIN32)
  set(TVU_PLATFORM win)
else()
  set(TVU_PLATFORM posix)
endif()

set(TVU_EDITIONS modem converter)
set_property(CACHE TVU_EDITION PROPERTY STRINGS ${TVU_EDITIONS})
if(NOT TVU_EDITION IN_LIST TVU_EDITIONS)
  message(FATAL_ERROR "TVU_EDITION is \"${TVU_EDITION}\"; it must be one of: ${TVU_EDITIONS}")
endif()
message(STATUS "TVUflash edition: ${TVU_EDITION}")

# Drops from the list the files of the other platforms and editions.
function(tvu_keep_build_variants list_var)
  list(JOIN TVU_PLATFORMS "|" platforms)
  list(JOIN TVU_EDITIONS "|" editions)
  set(kept)
  foreach(file IN LISTS ${list_var})
    get_filename_component(name "${file}" NAME)
    if(name MATCHES "_(${platforms})(_test)?\\.cpp$" AND NOT CMAKE_MATCH_1 STREQUAL TVU_PLATFORM)
      continue()
    endif()
    if(name MATCHES "^edition_(${editions})\\.cpp$" AND NOT CMAKE_MATCH_1 STREQUAL TVU_EDITION)
      continue()
    endif()
    list(APPEND kept "${file}")
  endforeach()
  set(${list_var} ${kept} PARENT_SCOPE)
endfunction()
