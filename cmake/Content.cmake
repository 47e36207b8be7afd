# The content root of a build: build/content holds a copy of content/ (scenes, prefabs,
# scripts, configuration) plus what the build compiles from it (DataTable/all.bytes).
set(STACKWORKS_CONTENT_DIR ${PROJECT_BINARY_DIR}/content)
add_custom_target(content_sync ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/content ${STACKWORKS_CONTENT_DIR}
  COMMENT "Staging content"
  VERBATIM)

# The configuration table: content/DataTable/*.json (protobuf JSON of ConfigPB.Table, one file
# per row kind) compiled by `stackworks table compile` into DataTable/all.bytes, then checked
# with the same rules the game applies at start-up, and against the content it ships with
# (asset files, and the map scene checked as the game checks it before building the map), so
# a broken table, or a scene and a table that do not fit, fail the build.
# `stackworks` depends on content_sync, so the tables get a target of their own that depends
# on `stackworks`, never the other way round.
file(GLOB STACKWORKS_TABLE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/DataTable/*.json)
set(STACKWORKS_TABLE_BYTES ${STACKWORKS_CONTENT_DIR}/DataTable/all.bytes)
if(STACKWORKS_TABLE_SOURCES)
  add_custom_command(
    OUTPUT ${STACKWORKS_TABLE_BYTES}
    COMMAND $<TARGET_FILE:stackworks> table compile ${STACKWORKS_TABLE_SOURCES}
            -o ${STACKWORKS_TABLE_BYTES}
    COMMAND $<TARGET_FILE:stackworks> table check ${STACKWORKS_TABLE_BYTES}
            --content-dir ${PROJECT_SOURCE_DIR}/content
    DEPENDS ${STACKWORKS_TABLE_SOURCES} ${PROJECT_SOURCE_DIR}/content/Scenes/Game.json stackworks
    COMMENT "Compiling the configuration table"
    VERBATIM)
  # The map's navigation mesh, baked once per content build the way the game bakes it at load;
  # a launch loads it (and bakes at load instead when the file is missing or stale).
  file(GLOB_RECURSE STACKWORKS_SCENE_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/content/Scenes/*.json ${PROJECT_SOURCE_DIR}/content/Res/*.json)
  set(STACKWORKS_NAV_MESH ${STACKWORKS_CONTENT_DIR}/Nav/Game.navmesh)
  add_custom_command(
    OUTPUT ${STACKWORKS_NAV_MESH}
    COMMAND $<TARGET_FILE:stackworks> nav bake --out ${STACKWORKS_CONTENT_DIR}/Nav
            --content-dir ${STACKWORKS_CONTENT_DIR}
    DEPENDS ${STACKWORKS_TABLE_BYTES} ${STACKWORKS_SCENE_SOURCES} stackworks
    COMMENT "Baking the map's navigation mesh"
    VERBATIM)
  add_custom_target(content_tables ALL DEPENDS ${STACKWORKS_TABLE_BYTES} ${STACKWORKS_NAV_MESH})

  # Run at the end of the top-level directory, once the targets below exist: `stackworks`
  # builds before the table, and the table tests read the compiled file.
  function(stackworks_content_table_deps)
    add_dependencies(content_tables stackworks)
    if(TARGET test_game_datatable)
      add_dependencies(test_game_datatable content_tables)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL stackworks_content_table_deps)
endif()

# Scripts that ship encoded: content-src/LuaFiles/*.lua, encoded by `stackworks lua encode`
# under the key of content/config/lua.json into the build's Res/LuaFiles/ (the plain sources
# stay out of the content root).
file(GLOB STACKWORKS_ENCODED_LUA CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content-src/LuaFiles/*.lua)
set(STACKWORKS_LUA_SETTINGS ${PROJECT_SOURCE_DIR}/content/config/lua.json)
set(STACKWORKS_ENCODED_LUA_OUT)
foreach(source ${STACKWORKS_ENCODED_LUA})
  get_filename_component(script ${source} NAME)
  set(encoded ${STACKWORKS_CONTENT_DIR}/Res/LuaFiles/${script})
  add_custom_command(
    OUTPUT ${encoded}
    COMMAND $<TARGET_FILE:stackworks> lua encode ${source} -o ${encoded}
            --settings ${STACKWORKS_LUA_SETTINGS}
    DEPENDS ${source} ${STACKWORKS_LUA_SETTINGS} stackworks
    COMMENT "Encoding ${script}"
    VERBATIM)
  list(APPEND STACKWORKS_ENCODED_LUA_OUT ${encoded})
endforeach()
if(STACKWORKS_ENCODED_LUA_OUT)
  add_custom_target(content_lua ALL DEPENDS ${STACKWORKS_ENCODED_LUA_OUT})
  function(stackworks_content_lua_deps)
    add_dependencies(content_lua stackworks)
    foreach(reader test_game_lua test_game_procedure test_game_autopilot test_apps test_scenario)
      if(TARGET ${reader})
        add_dependencies(${reader} content_lua)
      endif()
    endforeach()
  endfunction()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL stackworks_content_lua_deps)
endif()
