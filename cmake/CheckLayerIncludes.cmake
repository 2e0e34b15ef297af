cmake_minimum_required(VERSION 3.25)
# cmake -DSOURCE_DIR=<src> -P CheckLayerIncludes.cmake
# Fails when a file of one layer includes a header of a layer above it, or of a sibling:
#   platform, text <- http, script <- room, directory <- record <- service <- app <- gui, web
#   <- cli
# or a header of another layer's detail/ folder (the request engines' own, libcurl among them).
# platform (what differs between systems) includes nothing of ours but itself, and every layer
# above text may include it.
# Every layer includes by the path from src/ ("http/InetFetch.h"), so an upward include would
# still compile; this check is what keeps the arrows pointing down.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(allowed_platform platform)
set(allowed_text text)
set(allowed_http platform text http)
set(allowed_script platform text script)
set(allowed_room platform text http script room)
set(allowed_directory platform text http script directory)
set(allowed_record platform text http script room directory record)
set(allowed_service platform text http script room directory record service)
set(allowed_app platform text http script room directory record service app)
set(allowed_gui platform text http script room directory record service app gui)
set(allowed_web platform text http script room directory record service app web)
set(allowed_cli platform text http script room directory record service app web cli)
set(layers platform text http script room directory record service app gui web cli)

# The front ends run recordings through the service alone: they never make a recorder or its
# output themselves.
set(service_only_headers record/Recorder.h record/RecordingOutput.h)
set(front_ends gui web cli)

set(violations "")
set(checked 0)
foreach(layer ${layers})
  file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(file ${files})
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
      if(NOT header MATCHES "/")
        continue()  # a header beside the file, in the same layer
      endif()
      string(REGEX REPLACE "/.*$" "" target_layer "${header}")
      if(NOT target_layer IN_LIST layers)
        continue()  # not one of the layers (a generated header, say)
      endif()
      file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
      if(layer IN_LIST front_ends AND header IN_LIST service_only_headers)
        string(APPEND violations
               "  ${relative} (${layer}) includes \"${header}\" (recordings go through the service)\n")
      elseif(NOT target_layer IN_LIST allowed_${layer})
        string(APPEND violations "  ${relative} (${layer}) includes \"${header}\" (${target_layer})\n")
      elseif(NOT target_layer STREQUAL layer AND header MATCHES "^[^/]+/detail/")
        string(APPEND violations
               "  ${relative} (${layer}) includes \"${header}\" (internal to ${target_layer})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no source file found under ${SOURCE_DIR}")
endif()
if(violations)
  message(FATAL_ERROR "includes that point up or sideways between layers:\n${violations}")
endif()
message(STATUS "${checked} files: every include points down")
