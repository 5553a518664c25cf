# The declared layers of src/ and the include edges they allow (see
# docs/architecture.md). Fails on any #include "folder/..." that the table
# does not allow, on a mutable variable defined in a header, and on a mutable
# variable defined at namespace scope (or as a file-scope static) in an engine
# .cpp other than its subsystem's state file.
#
# The layers, lowest first. A folder may include its own headers and those of
# every folder in a lower layer; the folders of one layer include each other.
cmake_minimum_required(VERSION 3.25)
set(layers
  "common"
  "frame"
  "dungeon"
  "display"
  "game"
  "champions"
  "dsa"
  "saves"
  "tools"
  "startup")        # src/*.cpp: start-up, the program-wide reset, main
set(engine_folders common frame dungeon display game champions dsa saves tools)

# Beside the layers:
#  - a provider's service table (folder/*_service.h) may be included from any
#    engine folder: it is the one way a lower layer reaches a higher one. The
#    table's own files use only common/ and frame/;
#  - only the frame reaches the platform (and main.cpp, which chooses the
#    backend, and vyrdata's commands that run the engine on the headless host);
#  - the data builder uses common/ and frame/; only vyrdata's engine commands
#    (check, sheet, item) use the engine's readers, never the writers.
set(builder_engine_files builder/check_command.cpp builder/vyrdata_engine.cpp)
set(platform_files main.cpp builder/vyrdata_engine.cpp)

# The one place of each subsystem's mutable state; the game record and the
# game file settings (common/, reset by the frame and the dungeon); the
# service tables' objects (folder/*_service.cpp, compiled into vyr_frame).
# The platform backends and the data builder are not part of the engine's
# state: they are not checked.
set(state_files
  frame/frame_state.cpp
  dungeon/dungeon_state.cpp
  display/display_state.cpp
  game/simulation_state.cpp
  champions/champions_state.cpp
  dsa/dsa_state.cpp
  saves/saves_state.cpp
  common/game_record.cpp
  common/game_file_settings.cpp)
set(state_checked_folders ${engine_folders} startup)

# A line at column 0 that defines a variable: no keyword first, no '(' before
# the first '=' (that is a function), and ending in ';', '{' or an
# initialiser. It is a constant when it is constexpr, or when 'const' follows
# the last '*' (or, without a '*', appears at all).
function(check_state_definitions rel out)
  set(found "")
  # The lines as a list: ';' and the square brackets are replaced by words
  # first, so that every list element is one line.
  file(READ ${SOURCE}/${rel} text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^(static[ \t]+)?[A-Za-z_]")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]*//.*$" "" code "${line}")
    if(code MATCHES "^(namespace|using|struct|class|enum|union|typedef|template|extern|static_assert|return|friend|operator|public|private|protected)([^A-Za-z0-9_]|$)")
      continue()
    endif()
    string(FIND "${code}" "=" eq)
    if(eq GREATER -1)
      string(SUBSTRING "${code}" 0 ${eq} head)
    else()
      string(REGEX REPLACE "(<semicolon>|\\{.*)$" "" head "${code}")
    endif()
    if(head MATCHES "\\(" OR NOT head MATCHES "^(static[ \t]+)?[A-Za-z_][A-Za-z0-9_:<>, \t*&]*[ \t*&][A-Za-z_][A-Za-z0-9_]*[ \t]*(<open>[^<]*<close>[ \t]*)*$")
      continue()
    endif()
    if(NOT (code MATCHES "<semicolon>$" OR code MATCHES "\\{$" OR eq GREATER -1))
      continue()
    endif()
    if(head MATCHES "(^|[^A-Za-z0-9_])(constexpr|constinit)[^A-Za-z0-9_]")
      continue()
    endif()
    string(FIND "${head}" "*" star REVERSE)
    if(star GREATER -1)
      string(SUBSTRING "${head}" ${star} -1 after)
    else()
      set(after " ${head}")
    endif()
    if(after MATCHES "[^A-Za-z0-9_]const[^A-Za-z0-9_]")
      continue()
    endif()
    string(REPLACE "<semicolon>" "" shown "${code}")
    string(REPLACE "<open>" "[" shown "${shown}")
    string(REPLACE "<close>" "]" shown "${shown}")
    list(APPEND found "${rel}: mutable state outside its subsystem's state file: ${shown}")
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(rank 0)
foreach(layer IN LISTS layers)
  string(REPLACE " " ";" members "${layer}")
  foreach(m IN LISTS members)
    set(rank_${m} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

file(GLOB_RECURSE files RELATIVE ${SOURCE} ${SOURCE}/*.h ${SOURCE}/*.cpp)
set(bad "")
foreach(rel IN LISTS files)
  if(rel MATCHES "/")
    string(REGEX REPLACE "/.*" "" from "${rel}")
  else()
    set(from startup)
  endif()
  get_filename_component(name ${rel} NAME_WE)
  set(is_service FALSE)
  if(name MATCHES "_service$")
    set(is_service TRUE)
  endif()
  file(STRINGS ${SOURCE}/${rel} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z_]+)/([^\"]*)\".*" "\\1" to "${line}")
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z_]+)/([^\"]*)\".*" "\\2" header "${line}")
    if(to STREQUAL from)
      continue()
    endif()
    set(ok FALSE)
    if(to STREQUAL "platform")
      if(from STREQUAL "frame" OR rel IN_LIST platform_files)
        set(ok TRUE)
      endif()
    elseif(from STREQUAL "platform")
      set(ok FALSE)
    elseif(from STREQUAL "builder")
      if(to STREQUAL "common" OR to STREQUAL "frame")
        set(ok TRUE)
      elseif(rel IN_LIST builder_engine_files AND to IN_LIST engine_folders)
        set(ok TRUE)
      endif()
    elseif(is_service)
      if(to STREQUAL "common" OR to STREQUAL "frame")
        set(ok TRUE)
      endif()
    elseif(header MATCHES "_service\\.h$" AND to IN_LIST engine_folders)
      set(ok TRUE)
    elseif(DEFINED rank_${from} AND DEFINED rank_${to})
      if(NOT rank_${to} GREATER rank_${from})
        set(ok TRUE)
      endif()
    endif()
    if(NOT ok)
      list(APPEND bad "${rel} -> ${to}/${header}")
    endif()
  endforeach()

  if(rel MATCHES "\\.cpp$" AND from IN_LIST state_checked_folders AND NOT is_service
     AND NOT rel IN_LIST state_files)
    check_state_definitions(${rel} found)
    list(APPEND bad ${found})
  endif()

  # No mutable variable is defined in a header: state lives in one .cpp of
  # its subsystem (constants and functions may be inline).
  if(rel MATCHES "\\.h$")
    file(STRINGS ${SOURCE}/${rel} defs REGEX "^[ \t]*inline[ \t]+[A-Za-z_:<>0-9 ]+[ \t]+[A-Za-z_][A-Za-z_0-9]*(\\[[^]]*\\])*[ \t]*(=|\\{|;)")
    foreach(def IN LISTS defs)
      if(NOT def MATCHES "constexpr|const ")
        list(APPEND bad "${rel}: a mutable variable defined in a header: ${def}")
      endif()
    endforeach()
  endif()
endforeach()

if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "include edges or header variables the layers do not allow:\n  ${text}")
endif()
