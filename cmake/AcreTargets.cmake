# Shared compile settings for every target of the project.
add_library(acre_options INTERFACE)
target_compile_options(acre_options INTERFACE -Wall -Wextra)
if(ACRE_WERROR)
  target_compile_options(acre_options INTERFACE -Werror)
endif()
# GCC 12 at -O2/-O3 reports false restrict, stringop and array-bounds warnings
# inside inlined libstdc++ string code; they are off in optimised builds (the sanitizer
# build checks real bounds at run time).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(acre_options INTERFACE
    $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread -Wno-array-bounds>)
endif()
if(ACRE_SANITIZE)
  # The tests run on optimised code (scripts/test), where GCC 12 takes about three times
  # as long over a source with every check as with none: too long for a test build on
  # two cores. Five checks make most of that and are left out: null and object-size
  # repeat what the address checks report (a null or out-of-bounds access); alignment,
  # vptr and pointer-overflow go too. Every other check stays on.
  set(_acre_unchecked alignment,object-size,vptr,null,pointer-overflow)
  # Each memory access is checked by a call into the runtime rather than by checks written
  # out in place: the same checks, the library code compiles in about a third less time,
  # and the tests take about a percent more.
  target_compile_options(acre_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize=${_acre_unchecked} -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined --param=asan-instrumentation-with-call-threshold=0)
  # A local read before it is written gets a pattern no code expects, not what the stack
  # happened to hold (often zero, which hides the fault from every test).
  target_compile_options(acre_options INTERFACE -ftrivial-auto-var-init=pattern)
  target_link_options(acre_options INTERFACE -fsanitize=address,undefined -fno-sanitize=${_acre_unchecked})
endif()
target_compile_definitions(acre_options INTERFACE QT_NO_KEYWORDS)
# __FILE__ (in the test macros and Qt's message and assert macros) names a source by
# its path inside the project: a batch of a unity build includes its sources by absolute
# path, and that path made the same compile differ between two checkouts, so the
# compiler cache could not reuse it.
target_compile_options(acre_options INTERFACE -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
# A unity build includes the sources into one file, where GCC takes them for headers and
# warns of every test fixture in an anonymous namespace; in a source file that is sound.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(acre_options INTERFACE -Wno-subobject-linkage)
endif()
# A faster linker where there is one: the test programs link the whole program with
# sanitizers, and the default linker spends most of a rebuild on them.
include(CheckLinkerFlag)
foreach(_linker mold lld)
  check_linker_flag(CXX -fuse-ld=${_linker} ACRE_LINKER_${_linker})
  if(ACRE_LINKER_${_linker})
    target_link_options(acre_options INTERFACE -fuse-ld=${_linker})
    break()
  endif()
endforeach()

# The files below `folder` that match the patterns, ordered by file name, not by the
# sub-folder they sit in: the batches of a unity build then stay the ones they were
# when the folder had no sub-folders. A new neighbour in a batch can clash with a file's
# own helpers, and moving a file between sub-folders should not change what is compiled
# with it.
function(acre_sources_by_name out_var folder)
  set(_patterns "")
  foreach(_pattern ${ARGN})
    list(APPEND _patterns ${folder}/${_pattern})
  endforeach()
  file(GLOB_RECURSE _found CONFIGURE_DEPENDS ${_patterns})
  set(_keyed "")
  foreach(_path ${_found})
    get_filename_component(_name ${_path} NAME)
    list(APPEND _keyed "${_name}|${_path}")
  endforeach()
  list(SORT _keyed)
  list(TRANSFORM _keyed REPLACE "^[^|]*\\|" "")
  set(${out_var} ${_keyed} PARENT_SCOPE)
endfunction()

# The source files of a folder: every .cpp/.h in it, so that adding a module
# needs no edit of a shared list. With RECURSE, those of its sub-folders too: a layer
# of common/ keeps its subjects in sub-folders and is still one library.
function(acre_folder_sources out_var)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "RECURSE" "" "")
  if(_arg_RECURSE)
    acre_sources_by_name(_src ${CMAKE_CURRENT_SOURCE_DIR} *.cpp *.h)
  else()
    file(GLOB _src CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  set(${out_var} ${_src} PARENT_SCOPE)
endfunction()

set(ACRE_QT_PCH <QString> <QStringList> <QList> <QHash> <QMap> <QObject> <QDateTime> <QDir> <QFile>)
set(ACRE_QTWIDGETS_PCH ${ACRE_QT_PCH} <QWidget> <QDialog> <QLabel> <QPushButton> <QLineEdit>
    <QComboBox> <QTreeView> <QLayout> <QBoxLayout> <QGridLayout> <QApplication>)

# The soname of a shared library found by the linker name `name` (libNAME.so): the
# interface version the headers belong to, which differs between distribution releases.
# Libraries loaded at run time with dlopen are opened by it; "libNAME.so" when it cannot
# be read.
function(acre_library_soname out_var name)
  set(_soname "lib${name}.so")
  find_library(ACRE_${name}_LIBRARY NAMES ${name} HINTS ${ARGN})
  find_program(ACRE_OBJDUMP objdump)
  if(ACRE_${name}_LIBRARY AND ACRE_OBJDUMP)
    execute_process(COMMAND ${ACRE_OBJDUMP} -p ${ACRE_${name}_LIBRARY} OUTPUT_VARIABLE _headers ERROR_QUIET)
    if(_headers MATCHES "SONAME +([^ \n]+)")
      set(_soname "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${out_var} "${_soname}" PARENT_SCOPE)
endfunction()

# Runs moc through `moc_cache` for every target of the folder `dir` and the folders below it.
function(acre_cache_moc dir moc_cache)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target ${_targets})
    get_target_property(_automoc ${_target} AUTOMOC)
    if(_automoc)
      set_target_properties(${_target} PROPERTIES AUTOMOC_EXECUTABLE ${moc_cache})
    endif()
  endforeach()
  get_property(_folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_folder ${_folders})
    acre_cache_moc(${_folder} ${moc_cache})
  endforeach()
endfunction()
