# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack on the staged files: signs the compressed changelog that the
# build installed with the package's maintainer, who may be given to cpack
# (-D CPACK_DEBIAN_PACKAGE_MAINTAINER=...) after the build.
set(PROJECT_VERSION ${CPACK_FARTOLET_VERSION})
set(FARTOLET_CHANGELOG_MAINTAINER ${CPACK_DEBIAN_PACKAGE_MAINTAINER})
if(NOT FARTOLET_CHANGELOG_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
    message(WARNING "The package's maintainer, \"${FARTOLET_CHANGELOG_MAINTAINER}\", has no address: "
        "lintian rejects the package (malformed-contact). Configure with "
        "-DFARTOLET_MAINTAINER=\"Your Name <you@example.org>\", or give cpack "
        "-D \"CPACK_DEBIAN_PACKAGE_MAINTAINER=Your Name <you@example.org>\".")
endif()
set(doc "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/fartolet")
if(NOT IS_DIRECTORY "${doc}")
    message(FATAL_ERROR "no ${doc} among the staged files")
endif()
configure_file(${CPACK_FARTOLET_CHANGELOG_TEMPLATE} ${doc}/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${doc}/changelog RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${doc}/changelog")
endif()
