# Builds lalrgen and runs it on the operand grammar. The generated tables and
# the grammar report land in ${CMAKE_BINARY_DIR}/generated; nothing generated
# is kept in the source tree. The generator fails the build when the state
# count or the conflict counts change: update the numbers below only after
# reading the report and understanding why they moved.
#
# Defines VELK_GRAMMAR_SOURCES (the generated source, to be compiled into the
# library) and the target velk_grammar_tables.

get_filename_component(VELK_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
add_subdirectory("${VELK_SOURCE_ROOT}/tools/lalrgen"
                 "${CMAKE_BINARY_DIR}/tools/lalrgen")

set(VELK_GRAMMAR_FILE "${VELK_SOURCE_ROOT}/src/i80/grammar.txt")
set(VELK_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
set(VELK_GRAMMAR_REPORT "${VELK_GENERATED_DIR}/grammar.report")
set(VELK_GRAMMAR_SOURCES "${VELK_GENERATED_DIR}/grammar_tables.cpp")

add_custom_command(
  OUTPUT "${VELK_GRAMMAR_SOURCES}" "${VELK_GRAMMAR_REPORT}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${VELK_GENERATED_DIR}"
  COMMAND lalrgen "${VELK_GRAMMAR_FILE}"
          --output "${VELK_GRAMMAR_SOURCES}"
          --report "${VELK_GRAMMAR_REPORT}"
          --include "i80/grammar.h"
          --name "velk::i80::kGrammar"
          --expect-states 396 --expect-rr 7 --expect-sr 0
  DEPENDS lalrgen "${VELK_GRAMMAR_FILE}"
  COMMENT "Generating the grammar tables from src/i80/grammar.txt"
  VERBATIM
)
add_custom_target(velk_grammar_tables DEPENDS "${VELK_GRAMMAR_SOURCES}")
