# The one date the build's generated files carry (the changelog's entry, the
# manual pages, the AppStream release, the file times Qt's resource compiler
# stores): SOURCE_DATE_EPOCH when the environment sets it, else the last
# commit's time; a tree outside git takes the time of configuring.  Taken
# anew at every configure, so a tree built earlier from another checkout
# or at another time makes the same files as a fresh one.
include_guard(GLOBAL)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(LUMENO_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE LUMENO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _lumeno_git_failed ERROR_QUIET)
  if(_lumeno_git_failed OR NOT LUMENO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    string(TIMESTAMP LUMENO_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
  # string(TIMESTAMP) takes SOURCE_DATE_EPOCH from the environment.
  set(ENV{SOURCE_DATE_EPOCH} ${LUMENO_SOURCE_DATE_EPOCH})
endif()

# lumeno_add_qt_resources(OUT_VAR QRC)
# Compiles a Qt resource file into sources for OUT_VAR.  The resource
# compiler stores each file's time and reads it from SOURCE_DATE_EPOCH when
# set, so it runs with the build's date (the folder's custom rules all do;
# the date is part of each rule, so a new date makes them again).
function(lumeno_add_qt_resources out qrc)
  qt_add_resources(sources ${qrc})
  set_property(DIRECTORY PROPERTY RULE_LAUNCH_CUSTOM
               "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${LUMENO_SOURCE_DATE_EPOCH}")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
