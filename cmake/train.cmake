# Runs the instrumented assembler over the training programs; reports and
# exit codes do not matter (programs with errors train the reporting paths).
# The programs run in copies of their directories, where their output and
# listing files land: nothing is written into the source tree.
#   TRAIN      the instrumented program
#   WORK       a scratch directory
#   ROOT       the source tree
#   DIRS       directories of the source tree holding training programs
#   GENERATED  a directory of generated programs, used when it exists
#   PROFILE    where the profile files land
file(REMOVE_RECURSE "${WORK}/copies")
set(programs)
foreach(dir IN LISTS DIRS)
  file(COPY "${ROOT}/${dir}/" DESTINATION "${WORK}/copies/${dir}")
  file(GLOB_RECURSE found "${WORK}/copies/${dir}/*.asm")
  list(APPEND programs ${found})
endforeach()
# Each program of the tree for the 8080, for the Z80, and for the Z80 with
# the index-byte registers and a full listing; the generated programs as
# their benchmark runs them, without and with a listing.
set(runs "-q" "-x -q" "-x3 -q -c -t -u -l")
foreach(program IN LISTS programs)
  get_filename_component(directory "${program}" DIRECTORY)
  foreach(run IN LISTS runs)
    separate_arguments(options UNIX_COMMAND "${run}")
    execute_process(COMMAND "${TRAIN}" ${options} "-o${WORK}/out.bin" "${program}"
      WORKING_DIRECTORY "${directory}" OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
  endforeach()
endforeach()
if(EXISTS "${GENERATED}")
  file(GLOB generated "${GENERATED}/*.asm")
  foreach(program IN LISTS generated)
    foreach(run IN ITEMS "-x -n -q -z" "-x -n -q -z -c -l")
      separate_arguments(options UNIX_COMMAND "${run}")
      execute_process(COMMAND "${TRAIN}" ${options} "-o${WORK}/out.bin" "${program}"
        WORKING_DIRECTORY "${GENERATED}" OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
    endforeach()
  endforeach()
  # The plain assembler, on one of them: its paths are optimised too.
  execute_process(COMMAND "${TRAIN}" -x -n -q -z --fast-paths=none "-o${WORK}/out.bin" "${GENERATED}/code.asm"
    WORKING_DIRECTORY "${GENERATED}" OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
endif()
# A profile that the optimised build would not find is a fault of this
# set-up: the build stops instead of going on without it.
if(NOT EXISTS "${PROFILE}/CMakeFiles#velk_objects.dir#src#i80#scanner.cpp.gcda")
  message(FATAL_ERROR "The training runs left no profile in ${PROFILE}")
endif()
