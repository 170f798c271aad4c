# The include direction of the program's layers, checked in the test run:
#
#   platform -> image -> state -> catalog -> browser / slideshow / gallery / viewer -> app
#
# (state needs no picture; each tool's windows, in its ui/ folder, sit above
# the tool and may use the generic controls of platform/widgets/). A file may
# include headers of its own layer and of the layers it stands on, never of one
# above it or beside it. Usage: cmake -DSOURCE_DIR=<source tree> -P check_layers.cmake

cmake_minimum_required(VERSION 3.25)

set(allowed_platform platform)
set(allowed_image platform image)
set(allowed_widgets platform image widgets)
set(allowed_state platform state)
set(allowed_catalog platform image state catalog)
set(allowed_browser platform image state catalog browser)
set(allowed_browser_ui platform image state catalog browser widgets browser_ui)
set(allowed_slideshow platform image state slideshow)
set(allowed_slideshow_ui platform image state slideshow widgets slideshow_ui)
set(allowed_gallery platform image state gallery)
set(allowed_gallery_ui platform image state gallery widgets gallery_ui)
set(allowed_viewer platform image viewer)
set(allowed_viewer_ui platform image viewer widgets viewer_ui)
set(allowed_app platform image widgets state catalog browser browser_ui slideshow slideshow_ui gallery gallery_ui
    viewer viewer_ui app)

# The layer of a path relative to the source tree; empty for anything else.
function(layer_of path out)
  set(layer "")
  if(path MATCHES "^platform/(image|metafile_helper)/")
    set(layer image)
  elseif(path MATCHES "^platform/widgets/")
    set(layer widgets)
  elseif(path MATCHES "^platform/")
    set(layer platform)
  elseif(path MATCHES "^(browser|slideshow|gallery|viewer)/ui/")
    set(layer ${CMAKE_MATCH_1}_ui)
  elseif(path MATCHES "^(state|catalog|browser|slideshow|gallery|viewer|app)/")
    set(layer ${CMAKE_MATCH_1})
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: pass -DSOURCE_DIR=<source tree>")
endif()

set(patterns "")
foreach(top platform state catalog browser slideshow gallery viewer app)
  list(APPEND patterns ${SOURCE_DIR}/${top}/*.h ${SOURCE_DIR}/${top}/*.cpp)
endforeach()
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${patterns})
list(SORT files)

set(wrong 0)
set(checked 0)
foreach(file IN LISTS files)
  layer_of(${file} layer)
  if(NOT layer)
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
    layer_of(${header} target)
    if(NOT target)
      continue()
    endif()
    if(NOT target IN_LIST allowed_${layer})
      message("${file}: includes ${header} (${target}), a layer above ${layer}")
      math(EXPR wrong "${wrong} + 1")
    endif()
  endforeach()
endforeach()

if(wrong GREATER 0)
  message(FATAL_ERROR "${wrong} include(s) against the layers' direction")
endif()
message("${checked} files: every include points down the layers")
