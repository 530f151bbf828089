# The Windows build (MinGW-w64, cmake/toolchain-mingw-w64.cmake). Included
# from the top-level CMakeLists.txt once the libraries and the programs are
# defined.

# velk.h marks the C interface __declspec(dllexport) where VELK_SHARED and
# VELK_BUILDING are both defined, and with exports so marked the linker
# exports nothing else: the DLL gets the library's objects compiled that
# way. The static archive keeps the unmarked ones, so that a program
# linking it exports nothing.
add_library(velk_api_dll_objects OBJECT ${VELK_API_SOURCES})
target_include_directories(velk_api_dll_objects PUBLIC src include)
target_compile_definitions(velk_api_dll_objects PRIVATE VELK_BUILDING VELK_SHARED)
set_property(TARGET velk_shared PROPERTY SOURCES
  $<TARGET_OBJECTS:velk_objects> $<TARGET_OBJECTS:velk_api_dll_objects>)

# The programs take their arguments and environment in UTF-8. (They link
# the runtime statically, as everything does here: see the toolchain file.)
# The manifest names the project's version; the resource script that embeds
# it is copied beside it, where the resource compiler looks for it.
enable_language(RC)
configure_file(cmake/windows-utf8.manifest.in "${PROJECT_BINARY_DIR}/generated/windows-utf8.manifest" @ONLY)
configure_file(cmake/windows-utf8.rc "${PROJECT_BINARY_DIR}/generated/windows-utf8.rc" COPYONLY)
foreach(program velk velk-dos)
  target_sources(${program} PRIVATE "${PROJECT_BINARY_DIR}/generated/windows-utf8.rc")
endforeach()

# The build runs the grammar generator under Wine: the prefix is made now,
# once, so that making it puts no messages of Wine's into the build.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "The Windows build runs its grammar generator under Wine: install wine and wine64")
endif()
if(CMAKE_CROSSCOMPILING AND NOT EXISTS "${CMAKE_BINARY_DIR}/wineprefix/system.reg")
  message(STATUS "Making the Wine prefix ${CMAKE_BINARY_DIR}/wineprefix")
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot -i OUTPUT_QUIET ERROR_QUIET)
endif()
