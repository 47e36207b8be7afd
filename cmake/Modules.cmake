# Shared warning flags for our own targets.
function(stackworks_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# stackworks_module(<target> DIR <source dir> [DEPS <targets...>])
# A static library of every .cpp in DIR (non-recursive). Headers are included as
# "engine/<module>/X.h" / "game/<module>/X.h" from the src/ root.
function(stackworks_module target)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${ARG_DIR}/*.h)
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    stackworks_warnings(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()
