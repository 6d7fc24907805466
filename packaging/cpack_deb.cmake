# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package: `cpack -G DEB` in a build directory gives tvuflash_<version>_<arch>.deb
# with the programs stripped, the dependencies dpkg-shlibdeps finds in them, and everything
# packaging/ installs. The version is project(VERSION).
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
The package holds the desktop window tvuflash-gui, the command line\n\
tvuflash for scripts and production lines, and tvuflash-sim, a virtual\n\
unit on a pseudo-terminal for training and tests.")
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

set(CPACK_GENERATOR DEB)
include(CPack)
