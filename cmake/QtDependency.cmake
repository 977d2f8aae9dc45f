# SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack first: stops where the build found no name for the Qt it was
# built with (Packaging.cmake says why), before any package is made.
if(CPACK_FARTOLET_NO_QT_DEPENDENCY)
    message(FATAL_ERROR "${CPACK_FARTOLET_NO_QT_DEPENDENCY}")
endif()
