# The Windows zip: tvuflash.exe (statically linked: it needs no other file) and a short README for
# Windows users, both at the top of the zip. `cpack -G ZIP` in the build directory makes
# tvuflash-<version>-win64.zip.
install(TARGETS tvuflash RUNTIME DESTINATION . COMPONENT windows_zip)
install(FILES "${PROJECT_SOURCE_DIR}/docs/windows/README-Windows.txt" DESTINATION . RENAME README.txt
  COMPONENT windows_zip)
set(CPACK_PACKAGE_NAME tvuflash)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL windows_zip)
set(CPACK_ARCHIVE_WINDOWS_ZIP_FILE_NAME "tvuflash-${PROJECT_VERSION}-win64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "TVUflash command line for Windows")
include(CPack)
