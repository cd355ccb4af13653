# cmake -DSOURCE_DIR=<project> -P CheckIncludes.cmake
#
# Checks that every quoted include names its layer:
#  - a file under runtime/ includes only the runtime's own headers, as "rt/...";
#  - every other include is a path from the project's root ("game/...",
#    "tests/...", "server/...", "app/...", "bench/...");
#  - no include can be read from both roots (runtime/ and the project's root),
#    and none reaches a runtime header by its "runtime/rt/..." path.
# Prints one line per offending include and fails if there is any.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "pass -DSOURCE_DIR=<project root>")
endif()

set(_roots runtime game app server tests bench art)
set(_files)
foreach(top ${_roots})
  file(GLOB_RECURSE _found ${SOURCE_DIR}/${top}/*.h ${SOURCE_DIR}/${top}/*.hpp
       ${SOURCE_DIR}/${top}/*.cpp ${SOURCE_DIR}/${top}/*.cc ${SOURCE_DIR}/${top}/*.c)
  list(APPEND _files ${_found})
endforeach()

set(_faults 0)
foreach(f ${_files})
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
  file(STRINGS ${f} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  string(REGEX MATCH "^runtime/" _in_runtime "${rel}")
  foreach(line IN LISTS _lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" name "${line}")
    set(in_rt FALSE)
    set(in_top FALSE)
    if(EXISTS ${SOURCE_DIR}/runtime/${name} AND NOT IS_DIRECTORY ${SOURCE_DIR}/runtime/${name})
      set(in_rt TRUE)
    endif()
    if(EXISTS ${SOURCE_DIR}/${name} AND NOT IS_DIRECTORY ${SOURCE_DIR}/${name})
      set(in_top TRUE)
    endif()
    set(why "")
    if(in_rt AND in_top)
      set(why "can be read from both runtime/ and the project's root")
    elseif(_in_runtime AND NOT name MATCHES "^rt/")
      set(why "the runtime includes only its own headers, as \"rt/...\"")
    elseif(_in_runtime AND NOT in_rt)
      set(why "no such runtime header")
    elseif(name MATCHES "^runtime/")
      set(why "name a runtime header as \"rt/...\"")
    elseif(NOT in_rt AND NOT in_top)
      set(why "names no layer: write the path from the project's root or \"rt/...\"")
    endif()
    if(why)
      message("${rel}: #include \"${name}\": ${why}")
      math(EXPR _faults "${_faults} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH _files _count)
if(_faults GREATER 0)
  message(FATAL_ERROR "${_faults} include(s) out of place in ${_count} files")
endif()
message("includes name their layer in ${_count} files")
