# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# cpack -G DEB in the build folder makes fartolet_<version>_<arch>.deb.

# Who answers for the package. Debian wants a name with an address; the
# project has none of its own, so a packager names theirs here, or passes
# -D CPACK_DEBIAN_PACKAGE_MAINTAINER=... to cpack.
set(FARTOLET_MAINTAINER "The ФАРТОЛЁТ developers" CACHE STRING
    "Maintainer of the Debian package, as \"Name <address>\"")
if(NOT FARTOLET_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
    message(WARNING "FARTOLET_MAINTAINER, \"${FARTOLET_MAINTAINER}\", has no address: a Debian package "
        "made from this build (cpack -G DEB) names it as its maintainer, and lintian rejects it "
        "(malformed-contact). Configure with -DFARTOLET_MAINTAINER=\"Your Name <you@example.org>\".")
endif()

set(CPACK_PACKAGE_NAME fartolet)
set(CPACK_PACKAGE_VENDOR "The ФАРТОЛЁТ developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "three-reel fruit slot machine")
set(CPACK_PACKAGE_CONTACT "${FARTOLET_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FARTOLET_MAINTAINER}")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts and the translations are not linked, so dpkg-shlibdeps cannot
# find them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, qt6-translations-l10n")
# The program calls Qt's native interface (ui/activation.cpp), a private part
# of Qt that may change with any version of it: the package asks for the
# very Qt it was built with, by the name Debian's Qt gives that
# (qt6-base-abi on Debian 12, qt6-base-private-abi from Debian 13 on).
execute_process(COMMAND dpkg-query -W "-f=\${Provides}\n" libqt6core6 libqt6core6t64
                OUTPUT_VARIABLE qt_provides ERROR_QUIET)
string(REGEX MATCH "qt6-base(-private)?-abi \\(= [^)]+\\)" qt_abi "${qt_provides}")
if(qt_abi)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${qt_abi}")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-inter, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A single-player fruit slot machine in one small green window, with a
Russian interface. Spin the reels, stop them, and try to reach 1000.")
# The changelog names the maintainer: the build's, and cpack signs it anew
# with its own where it is given another. The binary is stripped there too,
# its debug information kept beside the package. (CPack's own dbgsym
# package, CPACK_DEBIAN_DEBUGINFO_PACKAGE, lists its file under the staging
# folder's path in its md5sums, in CMake 3.25 and 3.31 alike.)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.cmake ${CMAKE_CURRENT_LIST_DIR}/DebugInfo.cmake)
set(FARTOLET_CHANGELOG_TEMPLATE ${PROJECT_SOURCE_DIR}/data/changelog.in)
set(CPACK_FARTOLET_CHANGELOG_TEMPLATE ${FARTOLET_CHANGELOG_TEMPLATE})
set(CPACK_FARTOLET_VERSION ${PROJECT_VERSION})
include(CPack)
