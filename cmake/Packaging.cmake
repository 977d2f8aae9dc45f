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
# The folders that the installation makes take the packager's umask, which
# a login on Debian 13 sets to 0002: the package's are Debian's 0755 all
# the same.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The fonts and the translations are not linked, so dpkg-shlibdeps cannot
# find them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, qt6-translations-l10n")
# The program calls Qt's native interface (ui/activation.cpp), a private part
# of Qt that may change with any version of it: the package asks for the
# very Qt it was built with, by the name that the Debian package of that
# Qt's core library provides (qt6-base-abi on Debian 12,
# qt6-base-private-abi from Debian 13 on). A Qt that no Debian package
# holds has no such name, and a package made with it would break on the
# next Qt: cpack stops then (QtDependency.cmake), with this line.
get_target_property(qt_core Qt6::Core LOCATION)
file(REAL_PATH "${qt_core}" qt_core)
execute_process(COMMAND dpkg-query -S "${qt_core}" OUTPUT_VARIABLE qt_owner ERROR_QUIET)
string(REGEX MATCH "^[^:,]+" qt_package "${qt_owner}")
set(qt_provides "")
if(qt_package)
    execute_process(COMMAND dpkg-query -W "-f=\${Provides}\n" "${qt_package}"
                    OUTPUT_VARIABLE qt_provides ERROR_QUIET)
endif()
string(REGEX MATCH "qt6-base(-private)?-abi \\(= [^)]+\\)" qt_abi "${qt_provides}")
if(qt_abi)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${qt_abi}")
    set(CPACK_FARTOLET_NO_QT_DEPENDENCY "")
else()
    if(qt_package)
        set(qt_why "${qt_package}, which holds it, provides no qt6-base-abi or qt6-base-private-abi")
    else()
        set(qt_why "no Debian package holds it (dpkg-query -S)")
    endif()
    string(CONCAT CPACK_FARTOLET_NO_QT_DEPENDENCY "No Debian package can be made from this build: it uses the Qt at "
        "${qt_core}, and ${qt_why}, so the package could not ask for the Qt it was built with and would "
        "break on the next one. Build with Debian's own Qt (apt-get install qt6-base-dev qt6-base-private-dev).")
    message(WARNING "${CPACK_FARTOLET_NO_QT_DEPENDENCY}")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-inter, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A single-player fruit slot machine in one small green window, with a
Russian interface. Spin the reels, stop them, and try to reach 1000.")
# The changelog names the maintainer: the build's, and cpack signs it anew
# with its own where it is given another. The binary is stripped there too,
# its debug information kept beside the package. (CPack's own dbgsym
# package, CPACK_DEBIAN_DEBUGINFO_PACKAGE, lists its file under the staging
# folder's path in its md5sums, in CMake 3.25 and 3.31 alike.)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/QtDependency.cmake ${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.cmake
    ${CMAKE_CURRENT_LIST_DIR}/DebugInfo.cmake)
set(FARTOLET_CHANGELOG_TEMPLATE ${PROJECT_SOURCE_DIR}/data/changelog.in)
set(CPACK_FARTOLET_CHANGELOG_TEMPLATE ${FARTOLET_CHANGELOG_TEMPLATE})
set(CPACK_FARTOLET_VERSION ${PROJECT_VERSION})
include(CPack)
