# The browser build: pawpairs.js + pawpairs.wasm + pawpairs.data (the packaged resources and the
# build's settings) beside our own page, index.html.
set(PAWPAIRS_WEB_RESOURCES "${CMAKE_SOURCE_DIR}/Resources" CACHE PATH "Resources packaged into the page")
# One art resolution keeps the download small: d4 (960 x 1440 design) suits phones of 2x to 3x
# device scale; device scaling picks among the packaged resolutions only.
set(PAWPAIRS_WEB_ART "d4" CACHE STRING "Art resolutions packaged into the page (list)")
set(web_packaged docs translation sounds animations fonts ${PAWPAIRS_WEB_ART})
set(web_preload "")
foreach(folder IN LISTS web_packaged)
  if(EXISTS ${PAWPAIRS_WEB_RESOURCES}/${folder})
    list(APPEND web_preload "SHELL:--preload-file ${PAWPAIRS_WEB_RESOURCES}/${folder}@/Resources/${folder}")
  endif()
endforeach()
add_executable(pawpairs ${CMAKE_CURRENT_SOURCE_DIR}/web/WebMain.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/web/PageLibrary.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/web/PageQueries.cpp)
target_link_libraries(pawpairs PRIVATE platform_desktop game)
set(page_start ${CMAKE_CURRENT_SOURCE_DIR}/web/page-start.js)
target_link_options(pawpairs PRIVATE
  -sFETCH=1 -lidbfs.js -sFORCE_FILESYSTEM=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_pawpairs_page_state,_pawpairs_node_box,_pawpairs_menu_item,_pawpairs_board,_pawpairs_texts
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  --js-library ${CMAKE_CURRENT_SOURCE_DIR}/web/page-library.js
  --pre-js ${page_start}
  ${web_preload}
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/config/dev.json@/config/dev.json"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/config/store-sandbox.json@/config/store-sandbox.json")
set_target_properties(pawpairs PROPERTIES SUFFIX ".js" LINK_DEPENDS "${page_start};${CMAKE_CURRENT_SOURCE_DIR}/web/page-library.js")
add_custom_command(TARGET pawpairs POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
    $<TARGET_FILE_DIR:pawpairs>/index.html)
