# Shared build helpers: sanitizer flags, tests, benchmarks and fuzz targets;
# the module contract (lumeno_add_module) is in LumenoModules.cmake.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/LumenoModules.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/LumenoSourceDate.cmake)

if(LUMENO_SANITIZE AND LUMENO_TSAN)
  message(FATAL_ERROR "LUMENO_SANITIZE and LUMENO_TSAN cannot be combined")
endif()
if(LUMENO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(LUMENO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(LUMENO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# A sanitizer's report needs functions, files and lines, not variables: line
# tables alone halve the size of a build of a hundred test programs.
if(LUMENO_SANITIZE OR LUMENO_TSAN OR LUMENO_FUZZ)
  add_compile_options(-g1)
endif()

# The ThreadSanitizer and fuzzing runs build only what they run: these
# targets collect the "tsan"-labelled test executables and the fuzz targets.
if(NOT TARGET lumeno_tsan_tests)
  add_custom_target(lumeno_tsan_tests)
  add_custom_target(lumeno_fuzzers)
endif()

# lumeno_add_test(NAME SOURCES src... [INCLUDES dir...] [LIBS lib...] [LABELS label] [NEEDS target...])
# One GoogleTest executable; its cases are discovered into CTest.  INCLUDES
# names private folders of the test's own module it reads.  NEEDS names
# the programs, libraries or fixtures the tests start or load at run time, so
# that building the test builds them too.  Tests run with HOME and the XDG
# folders inside the build tree's scratch area so they never touch the real
# user's files.  Every test program fails a test that leaves a program it
# started running (testing/src/left_programs.cpp).
function(lumeno_add_test name)
  if(NOT LUMENO_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;INCLUDES;LIBS;LABELS;NEEDS" ${ARGN})
  _lumeno_refuse_unknown_arguments(lumeno_add_test ${name} "${ARG_UNPARSED_ARGUMENTS}")
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} lumeno_leak_suppressions lumeno_left_programs_check GTest::gtest
                        GTest::gmock GTest::gtest_main)
  if(ARG_NEEDS)
    add_dependencies(${name} ${ARG_NEEDS})
  endif()
  if(ARG_LABELS STREQUAL "tsan")
    add_dependencies(lumeno_tsan_tests ${name})
  endif()
  _lumeno_watch_target(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # One label per test executable ("tsan" marks the suites that scripts/tsan
  # also runs under ThreadSanitizer); a list would not survive discovery.
  set(labels unit)
  if(ARG_LABELS)
    set(labels ${ARG_LABELS})
  endif()
  # The time limit only ends a stuck test: tests wait for states, and the
  # sanitizer build of a test that forks and kills update runs takes minutes
  # on a machine busy with other builds.
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 600)
  # The environment is a list, which the discovery step's argument passing
  # splits apart; it is set instead by a file that CTest reads after the
  # discovered tests, naming them by the list discovery leaves behind.
  set(environment_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${environment_file}
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT\n"
    "    \"LUMENO_TEST_SCRATCH=${CMAKE_BINARY_DIR}/scratch;LUMENO_PROGRAM_FOLDER=${CMAKE_BINARY_DIR}/bin;LUMENO_SOURCE_DIR=${CMAKE_SOURCE_DIR}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_file})
endfunction()

# lumeno_add_benchmark(NAME SOURCES src... [INCLUDES dir...] [LIBS lib...] [NEEDS target...])
# Built with the project, run by hand (scripts/bench); never part of the tests.
# NEEDS names what the benchmark starts or loads at run time, as for tests.
function(lumeno_add_benchmark name)
  if(NOT LUMENO_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;INCLUDES;LIBS;NEEDS" ${ARGN})
  _lumeno_refuse_unknown_arguments(lumeno_add_benchmark ${name} "${ARG_UNPARSED_ARGUMENTS}")
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  if(ARG_NEEDS)
    add_dependencies(${name} ${ARG_NEEDS})
  endif()
  _lumeno_watch_target(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# lumeno_add_fuzzer(NAME SOURCES src... [INCLUDES dir...] [LIBS lib...] [RSS_LIMIT_MB mb])
# A libFuzzer target; only built in the clang fuzz configuration (scripts/fuzz).
# RSS_LIMIT_MB (2048 when not given) is the memory an input may take before
# the run fails; a book reader's target is held to what one book may take.
# scripts/fuzz reads it from fuzz-limits/NAME.
function(lumeno_add_fuzzer name)
  if(NOT LUMENO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "RSS_LIMIT_MB" "SOURCES;INCLUDES;LIBS" ${ARGN})
  if(NOT ARG_RSS_LIMIT_MB)
    set(ARG_RSS_LIMIT_MB 2048)
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-limits/${name} "${ARG_RSS_LIMIT_MB}\n")
  _lumeno_refuse_unknown_arguments(lumeno_add_fuzzer ${name} "${ARG_UNPARSED_ARGUMENTS}")
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  _lumeno_watch_target(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(lumeno_fuzzers ${name})
endfunction()

# A word outside the keywords would otherwise be dropped without a sound (a
# test file listed before SOURCES is never built).
function(_lumeno_refuse_unknown_arguments helper name unparsed)
  if(unparsed)
    message(FATAL_ERROR "${helper}(${name}): unknown arguments ${unparsed}")
  endif()
endfunction()

# The version note.  Every program and shared library the build makes
# carries the project's version as an ELF note (owner "Lumeno", type 1, four
# 32-bit numbers), the stand-in for a Windows version resource: the update
# reads it back to tell whether an installed file is older than the one the
# manifest offers.  The version is the top-level project(VERSION), its
# missing places 0.
set(LUMENO_VERSION_NUMBERS "")
foreach(place MAJOR MINOR PATCH TWEAK)
  set(number "${PROJECT_VERSION_${place}}")
  if(number STREQUAL "")
    set(number 0)
  endif()
  list(APPEND LUMENO_VERSION_NUMBERS ${number})
endforeach()
list(JOIN LUMENO_VERSION_NUMBERS "." LUMENO_VERSION)
list(JOIN LUMENO_VERSION_NUMBERS ", " _lumeno_note_numbers)
set(LUMENO_VERSION_NOTE_SOURCE ${CMAKE_BINARY_DIR}/version-note/version_note.c)
file(CONFIGURE OUTPUT ${LUMENO_VERSION_NOTE_SOURCE} @ONLY CONTENT
"/* Made by the build (cmake/Lumeno.cmake): the version note of this binary. */
__asm__(\".pushsection .note.lumeno.version, \\\"a\\\", %note\\n\"
        \".balign 4\\n\"
        \".long 7, 16, 1\\n\" /* name size, description size, type */
        \".asciz \\\"Lumeno\\\"\\n\"
        \".balign 4\\n\"
        \".long @_lumeno_note_numbers@\\n\"
        \".popsection\\n\");
")

# lumeno_stamp_version(TARGET)
# Puts the version note into one program or shared library.  Every such
# target of the tree gets it once the tree has been read (below); call this
# only for a binary made outside it.
function(lumeno_stamp_version target)
  get_target_property(stamped ${target} LUMENO_VERSION_STAMPED)
  if(NOT stamped)
    target_sources(${target} PRIVATE ${LUMENO_VERSION_NOTE_SOURCE})
    set_target_properties(${target} PROPERTIES LUMENO_VERSION_STAMPED ON)
  endif()
endfunction()

function(_lumeno_stamp_binaries_of folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      lumeno_stamp_version(${target})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS folders)
    _lumeno_stamp_binaries_of(${subfolder})
  endforeach()
endfunction()

function(_lumeno_stamp_every_binary)
  _lumeno_stamp_binaries_of(${CMAKE_SOURCE_DIR})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _lumeno_stamp_every_binary)

# lumeno_skin_art(PROGRAM): draws PROGRAM's skin bitmaps with the skin-art
# generator into bin/skin/PROGRAM at build time; the target PROGRAM_skin
# stands for them (programs and tests that load them depend on it).
function(lumeno_skin_art program)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${program}_skin.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND skin-art ${program} ${CMAKE_BINARY_DIR}/bin/skin/${program}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS skin-art
    COMMENT "Drawing the ${program} skin")
  add_custom_target(${program}_skin ALL DEPENDS ${stamp})
endfunction()
