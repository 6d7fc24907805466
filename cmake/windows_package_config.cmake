# Read by cpack for each generator: the installer is named tvuflash-<version>-setup.exe.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "tvuflash-${CPACK_PACKAGE_VERSION}-setup")
  # One set of files, nothing to choose: no Components page. The install takes the Windows
  # package's component only (the build's other install rules are for the Linux layout).
  set(CPACK_MONOLITHIC_INSTALL ON)
  string(REPLACE ";ALL;" ";windows_zip;" CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_INSTALL_CMAKE_PROJECTS}")
endif()
