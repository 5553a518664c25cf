# Fails when code outside src/frame and src/platform includes a platform header
# (src/main.cpp, which chooses the backend, and vyrdata's commands that run the
# game's reader on the headless host are the other places allowed).
file(GLOB_RECURSE files ${SOURCE}/*.h ${SOURCE}/*.cpp)
set(bad "")
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel ${SOURCE} ${f})
  if(rel MATCHES "^(frame|platform)/" OR rel STREQUAL "main.cpp" OR rel STREQUAL "builder/vyrdata_engine.cpp")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "#include \"platform/")
  if(lines)
    list(APPEND bad ${rel})
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "platform headers included outside the frame: ${bad}")
endif()
