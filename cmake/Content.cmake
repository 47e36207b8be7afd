# The content root of a build: build/content holds a copy of content/ (scenes, prefabs,
# scripts, configuration) plus what the build compiles from it (DataTable/all.bytes).
set(STACKWORKS_CONTENT_DIR ${PROJECT_BINARY_DIR}/content)
add_custom_target(content_sync ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/content ${STACKWORKS_CONTENT_DIR}
  COMMENT "Staging content"
  VERBATIM)
