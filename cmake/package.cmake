# What the Debian package (and cmake --install) carries besides the
# programs and the library: compressed man pages, the manual, the README,
# the examples, the copyright file and the changelog; and CPack's settings
# for velk_<version>_<arch>.deb.

# Both packages: the name, the version, the documents and the examples.
set(CPACK_PACKAGE_NAME velk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VELK developers")
set(CPACK_STRIP_FILES ON)
set(VELK_DOCUMENTS README.md docs/manual.md docs/instructions.md packaging/copyright)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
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
  install(FILES ${VELK_TEXT_PAGES} ${VELK_DOCUMENTS} packaging/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VELK_DOCUMENTS} "${VELK_PACKED_DIR}/changelog.gz" DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_CONTACT "VELK developers <maintainers@velk-assembler.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cross-assembler for the 8080, 8085, Z80, Z180 and Z280")
# The extended description (the synopsis above is its first line).
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "VELK is a two-pass cross-assembler for the Intel 8080 family with Zilog\n"
  "mnemonics: 8080, 8085, Z80, Z80 with the index-byte registers, Z180 and a\n"
  "partial Z280. It writes binary, Motorola S-record and Intel-hex files,\n"
  "paged listings with cycle counts, symbol tables and usage maps, and\n"
  "source-level debug information.\n"
  ".\n"
  "The package holds the programs velk and velk-dos (which keeps the\n"
  "behaviour of the DOS release), their manual pages and manual, and\n"
  "libvelk, a C library that assembles in-process.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velk-assembler.org/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/packaging/triggers")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
