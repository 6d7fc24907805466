# Read by cpack for each generator: the installer is named tvuflash-<version>-setup.exe.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "tvuflash-${CPACK_PACKAGE_VERSION}-setup")
endif()
