# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack on the staged files: strips the binary as Debian's dh_strip
# does, and keeps its debug information beside the package as
# fartolet_<version>_<arch>.debug, so that a crash report can be read. gdb
# finds it by the binary's build ID once it lies at
# /usr/lib/debug/.build-id/<first two digits>/<the rest>.debug, or takes it
# from its command "symbol-file FILE".
set(binary "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/games/fartolet")
if(NOT EXISTS "${binary}")
    message(FATAL_ERROR "no ${binary} among the staged files")
endif()
execute_process(COMMAND readelf -S "${binary}" OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
if(NOT sections MATCHES "\\.debug_info")
    message(FATAL_ERROR "${binary} carries no debug information to keep: build it with Debian's flags "
        "(FARTOLET_HARDENING, on unless told), which give it whatever the build type")
endif()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set(debug "${CPACK_PACKAGE_DIRECTORY}/fartolet_${CPACK_FARTOLET_VERSION}_${arch}.debug")
execute_process(COMMAND objcopy --only-keep-debug --compress-debug-sections "${binary}" "${debug}"
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND objcopy --remove-section=.comment --remove-section=.note --strip-unneeded "${binary}"
                COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD "${debug}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "Debug information: ${debug}")
