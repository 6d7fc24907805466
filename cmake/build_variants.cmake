# SPDX-License-Identifier: GPL-2.0-or-later
# Platform files and edition files: the build chooses the file, so portable code has no #ifdef.
# This is the one place that says which platform is built (TVU_PLATFORM) and what its files are
# called; every CMake list chooses through it.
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
# A whole folder for one platform is named after it (serial/posix/, serial/win/) and added as
#   add_subdirectory(serial/${TVU_PLATFORM})
# and a library of one platform is linked as tvu_serial_${TVU_PLATFORM}.

set(TVU_PLATFORMS posix win)
if(WIN32)
  set(TVU_PLATFORM win)
else()
  set(TVU_PLATFORM posix)
endif()

set(TVU_EDITIONS modem converter)

# Drops from the list the files of the other platforms (TVU_PLATFORM) and editions (TVU_EDITION).
function(tvu_keep_build_variants list_var)
  list(JOIN TVU_PLATFORMS "|" _tvu_platforms)
  list(JOIN TVU_EDITIONS "|" _tvu_editions)
  set(_tvu_kept)   # local names that no caller's list variable has
  foreach(_tvu_file IN LISTS ${list_var})
    get_filename_component(_tvu_name "${_tvu_file}" NAME)
    if(_tvu_name MATCHES "_(${_tvu_platforms})(_test)?\\.cpp$" AND NOT CMAKE_MATCH_1 STREQUAL TVU_PLATFORM)
      continue()
    endif()
    if(_tvu_name MATCHES "^edition_(${_tvu_editions})\\.cpp$" AND NOT CMAKE_MATCH_1 STREQUAL TVU_EDITION)
      continue()
    endif()
    list(APPEND _tvu_kept "${_tvu_file}")
  endforeach()
  set(${list_var} ${_tvu_kept} PARENT_SCOPE)
endfunction()
