# libvelk: the shared library (SONAME libvelk.so.1, exporting the velk_
# functions alone) and the static archive libvelk.a, both from the same
# objects, with the public header include/velk/velk.h.

# On a multiarch system (Debian) the libraries are installed where its
# linker and pkg-config look for this architecture's: lib/<triplet>.
# A value GNUInstallDirs cached in an older build directory ("lib", with its
# own help text) is replaced; one given on the command line is kept.
if(NOT WIN32 AND CMAKE_LIBRARY_ARCHITECTURE)
  get_property(velk_libdir_help CACHE CMAKE_INSTALL_LIBDIR PROPERTY HELPSTRING)
  if(NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR} OR
     ("$CACHE{CMAKE_INSTALL_LIBDIR}" STREQUAL "lib" AND velk_libdir_help STREQUAL "Object code libraries (lib)"))
    set(CMAKE_INSTALL_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}" CACHE PATH "Object code libraries (lib/<triplet>)" FORCE)
  endif()
endif()
include(GNUInstallDirs)

set(VELK_PUBLIC_INCLUDE "${PROJECT_SOURCE_DIR}/include")

add_library(velk_shared SHARED $<TARGET_OBJECTS:velk_objects> $<TARGET_OBJECTS:velk_api_objects>)
set_target_properties(velk_shared PROPERTIES
  OUTPUT_NAME velk
  EXPORT_NAME velk
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR})
target_include_directories(velk_shared PUBLIC
  $<BUILD_INTERFACE:${VELK_PUBLIC_INCLUDE}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_definitions(velk_shared INTERFACE VELK_SHARED)
# Only the C interface is visible: the version script hides every other
# symbol, the template code of the C++ library among them.
target_link_options(velk_shared PRIVATE
  "-Wl,--version-script=${PROJECT_SOURCE_DIR}/src/api/velk.map" -Wl,--no-undefined)
set_property(TARGET velk_shared APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/src/api/velk.map")

add_library(velk_static STATIC $<TARGET_OBJECTS:velk_objects> $<TARGET_OBJECTS:velk_api_objects>)
set_target_properties(velk_static PROPERTIES OUTPUT_NAME velk EXPORT_NAME velk_static)
target_include_directories(velk_static PUBLIC
  $<BUILD_INTERFACE:${VELK_PUBLIC_INCLUDE}> $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
# A C program linking the archive needs the C++ runtime.
target_link_libraries(velk_static INTERFACE $<INSTALL_INTERFACE:stdc++> $<INSTALL_INTERFACE:m>)

add_library(velk::velk ALIAS velk_shared)
add_library(velk::velk_static ALIAS velk_static)
