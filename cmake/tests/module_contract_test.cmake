# Configures the tiny module tree once per case and checks that the module
# contract passes the clean tree and fails each break of it with its reason.
#   cmake -DTREE=<contract_tree> -DLUMENO_CMAKE_DIR=<cmake> -DWORK=<scratch> [-DGENERATOR=<generator>]
#         -P module_contract_test.cmake
# A case: name, then "pass" or "fail", then a pattern the output must hold.
set(cases
  "clean|pass|legacy, which is not declared with lumeno_add_module"
  "upward|fail|base \\(platform\\) links engine of the higher layer libraries \\(upward\\)"
  "sideways|fail|glyphs \\(libraries\\) links engine of its own layer without declaring it"
  "private_include|fail|engine reaches into text/glyphs/ for text/glyphs/src"
  "foreign_source|fail|reader reaches into text/glyphs/ for text/glyphs/src/glyphs.c"
  "public_sources|fail|glyphs declares text/glyphs/src a public include folder: sources stay private"
  "include_upward|fail|base \\(platform\\) includes text/engine/include, the public folder of engine of the higher layer"
  "include_sideways|fail|glyphs \\(libraries\\) includes text/engine/include, the public folder of engine of its own layer without declaring it"
  "test_support|fail|engine \\(libraries\\) links test support glyphs_testing"
  "test_support_in_tools|fail|probe_fakes\\): test support lives in the testing/ folder"
  "qt_in_library|fail|engine \\(libraries\\) links Qt6::Widgets: only programs and tools use Qt"
  "wrong_layer|fail|misplaced\\): declares layer 'libraries' but its folder .*platform/base belongs to layer 'platform'")

if(NOT GENERATOR)
  set(GENERATOR Ninja)
endif()
set(failures "")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 expected)
  list(GET fields 2 pattern)
  file(REMOVE_RECURSE "${WORK}/${name}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${TREE} -B ${WORK}/${name} -G ${GENERATOR}
            -DCASE=${name} -DLUMENO_CMAKE_DIR=${LUMENO_CMAKE_DIR}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  # CMake folds long messages; compare with the line breaks taken out.
  string(REGEX REPLACE "\n *" " " flat "${output}")
  if(expected STREQUAL "pass" AND NOT result EQUAL 0)
    list(APPEND failures "${name}: expected the configure to pass, it failed:\n${output}")
  elseif(expected STREQUAL "fail" AND result EQUAL 0)
    list(APPEND failures "${name}: expected the configure to fail, it passed:\n${output}")
  elseif(NOT flat MATCHES "${pattern}")
    list(APPEND failures "${name}: the output does not say '${pattern}':\n${output}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n\n" text)
  message(FATAL_ERROR "${text}")
endif()
