# Cross build for 64-bit Windows with Debian's MinGW-w64 (package mingw-w64), the posix-thread
# compiler (std::thread and GoogleTest need it). The programs are linked statically, so that
# tvuflash.exe runs on a plain Windows with no other files. Programs built here that the build
# itself runs (the image embedder) and the tests run under Wine (cmake/wine_run.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(tvu_mingw x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${tvu_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${tvu_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${tvu_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${tvu_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# localtime_r and the other reentrant C library calls the portable code uses. GCC 12 warns
# wrongly about overlapping copies inside std::string at -O3 (GCC bug 105329), which would stop
# the build with -Werror.
set(CMAKE_CXX_FLAGS_INIT "-D_POSIX_THREAD_SAFE_FUNCTIONS -Wno-restrict")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine_run.sh")
