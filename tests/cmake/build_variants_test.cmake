# SPDX-License-Identifier: GPL-2.0-or-later
# Which files tvu_keep_build_variants() keeps, for each platform and edition: the other
# platforms' and editions' files go, every other file stays (names that merely contain a
# platform's or an edition's word included). Run with cmake -P.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/build_variants.cmake)

set(files
  /src/app/tform1.cpp /src/app/edition_modem.cpp /src/app/edition_converter.cpp
  /src/base/paths_posix.cpp /src/base/paths_win.cpp /src/qt/window.cpp /src/qt/winding.cpp
  /src/tests/paths_posix_test.cpp /src/tests/paths_win_test.cpp /src/tests/edition_test.cpp
  /src/tests/modem_test.cpp)

set(failures 0)
function(expect platform edition)
  set(TVU_PLATFORM ${platform})
  set(TVU_EDITION ${edition})
  set(kept ${files})
  tvu_keep_build_variants(kept)
  list(TRANSFORM kept REPLACE "^.*/" "")
  if(NOT "${kept}" STREQUAL "${ARGN}")
    message(SEND_ERROR "${platform}, ${edition}: kept\n  ${kept}\nexpected\n  ${ARGN}")
  endif()
endfunction()

expect(posix modem tform1.cpp edition_modem.cpp paths_posix.cpp window.cpp winding.cpp
       paths_posix_test.cpp edition_test.cpp modem_test.cpp)
expect(win converter tform1.cpp edition_converter.cpp paths_win.cpp window.cpp winding.cpp
       paths_win_test.cpp edition_test.cpp modem_test.cpp)
