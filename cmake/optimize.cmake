# Release builds with GCC for the build machine itself are optimised from a
# profile of real runs. A second build of this project in train/ makes an
# instrumented velk, which assembles sample programs (the examples, the peer
# programs, the golden sources and generated programs of the benchmark's
# kinds); then the library's objects here are compiled with what those runs
# recorded (branch layout, inlining, which code is hot), and the programs
# are linked with link-time optimisation on top. The objects keep their
# machine code as well, so that the static archive and the shared library
# serve any linker.
#
# Both builds name an object alike (CMakeFiles/<target>.dir/<source>.o, below
# their own directories): the compiler finds each object's profile by that
# name, and a function local to its file by it too.
#
# Expects the targets velk_objects and velk_api_objects. VELK_PGO=OFF builds
# without.

option(VELK_PGO "Optimise release builds from a training profile (GCC)" ON)
if(NOT VELK_PGO OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR NOT CMAKE_BUILD_TYPE STREQUAL "Release"
   OR CMAKE_CROSSCOMPILING OR VELK_SANITIZE OR VELK_FUZZ)
  return()
endif()
include(ExternalProject)

set(VELK_PROFILE_DIR "${CMAKE_BINARY_DIR}/profile")
set(VELK_TRAIN_DIR "${CMAKE_BINARY_DIR}/train")
set(lto -flto=auto -ffat-lto-objects)
string(JOIN " " train_flags ${CMAKE_CXX_FLAGS} "-fprofile-generate=${VELK_PROFILE_DIR}"
       "-fprofile-prefix-path=${VELK_TRAIN_DIR}" ${lto})

# The instrumented build: the same sources, compiler and compiler flags,
# the program alone. It is brought up to date on every build (a no-op when
# nothing changed).
ExternalProject_Add(velk_train
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${VELK_TRAIN_DIR}"
  CMAKE_GENERATOR "${CMAKE_GENERATOR}"
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DVELK_PGO=OFF -DBUILD_TESTING=OFF
             "-DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}"
             "-DCMAKE_CXX_FLAGS=${train_flags}" "-DCMAKE_CXX_FLAGS_RELEASE=${CMAKE_CXX_FLAGS_RELEASE}"
             "-DCMAKE_EXE_LINKER_FLAGS=${train_flags}"
  BUILD_COMMAND "${CMAKE_COMMAND}" --build "${VELK_TRAIN_DIR}" --target velk
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS "${VELK_TRAIN_DIR}/velk"
  INSTALL_COMMAND ""
  STEP_TARGETS build)

# The training programs: those of the source tree, and the benchmark's kinds
# of program at a small size when Python is at hand.
set(VELK_TRAINING_DIRS examples tests/peer tests/golden)
set(training_depends)
foreach(dir IN LISTS VELK_TRAINING_DIRS)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.asm")
  list(APPEND training_depends ${found})
endforeach()
set(VELK_TRAINING_DIR "${CMAKE_BINARY_DIR}/training")
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  set(generated_training "${VELK_TRAINING_DIR}/programs/large.asm")
  add_custom_command(OUTPUT ${generated_training}
    COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/bench/gen.py" --scale 0.1 "${VELK_TRAINING_DIR}/programs"
    DEPENDS "${PROJECT_SOURCE_DIR}/bench/gen.py"
    COMMENT "Generating the training programs" VERBATIM)
  list(APPEND training_depends ${generated_training})
endif()

set(VELK_PROFILE_STAMP "${VELK_PROFILE_DIR}/trained.stamp")
add_custom_command(OUTPUT "${VELK_PROFILE_STAMP}"
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${VELK_PROFILE_DIR}"
  COMMAND "${CMAKE_COMMAND}" "-DTRAIN=${VELK_TRAIN_DIR}/velk" "-DWORK=${VELK_TRAINING_DIR}"
          "-DROOT=${PROJECT_SOURCE_DIR}" "-DDIRS=${VELK_TRAINING_DIRS}"
          "-DGENERATED=${VELK_TRAINING_DIR}/programs" "-DPROFILE=${VELK_PROFILE_DIR}"
          -P "${PROJECT_SOURCE_DIR}/cmake/train.cmake"
  COMMAND "${CMAKE_COMMAND}" -E touch "${VELK_PROFILE_STAMP}"
  DEPENDS velk_train-build "${VELK_TRAIN_DIR}/velk" ${training_depends} "${PROJECT_SOURCE_DIR}/cmake/train.cmake"
  COMMENT "Recording the training profile" VERBATIM)
add_custom_target(velk_profile DEPENDS "${VELK_PROFILE_STAMP}")

# The library's objects, from the profile; compiled after it is recorded.
# Functions the training never ran are compiled as without a profile, and
# go unreported.
# A function compiled otherwise than in the training build (other flags)
# is warned about and compiled without its profile.
set(VELK_PROFILE_USE "-fprofile-use=${VELK_PROFILE_DIR}" -fprofile-partial-training -Wno-missing-profile
    -Wno-error=coverage-mismatch)
foreach(target velk_objects velk_api_objects)
  target_compile_options(${target} PRIVATE ${VELK_PROFILE_USE} "-fprofile-prefix-path=${CMAKE_BINARY_DIR}" ${lto})
  add_dependencies(${target} velk_profile)
endforeach()
