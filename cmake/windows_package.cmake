# The Windows packages, both from the same files: tvuflash.exe and tvuflash-gui.exe (statically
# linked: they need no other file), the window's help topics in help\ and a short README for
# Windows users.
#   cpack -G ZIP    tvuflash-<version>-win64.zip, the files at the top of the zip, for those who
#                   want no installer (a portable copy keeps its files in its own folder)
#   cpack -G NSIS   tvuflash-<version>-setup.exe (makensis, Debian's nsis): installs under
#                   Program Files with a Start-menu entry for the window and an uninstaller; an
#                   installed program keeps its files in %LOCALAPPDATA%\TVUflash, as the Linux
#                   package's does in the user's data directory. /S installs and uninstalls
#                   silently.
install(TARGETS tvuflash RUNTIME DESTINATION . COMPONENT windows_zip)
if(TARGET tvuflash-gui)
  install(TARGETS tvuflash-gui RUNTIME DESTINATION . COMPONENT windows_zip)
  # The help topics as the build tree has them beside the window program (Windows' own port help).
  install(DIRECTORY "${PROJECT_BINARY_DIR}/win32/help/" DESTINATION help COMPONENT windows_zip)
endif()
install(FILES "${PROJECT_SOURCE_DIR}/docs/windows/README-Windows.txt" DESTINATION . RENAME README.txt
  COMPONENT windows_zip)
set(CPACK_PACKAGE_NAME tvuflash)
set(CPACK_PACKAGE_VENDOR "Tarvine Ltd")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL windows_zip)
set(CPACK_COMPONENT_WINDOWS_ZIP_DISPLAY_NAME "TVUflash")
set(CPACK_COMPONENT_WINDOWS_ZIP_REQUIRED ON)
set(CPACK_ARCHIVE_WINDOWS_ZIP_FILE_NAME "tvuflash-${PROJECT_VERSION}-win64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "TVUflash: firmware upload for Tarvine units")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")

# The installer.
set(CPACK_PACKAGE_INSTALL_DIRECTORY "TVUflash")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "TVUflash")
set(CPACK_NSIS_PACKAGE_NAME "TVUflash ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "TVUflash ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
set(CPACK_NSIS_INSTALLED_ICON_NAME "tvuflash-gui.exe")
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# A 64-bit installer, like the programs it installs: it runs where they run (no 32-bit layer).
# CPack's script has no place of its own for the target: it goes on the line after the
# compressor's.
set(CPACK_NSIS_COMPRESSOR "lzma\n  Target amd64-unicode")
# The Start-menu entry: the window.
set(CPACK_PACKAGE_EXECUTABLES "tvuflash-gui" "TVUflash")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/windows_package_config.cmake")
include(CPack)
