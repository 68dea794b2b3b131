# brax_folder_library(NAME): the folder's one library, made of the source lists that
# the folder's *.cmake fragments append to BRAX_SOURCES_<NAME>. Each piece of work
# brings its own fragment, so two pieces never edit the same list.
macro(brax_folder_library name)
  set(BRAX_SOURCES_${name} "")
  set(BRAX_LIBS_${name} console)
  file(GLOB _parts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  foreach(_part ${_parts})
    include(${_part})
  endforeach()
  if(BRAX_SOURCES_${name})
    add_library(${name} STATIC ${BRAX_SOURCES_${name}})
    target_link_libraries(${name} PUBLIC ${BRAX_LIBS_${name}})
  endif()
endmacro()
