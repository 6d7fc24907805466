# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian packages: `cpack -G DEB` in a build directory gives tvuflash_<version>_<arch>.deb
# (the command line and the virtual unit: what a server without a desktop installs) and, where
# the window is built, tvuflash-gui_<version>_<arch>.deb (the window; it depends on tvuflash of
# the same version). The programs are stripped, the dependencies are those dpkg-shlibdeps finds
# in them. The version is project(VERSION).
set(CPACK_PACKAGE_NAME tvuflash)
set(CPACK_PACKAGE_VENDOR "TVUflash developers")
set(CPACK_PACKAGE_CONTACT "TVUflash developers <tvuflash@tarvine.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware upload utility for Tarvine units over RS-232")
# Lines of the extended description stay under 80 characters (Debian policy).
set(CPACK_PACKAGE_DESCRIPTION
    "TVUflash writes new firmware into the flash memory of Tarvine modems,\n\
converters and switches over an RS-232 cable to the unit's remote control\n\
port. It converts Intel HEX files and binary images into upload block\n\
files, runs the main software upload through the unit's boot block with a\n\
checksum comparison afterwards, and loads blank boards through the\n\
microcontroller's bootstrap loader.\n\
.\n\
This package holds the command line tvuflash for scripts, servers and\n\
production lines, and tvuflash-sim, a virtual unit on a pseudo-terminal\n\
for training and tests. It needs no graphical environment; the desktop\n\
window is in the package tvuflash-gui.")
# A build with the stand-ins of firmware/standin/ says so where the package is chosen.
if(TVU_UNIT_IMAGE_DIR STREQUAL "${PROJECT_SOURCE_DIR}/firmware/standin")
  string(APPEND CPACK_PACKAGE_DESCRIPTION "\n\
.\n\
This build carries stand-in unit images (not for real boards) for the\n\
factory bootstrap upload: they run against the virtual unit, and a factory\n\
run on a real port is refused unless --stand-in-images is given.")
endif()
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tarvine.example/tvuflash)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The completion files are plain bash; bash-completion is what loads them when a name is typed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
# Directories in the package are 0755 whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# One package per component; the window's package depends on the command line's.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME tvuflash)
set(CPACK_DEBIAN_GUI_PACKAGE_NAME tvuflash-gui)
# CPack puts the summary line in front of each description.
set(CPACK_DEBIAN_CLI_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_GUI_DESCRIPTION "\
TVUflash writes new firmware into the flash memory of Tarvine modems,\n\
converters and switches over an RS-232 cable to the unit's remote control\n\
port.\n\
.\n\
This package holds the desktop window tvuflash-gui, the operator's\n\
program, with its menu entry, icon and AppStream metainfo. The command\n\
line and the virtual unit are in the package tvuflash.")
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "tvuflash (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_GUI_PACKAGE_SECTION electronics)
if(TARGET tvuflash-gui)
  set(CPACK_COMPONENTS_ALL cli gui)
else()
  set(CPACK_COMPONENTS_ALL cli)
endif()

set(CPACK_GENERATOR DEB)
include(CPack)
