# libgcrypt (and its libgpg-error) through pkg-config: image signatures are checked with it and
# record ids take their random bytes from it. The cross build reads the MinGW-w64 packages' own
# .pc files (libgcrypt-mingw-w64-dev) and links the static libraries, as every program of it is
# linked statically; libgpg-error then needs the system's socket library.
find_package(PkgConfig REQUIRED)
if(CMAKE_CROSSCOMPILING)
  set(ENV{PKG_CONFIG_LIBDIR} "${CMAKE_FIND_ROOT_PATH}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
pkg_check_modules(TVU_GCRYPT REQUIRED IMPORTED_TARGET libgcrypt>=1.10 gpg-error)
add_library(tvu_gcrypt INTERFACE)
target_link_libraries(tvu_gcrypt INTERFACE PkgConfig::TVU_GCRYPT)
if(WIN32)
  target_link_libraries(tvu_gcrypt INTERFACE ws2_32)
endif()
