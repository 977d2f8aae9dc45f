# cpack -G DEB in the build folder makes fartolet_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME fartolet)
set(CPACK_PACKAGE_VENDOR "ФАРТОЛЁТ developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "three-reel fruit slot machine")
set(CPACK_PACKAGE_CONTACT "The ФАРТОЛЁТ developers")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts are not linked, so dpkg-shlibdeps cannot find them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-inter, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A single-player fruit slot machine in one small green window, with a
Russian interface. Spin the reels, stop them, and try to reach 1000.")
set(CPACK_STRIP_FILES ON)
include(CPack)
