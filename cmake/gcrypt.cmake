# libgcrypt (and its libgpg-error) through pkg-config, for the image signature check. The cross
# build reads the MinGW-w64 packages' own .pc files (libgcrypt-mingw-w64-dev) and links their
# static libraries, as every program of it is linked statically (a tvuflash.exe with no DLL
# beside it); the static libgpg-error then needs the system's socket library.
find_package(PkgConfig REQUIRED)
if(CMAKE_CROSSCOMPILING)
  set(ENV{PKG_CONFIG_LIBDIR} "${CMAKE_FIND_ROOT_PATH}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
add_library(tvu_gcrypt INTERFACE)
if(WIN32)
  pkg_check_modules(TVU_GCRYPT REQUIRED libgcrypt>=1.10 gpg-error)
  set(tvu_gcrypt_static)
  foreach(lib gcrypt gpg-error)
    find_library(TVU_STATIC_${lib} NAMES lib${lib}.a HINTS ${TVU_GCRYPT_LIBRARY_DIRS} REQUIRED)
    list(APPEND tvu_gcrypt_static ${TVU_STATIC_${lib}})
  endforeach()
  target_include_directories(tvu_gcrypt SYSTEM INTERFACE ${TVU_GCRYPT_INCLUDE_DIRS})
  target_link_libraries(tvu_gcrypt INTERFACE ${tvu_gcrypt_static} ws2_32)
else()
  pkg_check_modules(TVU_GCRYPT REQUIRED IMPORTED_TARGET libgcrypt>=1.10 gpg-error)
  target_link_libraries(tvu_gcrypt INTERFACE PkgConfig::TVU_GCRYPT)
endif()
