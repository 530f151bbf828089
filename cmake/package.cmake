# What the Debian package (and cmake --install) carries besides the
# programs and the library: compressed man pages, the manual, the README,
# the examples, the copyright file and the changelog; and CPack's settings
# for the Debian packages velk, libvelk1, libvelk-dev and python3-velk.

# Both kinds of package: the name, the version, the documents and the
# examples. The README keeps its links working where it is installed: the
# manual and the instruction reference go to docs/ beside it.
set(CPACK_PACKAGE_NAME velk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VELK developers")
set(CPACK_STRIP_FILES ON)
install(FILES README.md packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)
install(FILES docs/manual.md docs/instructions.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT programs)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT programs
  FILES_MATCHING PATTERN "*.asm" PATTERN "*.c" PATTERN "*.txt" PATTERN "Makefile" PATTERN "*.md")

# The Windows build makes velk-<version>-windows-x86_64.zip instead: the
# programs, the DLL with its import library, the header, the CMake and
# pkg-config files (all through install.cmake), and the documents of the
# Debian package uncompressed, with the manual pages rendered as plain
# text at build time.
if(WIN32)
  find_program(GROFF_PROGRAM groff REQUIRED)
  set(VELK_TEXT_DIR "${CMAKE_BINARY_DIR}/text")
  set(VELK_TEXT_PAGES)
  foreach(page velk velk-dos velk-lsp)
    add_custom_command(OUTPUT "${VELK_TEXT_DIR}/${page}.txt"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${VELK_TEXT_DIR}"
      COMMAND "${GROFF_PROGRAM}" -man -Tascii -P-c -P-b -P-u -P-o -ww "${PROJECT_SOURCE_DIR}/docs/${page}.1"
              > "${VELK_TEXT_DIR}/${page}.txt"
      DEPENDS "${PROJECT_SOURCE_DIR}/docs/${page}.1" VERBATIM)
    list(APPEND VELK_TEXT_PAGES "${VELK_TEXT_DIR}/${page}.txt")
  endforeach()
  add_custom_target(velk_text_pages ALL DEPENDS ${VELK_TEXT_PAGES})
  install(FILES ${VELK_TEXT_PAGES} packaging/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "velk-${PROJECT_VERSION}-windows-x86_64")
  include(CPack)
  return()
endif()

find_program(GZIP_PROGRAM gzip REQUIRED)

set(VELK_PACKED_DIR "${CMAKE_BINARY_DIR}/packed")
set(VELK_PACKED_FILES)
# gzip -9n: compressed as Debian asks, with no name or time stamp inside.
foreach(entry "docs/velk.1;velk.1.gz" "docs/velk-dos.1;velk-dos.1.gz" "docs/velk-lsp.1;velk-lsp.1.gz"
              "packaging/changelog;changelog.gz")
  list(GET entry 0 source)
  list(GET entry 1 packed)
  add_custom_command(OUTPUT "${VELK_PACKED_DIR}/${packed}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${VELK_PACKED_DIR}"
    COMMAND "${GZIP_PROGRAM}" -9n -c "${PROJECT_SOURCE_DIR}/${source}" > "${VELK_PACKED_DIR}/${packed}"
    DEPENDS "${PROJECT_SOURCE_DIR}/${source}" VERBATIM)
  list(APPEND VELK_PACKED_FILES "${VELK_PACKED_DIR}/${packed}")
endforeach()
add_custom_target(velk_packed_docs ALL DEPENDS ${VELK_PACKED_FILES})

install(FILES "${VELK_PACKED_DIR}/velk.1.gz" "${VELK_PACKED_DIR}/velk-dos.1.gz" "${VELK_PACKED_DIR}/velk-lsp.1.gz"
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
install(FILES "${VELK_PACKED_DIR}/changelog.gz" DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)

# Four packages, as Debian ships a library: the programs (velk), the shared
# library (libvelk1, named after its SONAME), what programs are built with
# (libvelk-dev) and the Python binding (python3-velk). Each carries the
# copyright file and the changelog in a documents folder of its own.
foreach(component library development python)
  if(component STREQUAL "library")
    set(package libvelk1)
  elseif(component STREQUAL "development")
    set(package libvelk-dev)
  else()
    set(package python3-velk)
  endif()
  install(FILES packaging/copyright "${VELK_PACKED_DIR}/changelog.gz"
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()
install(FILES packaging/lintian/libvelk1 DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT library)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs library development python)
set(CPACK_PACKAGE_CONTACT "VELK developers <maintainers@velk-assembler.org>")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velk-assembler.org/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(velk_about
  "VELK is a two-pass cross-assembler for the Intel 8080 family with Zilog\n"
  "mnemonics: 8080, 8085, Z80, Z80 with the index-byte registers, Z180 and a\n"
  "partial Z280. It writes binary, Motorola S-record and Intel-hex files,\n"
  "paged listings with cycle counts, symbol tables and usage maps, and\n"
  "source-level debug information.\n"
  ".\n")

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME velk)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION devel)
string(CONCAT CPACK_COMPONENT_PROGRAMS_DESCRIPTION
  "cross-assembler for the 8080, 8085, Z80, Z180 and Z280\n" ${velk_about}
  "This package holds the programs velk and velk-dos (which keeps the\n"
  "behaviour of the DOS release), the language server velk-lsp, their\n"
  "manual pages, the manual and the editors' files for Vim, Emacs and\n"
  "VS Code.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libvelk1)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# The library's links are made by the ldconfig trigger; the two scripts stand
# in for those CPack would write, which would call ldconfig themselves.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
  "${PROJECT_SOURCE_DIR}/packaging/triggers" "${PROJECT_SOURCE_DIR}/packaging/postinst"
  "${PROJECT_SOURCE_DIR}/packaging/postrm")
string(CONCAT CPACK_COMPONENT_LIBRARY_DESCRIPTION
  "8080/Z80 cross-assembler library\n" ${velk_about}
  "This package holds libvelk, the shared C library that assembles\n"
  "in-process: engines that assemble text at an address, and whole runs\n"
  "over files in memory.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvelk-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libvelk1 (= ${PROJECT_VERSION})")
string(CONCAT CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "8080/Z80 cross-assembler library - development files\n" ${velk_about}
  "This package holds what programs that use libvelk are built with: the\n"
  "header velk/velk.h, the static library, the CMake package and the\n"
  "pkg-config file velk.pc.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-velk)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3:any, libvelk1 (>= ${PROJECT_VERSION})")
string(CONCAT CPACK_COMPONENT_PYTHON_DESCRIPTION
  "8080/Z80 cross-assembler library - Python 3 binding\n" ${velk_about}
  "This package holds the module velk, which assembles through libvelk\n"
  "from Python with the standard library alone.")
include(CPack)
