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
# Something to try the programs with: the sample firmware (made by samples/ in this build).
install(FILES "${PROJECT_BINARY_DIR}/samples/demo-firmware.h86" "${PROJECT_SOURCE_DIR}/docs/windows/sample-firmware.cmd"
  DESTINATION . COMPONENT windows_zip)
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
# The licence page wraps the text to its box: each paragraph on one line, not cut at 80 columns.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" tvu_licence)
string(REGEX REPLACE "([^\n])\n([^\n])" "\\1 \\2" tvu_licence "${tvu_licence}")
string(REGEX REPLACE "  +" " " tvu_licence "${tvu_licence}")
file(WRITE "${PROJECT_BINARY_DIR}/LICENSE.txt" "${tvu_licence}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_BINARY_DIR}/LICENSE.txt")

# The installer.
set(CPACK_PACKAGE_INSTALL_DIRECTORY "TVUflash")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "TVUflash")
# The installer's name is also the Start-menu folder's: no version in it.
set(CPACK_NSIS_PACKAGE_NAME "TVUflash")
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
# The Start-menu entries: the window, and a look at the sample firmware with the command line
# (what it holds, its blocks and the upload's time), which needs no unit. The window has no
# virtual unit on Windows (there are no pseudo-terminals): an entry could only open it on a COM
# port, where without a unit or a tvuflash-sim on a Linux machine behind it the upload can only
# time out.
set(CPACK_PACKAGE_EXECUTABLES "tvuflash-gui" "TVUflash")
# (Each backslash doubled twice: the text passes through CPack's own configuration file.)
set(CPACK_NSIS_CREATE_ICONS_EXTRA
  "CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\TVUflash sample firmware.lnk' '$INSTDIR\\\\sample-firmware.cmd'")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\TVUflash sample firmware.lnk'")
# The finish page offers to start the window.
set(CPACK_NSIS_MUI_FINISHPAGE_RUN "tvuflash-gui.exe")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/windows_package_config.cmake")
include(CPack)
