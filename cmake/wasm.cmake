# The WebAssembly build (Emscripten, `cmake --preset wasm`): the library and
# its page interface (src/api/wasm_interface.cpp) as velk_wasm.js and
# velk_wasm.wasm, and the static page built from web/ into site/. No
# programs, language server or native tests here.
#
# The library catches exceptions (out of memory among them), which
# Emscripten compiles only with -fexceptions.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The grammar generator, compiled by em++ too, runs under Node (the
# toolchain's emulator) at build time: it reads and writes the real file
# system, and its loader is one file.
include(cmake/grammar.cmake)
target_link_options(lalrgen PRIVATE -sNODERAWFS=1 -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

file(GLOB VELK_CORE_SOURCES CONFIGURE_DEPENDS src/core/*.cpp src/i80/*.cpp)
list(FILTER VELK_CORE_SOURCES EXCLUDE REGEX "/windows_file_system\\.cpp$")
file(GLOB VELK_API_SOURCES CONFIGURE_DEPENDS src/api/*.cpp)
# An archive: what velk_run does not reach (the host's files, the analysis)
# stays out of the module.
add_library(velk_wasm_objects STATIC ${VELK_CORE_SOURCES} ${VELK_GRAMMAR_SOURCES} ${VELK_API_SOURCES})
target_include_directories(velk_wasm_objects PUBLIC src include)
target_compile_definitions(velk_wasm_objects PRIVATE VELK_BUILDING)

add_executable(velk_wasm src/api/wasm_interface.cpp)
target_link_libraries(velk_wasm PRIVATE velk_wasm_objects)
target_include_directories(velk_wasm PRIVATE src include)
# A factory function, createVelk(options), for the page and for Node; the
# memory grows with the source; no file system of Emscripten's own (the
# library's runs keep their files in memory).
set(VELK_WASM_EXPORTS _velk_web_run,_velk_web_free,_velk_web_version,_malloc,_free)
target_link_options(velk_wasm PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createVelk -sENVIRONMENT=web,worker,node
  -sEXPORTED_FUNCTIONS=${VELK_WASM_EXPORTS} -sEXPORTED_RUNTIME_METHODS=UTF8ToString
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16MB -sFILESYSTEM=0)

# The page: web/ bundled with its npm dependencies (pinned by
# web/package-lock.json, installed into web/node_modules) into site/, beside
# the module and the examples.
set(VELK_WEB_DIR "${PROJECT_SOURCE_DIR}/web")
set(VELK_SITE_DIR "${CMAKE_BINARY_DIR}/site")
find_program(VELK_NPM npm REQUIRED)
find_program(VELK_NODE NAMES node nodejs REQUIRED)
set(VELK_NPM_STAMP "${VELK_WEB_DIR}/node_modules/.package-lock.json")
add_custom_command(OUTPUT "${VELK_NPM_STAMP}"
  COMMAND "${VELK_NPM}" ci --prefix "${VELK_WEB_DIR}" --no-audit --no-fund
  DEPENDS "${VELK_WEB_DIR}/package.json" "${VELK_WEB_DIR}/package-lock.json"
  COMMENT "Installing the page's npm packages" VERBATIM)
file(GLOB_RECURSE VELK_WEB_SOURCES CONFIGURE_DEPENDS "${VELK_WEB_DIR}/src/*" "${VELK_WEB_DIR}/static/*")
file(GLOB VELK_WEB_EXAMPLES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/examples/*.asm")
set(VELK_GRAMMAR_JSON "${PROJECT_SOURCE_DIR}/editors/vscode/syntaxes/velk.tmLanguage.json")
set(VELK_SITE_STAMP "${VELK_SITE_DIR}/index.html")
add_custom_command(OUTPUT "${VELK_SITE_STAMP}"
  COMMAND "${VELK_NODE}" "${VELK_WEB_DIR}/build.mjs" --site "${VELK_SITE_DIR}"
          --module "$<TARGET_FILE_DIR:velk_wasm>" --examples "${PROJECT_SOURCE_DIR}/examples"
          --grammar "${VELK_GRAMMAR_JSON}"
  DEPENDS velk_wasm "${VELK_NPM_STAMP}" "${VELK_WEB_DIR}/build.mjs" ${VELK_WEB_SOURCES} ${VELK_WEB_EXAMPLES}
          "${VELK_GRAMMAR_JSON}"
  COMMENT "Building the page in ${VELK_SITE_DIR}" VERBATIM)
add_custom_target(velk_site ALL DEPENDS "${VELK_SITE_STAMP}")
