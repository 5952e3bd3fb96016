# Every header and source must compile on its own. The unity build and the precompiled
# headers hide a missing include: a source sees what the sources before it in its batch
# included, and every source sees the precompiled Qt headers. The miss then breaks the
# build only when a new file moves the batch boundaries, in some unrelated change.
#
# With ACRE_STANDALONE_CHECK set, the target `standalone_check` compiles, for every target
# of the project, each of its headers alone (a file that includes only it) and, with
# "all", each of its sources alone: no batches, no precompiled headers, no optimisation,
# no sanitizers, through the compiler cache. Each unit parses its Qt headers anew: the
# headers alone cost about as much as the sanitized build, every source alone more.
set(ACRE_STANDALONE_CHECK "" CACHE STRING "Compile each header (headers) or each header and source (all) on its own")
set_property(CACHE ACRE_STANDALONE_CHECK PROPERTY STRINGS "" headers all)

# The targets defined in `dir` and the folders below it.
function(acre_project_targets out_var dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_folder ${_folders})
    acre_project_targets(_below ${_folder})
    list(APPEND _targets ${_below})
  endforeach()
  set(${out_var} ${_targets} PARENT_SCOPE)
endfunction()

# `${target}_alone`: the target's own headers and sources (those of the source tree), each
# compiled alone with the target's include folders and definitions.
function(acre_standalone_target target mode)
  get_target_property(_type ${target} TYPE)
  if(NOT _type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_source_dir ${target} SOURCE_DIR)
  get_target_property(_binary_dir ${target} BINARY_DIR)
  set(_units "")
  foreach(_source ${_sources})
    cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY ${_source_dir} NORMALIZE OUTPUT_VARIABLE _path)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${_path} NORMALIZE _ours)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${_path} NORMALIZE _generated)
    if(NOT _ours OR _generated)
      continue()
    endif()
    file(RELATIVE_PATH _relative ${CMAKE_SOURCE_DIR} ${_path})
    if(_path MATCHES "\\.h$")
      # Included by a path relative to the file, which reads alike in every checkout for
      # the compiler cache.
      set(_unit ${CMAKE_BINARY_DIR}/standalone/${_relative}.cpp)
      cmake_path(GET _unit PARENT_PATH _unit_dir)
      file(RELATIVE_PATH _from_unit ${_unit_dir} ${_path})
      file(CONFIGURE OUTPUT ${_unit} CONTENT "#include \"${_from_unit}\"\n")
      list(APPEND _units ${_unit})
    elseif(_path MATCHES "\\.cpp$" AND mode STREQUAL "all")
      list(APPEND _units ${_path})
      # Definitions a folder gives one of its sources (the zip library's name).
      get_source_file_property(_defines ${_path} TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
      if(_defines)
        set_source_files_properties(${_path} PROPERTIES COMPILE_DEFINITIONS "${_defines}")
      endif()
    endif()
  endforeach()
  if(NOT _units)
    return()
  endif()
  set(_alone ${target}_alone)
  add_library(${_alone} OBJECT EXCLUDE_FROM_ALL ${_units})
  set_target_properties(${_alone} PROPERTIES UNITY_BUILD OFF DISABLE_PRECOMPILE_HEADERS ON AUTOMOC OFF)
  # The target's usage requirements, its dependencies' included, without its options:
  # those add the sanitizers and optimisation a check of includes has no use for.
  target_include_directories(${_alone} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${_alone} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  target_compile_options(${_alone} PRIVATE -O0 -g0)
  # Sources that include their moc output find it where the target's moc put it.
  get_target_property(_automoc ${target} AUTOMOC)
  if(_automoc AND mode STREQUAL "all")
    target_include_directories(${_alone} PRIVATE ${_binary_dir}/${target}_autogen/include)
    add_dependencies(${_alone} ${target}_autogen)
  endif()
  add_dependencies(standalone_check ${_alone})
endfunction()

function(acre_standalone_check mode)
  add_custom_target(standalone_check)
  acre_project_targets(_targets ${CMAKE_SOURCE_DIR})
  foreach(_target ${_targets})
    acre_standalone_target(${_target} ${mode})
  endforeach()
endfunction()
