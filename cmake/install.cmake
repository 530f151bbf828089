# cmake --install: the programs, the library with its header, a CMake package
# (find_package(velk) gives velk::velk and velk::velk_static), velk.pc and the
# Python binding. Each file belongs to one of the components the Debian
# packages are made of: programs (velk), library (libvelk1), development
# (libvelk-dev) and python (python3-velk); `cmake --install` installs them all.

include(CMakePackageConfigHelpers)

install(TARGETS velk velk-dos velk-lsp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(TARGETS velk_shared EXPORT velkTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library)
install(TARGETS velk_static EXPORT velkTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES include/velk/velk.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velk COMPONENT development)
install(EXPORT velkTargets NAMESPACE velk:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/velk COMPONENT development)
# The binding where Debian's python3 finds modules of every Python 3 version.
if(NOT WIN32)
  install(FILES bindings/python/velk.py DESTINATION lib/python3/dist-packages COMPONENT python)
endif()
# The editors' files, where each editor finds them.
if(EXISTS "${PROJECT_SOURCE_DIR}/editors/install.cmake")
  include("${PROJECT_SOURCE_DIR}/editors/install.cmake")
endif()
configure_package_config_file(cmake/velkConfig.cmake.in "${CMAKE_BINARY_DIR}/velkConfig.cmake"
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/velk)
write_basic_package_version_file("${CMAKE_BINARY_DIR}/velkConfigVersion.cmake"
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES "${CMAKE_BINARY_DIR}/velkConfig.cmake" "${CMAKE_BINARY_DIR}/velkConfigVersion.cmake"
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/velk COMPONENT development)
# velk.pc names the prefix it is installed under, which `cmake --install
# --prefix` and cpack choose only at install time: it is written then. The
# Windows archive is unpacked anywhere: its velk.pc finds the prefix from its
# own place (lib/pkgconfig below it).
if(WIN32)
  set(pc_prefix "\\\${pcfiledir}/../..")
else()
  set(pc_prefix "\${CMAKE_INSTALL_PREFIX}")
endif()
install(CODE "
  set(VELK_PC_PREFIX \"${pc_prefix}\")
  set(CMAKE_INSTALL_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/cmake/velk.pc.in\" \"${CMAKE_BINARY_DIR}/velk.pc\" @ONLY)
" COMPONENT development)
install(FILES "${CMAKE_BINARY_DIR}/velk.pc" DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
