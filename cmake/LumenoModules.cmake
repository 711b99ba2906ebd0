# The module contract: every library, test-support library and program of
# the tree is declared with lumeno_add_module, which records its layer and
# the modules it may link.  When the whole tree has been read, one check walks
# every module and fails the configure when one
#   - links a module of a higher layer (upward), or one of its own layer
#     that it did not declare (sideways),
#   - links test support without being test support, a tool or a test,
#   - links Qt below the programs layer,
#   - takes an include folder or a source file from another module's folder
#     other than that module's public include folders,
#   - declares a `src` folder (or one inside it) among its public include
#     folders, which would make its private headers anyone's,
#   - declares a layer other than the one its folder belongs to,
#   - is test support among the tools.
# Tests, benchmarks and fuzz targets are held to the include and source rule.
#
# Layers, lowest first; a layer builds only on the layers below it.
set(LUMENO_LAYERS platform framework libraries programs tools)

# Which layer each top folder (or deeper folder, the longest match wins)
# belongs to.  Folders that do not exist yet already have their place.
set(LUMENO_FOLDER_LAYERS
  "platform=platform"
  "testing=platform"
  "testing/samplebooks=framework"
  "testing/fixturebooks=framework"
  "framework=framework"
  "common=framework"
  "text=libraries"
  "library=libraries"
  "media=libraries"
  "update=libraries"
  "store=libraries"
  "ui=programs"
  "programs=programs"
  "tools=tools")

# lumeno_add_module(NAME LAYER layer
#                   STATIC|SHARED|OBJECT|INTERFACE|EXECUTABLE [TEST_SUPPORT]
#                   [SOURCES src...]
#                   [INCLUDES dir...] [PRIVATE_INCLUDES dir...]
#                   [DEPENDS target...] [PRIVATE_DEPENDS target...]
#                   [EXPORTS version-script])
# Makes the target and declares it.  DEPENDS are linked publicly (an
# interface library passes them on), PRIVATE_DEPENDS privately; both may name
# outside packages (PkgConfig::…, OpenSSL::…) as well as modules.  A shared
# library gets the deliverable settings: hidden symbols, the linker version
# script EXPORTS (relinked when it changes), the program folder as output
# and the run path $ORIGIN.  TEST_SUPPORT marks test doubles and fixtures.
function(lumeno_add_module name)
  cmake_parse_arguments(ARG "STATIC;SHARED;OBJECT;INTERFACE;EXECUTABLE;TEST_SUPPORT" "LAYER;EXPORTS"
    "SOURCES;INCLUDES;PRIVATE_INCLUDES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "lumeno_add_module(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_LAYER IN_LIST LUMENO_LAYERS)
    message(FATAL_ERROR "lumeno_add_module(${name}): LAYER must be one of ${LUMENO_LAYERS}, not '${ARG_LAYER}'")
  endif()
  set(kind "")
  foreach(candidate STATIC SHARED OBJECT INTERFACE EXECUTABLE)
    if(ARG_${candidate})
      list(APPEND kind ${candidate})
    endif()
  endforeach()
  list(LENGTH kind kinds)
  if(NOT kinds EQUAL 1)
    message(FATAL_ERROR "lumeno_add_module(${name}): give exactly one of STATIC SHARED OBJECT INTERFACE EXECUTABLE")
  endif()
  if(ARG_EXPORTS AND NOT kind STREQUAL "SHARED")
    message(FATAL_ERROR "lumeno_add_module(${name}): EXPORTS is for shared libraries")
  endif()

  if(ARG_TEST_SUPPORT AND ARG_LAYER STREQUAL "tools")
    message(FATAL_ERROR "lumeno_add_module(${name}): test support lives in the testing/ folder of the module "
      "it stands in for, or in the top-level testing/, not among the tools")
  endif()
  _lumeno_folder_layer(folder_layer "${CMAKE_CURRENT_SOURCE_DIR}")
  if(folder_layer AND NOT folder_layer STREQUAL ARG_LAYER)
    message(FATAL_ERROR "lumeno_add_module(${name}): declares layer '${ARG_LAYER}' but its folder "
      "${CMAKE_CURRENT_SOURCE_DIR} belongs to layer '${folder_layer}'")
  endif()

  if(kind STREQUAL "EXECUTABLE")
    add_executable(${name} ${ARG_SOURCES})
  else()
    add_library(${name} ${kind} ${ARG_SOURCES})
  endif()

  if(kind STREQUAL "INTERFACE")
    set(public INTERFACE)
    set(private INTERFACE)
    if(ARG_PRIVATE_INCLUDES OR ARG_PRIVATE_DEPENDS)
      message(FATAL_ERROR "lumeno_add_module(${name}): an interface library has no private part")
    endif()
  else()
    set(public PUBLIC)
    set(private PRIVATE)
  endif()
  if(ARG_INCLUDES)
    target_include_directories(${name} ${public} ${ARG_INCLUDES})
  endif()
  if(ARG_PRIVATE_INCLUDES)
    target_include_directories(${name} ${private} ${ARG_PRIVATE_INCLUDES})
  endif()
  if(ARG_DEPENDS)
    target_link_libraries(${name} ${public} ${ARG_DEPENDS})
  endif()
  if(ARG_PRIVATE_DEPENDS)
    target_link_libraries(${name} ${private} ${ARG_PRIVATE_DEPENDS})
  endif()
  if(kind STREQUAL "SHARED")
    _lumeno_shared_library(${name} "${ARG_EXPORTS}")
  endif()
  # Programs and shared libraries find their peers beside them only, in the
  # build folder as where they are installed.  CMake's own build path names
  # the build folder a second time and, for some targets, ends in an empty
  # entry, which makes the loader search the working folder for every
  # library the program loads.
  if(kind STREQUAL "EXECUTABLE" OR kind STREQUAL "SHARED")
    set_target_properties(${name} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
  endif()

  # A warning in the project's own code fails a LUMENO_WERROR build (CI's);
  # outside packages' headers are system headers and never warn.
  if(LUMENO_WERROR AND NOT kind STREQUAL "INTERFACE" AND NOT ARG_TEST_SUPPORT)
    target_compile_options(${name} PRIVATE -Werror)
  endif()

  set_target_properties(${name} PROPERTIES
    LUMENO_LAYER ${ARG_LAYER}
    LUMENO_DEPENDS "${ARG_DEPENDS};${ARG_PRIVATE_DEPENDS}"
    LUMENO_TEST_SUPPORT "${ARG_TEST_SUPPORT}"
    LUMENO_HOME "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY LUMENO_MODULES ${name})
endfunction()

# What every deliverable shared library shares: only what its headers mark
# (LUMENO_API) is exported, and with a version script only what the script
# names (template code of the standard library keeps default visibility
# otherwise); it lands in the program folder and finds its peers there.
function(_lumeno_shared_library name exports)
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    INSTALL_RPATH "$ORIGIN")
  # Each names the C library it runs on, also one that only hands out
  # another library's functions and calls none itself (the linker would drop
  # it as not needed): Debian wants every shared library linked against libc.
  target_link_options(${name} PRIVATE "LINKER:--push-state,--no-as-needed,-lc,--pop-state")
  if(exports)
    get_filename_component(script "${exports}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_options(${name} PRIVATE "-Wl,--version-script=${script}")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${script}")
  endif()
endfunction()

# Tests, benchmarks and fuzz targets are not modules, but they too keep to
# their own folder and the public headers of what they link.
function(_lumeno_watch_target name)
  set_target_properties(${name} PROPERTIES LUMENO_HOME "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY LUMENO_WATCHED_TARGETS ${name})
endfunction()

# The layer of a folder by the folder table, or empty outside it.
function(_lumeno_folder_layer out folder)
  file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${folder}")
  set(best "")
  set(best_length -1)
  foreach(entry ${LUMENO_FOLDER_LAYERS})
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 prefix)
    list(GET pair 1 layer)
    string(LENGTH "${prefix}" length)
    if((relative STREQUAL prefix OR relative MATCHES "^${prefix}/") AND length GREATER best_length)
      set(best ${layer})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

function(_lumeno_layer_rank out layer)
  list(FIND LUMENO_LAYERS "${layer}" rank)
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

# The targets a target links directly, by name, aliases resolved.
function(_lumeno_direct_links out target)
  get_target_property(type ${target} TYPE)
  set(items "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(own ${target} LINK_LIBRARIES)
    if(own)
      list(APPEND items ${own})
    endif()
  endif()
  get_target_property(passed ${target} INTERFACE_LINK_LIBRARIES)
  if(passed)
    list(APPEND items ${passed})
  endif()
  set(names "")
  foreach(item IN LISTS items)
    # Links made from another folder carry directory markers.
    if(item MATCHES "^::@")
      continue()
    endif()
    if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
      set(item "${CMAKE_MATCH_1}")
    endif()
    if(item MATCHES "\\$<" OR NOT TARGET "${item}")
      continue()
    endif()
    get_target_property(aliased "${item}" ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    list(APPEND names ${item})
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# Is path inside folder (or the folder itself)?
function(_lumeno_path_within out path folder)
  string(FIND "${path}/" "${folder}/" position)
  if(position EQUAL 0)
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

# The include folders and source files a target names itself.
function(_lumeno_named_paths out target)
  get_target_property(type ${target} TYPE)
  get_target_property(home ${target} LUMENO_HOME)
  set(paths "")
  set(lists INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND lists INCLUDE_DIRECTORIES SOURCES)
  endif()
  foreach(property ${lists})
    get_target_property(values ${target} ${property})
    if(NOT values)
      continue()
    endif()
    foreach(value IN LISTS values)
      _lumeno_absolute_path(value "${value}" "${home}")
      list(APPEND paths ${value})
    endforeach()
  endforeach()
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# A folder or file named by a target, absolute and normalised against the
# target's home; empty for a generator expression other than a build
# interface, which cannot be read before generation.
function(_lumeno_absolute_path out value home)
  if(value MATCHES "^\\$<BUILD_INTERFACE:(.+)>$")
    set(value "${CMAKE_MATCH_1}")
  endif()
  if(value MATCHES "\\$<")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  get_filename_component(value "${value}" ABSOLUTE BASE_DIR "${home}")
  cmake_path(NORMAL_PATH value)
  string(REGEX REPLACE "/$" "" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The public include folders of a module that are a `src` folder of the
# tree or lie inside one, relative to the tree.
function(_lumeno_public_sources out module)
  get_target_property(home ${module} LUMENO_HOME)
  get_target_property(public ${module} INTERFACE_INCLUDE_DIRECTORIES)
  set(found "")
  foreach(folder IN LISTS public)
    _lumeno_absolute_path(folder "${folder}" "${home}")
    if(NOT folder)
      continue()
    endif()
    _lumeno_path_within(in_tree "${folder}" "${CMAKE_SOURCE_DIR}")
    _lumeno_path_within(in_build "${folder}" "${CMAKE_BINARY_DIR}")
    if(NOT in_tree OR in_build)
      continue()
    endif()
    file(RELATIVE_PATH shown "${CMAKE_SOURCE_DIR}" "${folder}")
    if(shown MATCHES "(^|/)src(/|$)")
      list(APPEND found "${shown}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The folder of the module (or watched target) that owns a path: the longest
# home folder holding it.  Empty when no module's folder holds it.
function(_lumeno_owner_home out path homes)
  set(best "")
  set(best_length -1)
  foreach(home IN LISTS homes)
    _lumeno_path_within(inside "${path}" "${home}")
    string(LENGTH "${home}" length)
    if(inside AND length GREATER best_length)
      set(best "${home}")
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# The modules a module declared, aliases resolved.
function(_lumeno_declared out module)
  get_target_property(written ${module} LUMENO_DEPENDS)
  set(declared "")
  foreach(name IN LISTS written)
    if(TARGET "${name}")
      get_target_property(aliased "${name}" ALIASED_TARGET)
      if(aliased)
        set(name ${aliased})
      endif()
    endif()
    list(APPEND declared "${name}")
  endforeach()
  set(${out} "${declared}" PARENT_SCOPE)
endfunction()

# Why `module` may not use the module `other` (link it or take its public
# include folder), or empty when it may.
function(_lumeno_use_problem out module other)
  get_target_property(layer ${module} LUMENO_LAYER)
  get_target_property(test_support ${module} LUMENO_TEST_SUPPORT)
  get_target_property(other_layer ${other} LUMENO_LAYER)
  get_target_property(other_test_support ${other} LUMENO_TEST_SUPPORT)
  _lumeno_layer_rank(rank ${layer})
  _lumeno_layer_rank(other_rank ${other_layer})
  _lumeno_declared(declared ${module})
  set(problem "")
  if(other_test_support AND NOT test_support AND NOT layer STREQUAL "tools")
    set(problem "test support ${other}: only tests, tools and other test support may")
  elseif(other_rank GREATER rank)
    set(problem "${other} of the higher layer ${other_layer} (upward)")
  elseif(other_rank EQUAL rank AND NOT other IN_LIST declared)
    set(problem "${other} of its own layer without declaring it in DEPENDS or PRIVATE_DEPENDS (sideways)")
  endif()
  set(${out} "${problem}" PARENT_SCOPE)
endfunction()

function(_lumeno_check_module_contract)
  get_property(modules GLOBAL PROPERTY LUMENO_MODULES)
  get_property(watched GLOBAL PROPERTY LUMENO_WATCHED_TARGETS)
  set(errors "")
  set(warned "")

  # Every folder that holds a module or a watched target.
  set(homes "")
  foreach(target IN LISTS modules watched)
    get_target_property(home ${target} LUMENO_HOME)
    list(APPEND homes "${home}")
  endforeach()
  list(REMOVE_DUPLICATES homes)

  _lumeno_layer_rank(programs_rank programs)
  foreach(module IN LISTS modules)
    get_target_property(layer ${module} LUMENO_LAYER)
    _lumeno_layer_rank(rank ${layer})
    _lumeno_direct_links(links ${module})
    foreach(link IN LISTS links)
      if(link STREQUAL module)
        continue()
      endif()
      get_target_property(imported ${link} IMPORTED)
      if(imported)
        if(link MATCHES "^Qt[0-9]*::" AND rank LESS programs_rank)
          list(APPEND errors "${module} (${layer}) links ${link}: only programs and tools use Qt")
        endif()
        continue()
      endif()
      get_target_property(link_layer ${link} LUMENO_LAYER)
      if(NOT link_layer)
        get_target_property(link_home ${link} SOURCE_DIR)
        _lumeno_path_within(in_tree "${link_home}" "${CMAKE_SOURCE_DIR}")
        if(in_tree AND NOT link IN_LIST warned)
          list(APPEND warned ${link})
          message(WARNING "${module} links ${link}, which is not declared with lumeno_add_module, "
            "so its layer is not checked; declare it")
        endif()
        continue()
      endif()
      _lumeno_use_problem(problem ${module} ${link})
      if(problem)
        list(APPEND errors "${module} (${layer}) links ${problem}")
      endif()
    endforeach()
  endforeach()

  foreach(module IN LISTS modules)
    _lumeno_public_sources(exposed ${module})
    foreach(folder IN LISTS exposed)
      list(APPEND errors "${module} declares ${folder} a public include folder: sources stay private "
        "(put the headers other modules use in its include/ folder)")
    endforeach()
  endforeach()

  foreach(target IN LISTS modules watched)
    get_target_property(home ${target} LUMENO_HOME)
    get_target_property(layer ${target} LUMENO_LAYER)
    _lumeno_named_paths(paths ${target})
    foreach(path IN LISTS paths)
      _lumeno_path_within(in_build "${path}" "${CMAKE_BINARY_DIR}")
      _lumeno_path_within(in_tree "${path}" "${CMAKE_SOURCE_DIR}")
      if(in_build OR NOT in_tree)
        continue()
      endif()
      _lumeno_owner_home(owner "${path}" "${homes}")
      if(NOT owner OR owner STREQUAL home)
        continue()
      endif()
      # Another module's folder: only the public include folders of a
      # module there that this target may use.
      set(allowed OFF)
      set(problem "")
      foreach(other IN LISTS modules)
        get_target_property(other_home ${other} LUMENO_HOME)
        if(NOT other_home STREQUAL owner)
          continue()
        endif()
        get_target_property(public ${other} INTERFACE_INCLUDE_DIRECTORIES)
        if(NOT public)
          continue()
        endif()
        foreach(folder IN LISTS public)
          if(folder MATCHES "\\$<")
            continue()
          endif()
          cmake_path(NORMAL_PATH folder)
          string(REGEX REPLACE "/$" "" folder "${folder}")
          _lumeno_path_within(inside "${path}" "${folder}")
          if(inside AND layer)
            _lumeno_use_problem(problem ${target} ${other})
            if(NOT problem)
              set(allowed ON)
            endif()
          elseif(inside)
            set(allowed ON)
          endif()
        endforeach()
      endforeach()
      file(RELATIVE_PATH shown "${CMAKE_SOURCE_DIR}" "${path}")
      if(problem AND NOT allowed)
        list(APPEND errors "${target} (${layer}) includes ${shown}, the public folder of ${problem}")
      elseif(NOT allowed)
        file(RELATIVE_PATH owner_shown "${CMAKE_SOURCE_DIR}" "${owner}")
        list(APPEND errors "${target} reaches into ${owner_shown}/ for ${shown}: another module's private "
          "folder (use its public include folder, or move shared test code into a testing/ folder of its own)")
      endif()
    endforeach()
  endforeach()

  if(errors)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "Module contract broken:\n  ${text}\n(see docs/architecture.md, \"Module contract\")")
  endif()
endfunction()

# The check runs once the whole tree has been read, so links added after a
# module's declaration count too.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _lumeno_check_module_contract)
