# The Windows zip: tvuflash.exe (statically linked: it needs no other file) and a short README for
# Windows users. `cpack -G ZIP` in the build directory makes tvuflash-<version>-win64.zip.
install(FILES "${PROJECT_SOURCE_DIR}/docs/windows/README-Windows.txt" DESTINATION . RENAME README.txt)
set(CPACK_PACKAGE_NAME tvuflash)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME "tvuflash-${PROJECT_VERSION}-win64")
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "TVUflash command line for Windows")
include(CPack)
