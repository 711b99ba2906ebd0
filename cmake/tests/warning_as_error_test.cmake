# Builds the tiny module tree with one warning in it and checks that
# LUMENO_WERROR fails the build on a warning in a module's own code, but not
# on one in test support, and that without it the warning does not fail.
#   cmake -DTREE=<contract_tree> -DLUMENO_CMAKE_DIR=<cmake> -DWORK=<scratch> [-DGENERATOR=<generator>]
#         -P warning_as_error_test.cmake
# A case: the tree's case, LUMENO_WERROR, then "pass" or "fail".  Only the
# two libraries that may carry the warning are built (the tree's programs
# are stand-ins that do not link).
set(cases
  "module_warning|ON|fail"
  "test_support_warning|ON|pass"
  "module_warning|OFF|pass")

if(NOT GENERATOR)
  set(GENERATOR Ninja)
endif()
set(failures "")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 werror)
  list(GET fields 2 expected)
  set(build "${WORK}/${name}-${werror}")
  file(REMOVE_RECURSE "${build}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${TREE} -B ${build} -G ${GENERATOR}
            -DCASE=${name} -DLUMENO_WERROR=${werror} -DLUMENO_CMAKE_DIR=${LUMENO_CMAKE_DIR}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    list(APPEND failures "${name} (LUMENO_WERROR=${werror}): the configure failed:\n${output}")
    continue()
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} --build ${build} --target engine glyphs_testing
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT output MATCHES "unused variable")
    list(APPEND failures "${name} (LUMENO_WERROR=${werror}): the build shows no warning:\n${output}")
  elseif(expected STREQUAL "pass" AND NOT result EQUAL 0)
    list(APPEND failures "${name} (LUMENO_WERROR=${werror}): expected the build to pass, it failed:\n${output}")
  elseif(expected STREQUAL "fail" AND result EQUAL 0)
    list(APPEND failures "${name} (LUMENO_WERROR=${werror}): expected the build to fail, it passed:\n${output}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n\n" text)
  message(FATAL_ERROR "${text}")
endif()
