# The browser build: pawpairs.js + pawpairs.wasm + pawpairs.data (the packaged resources and the
# build's settings) beside our own page, index.html.
set(PAWPAIRS_WEB_RESOURCES "${CMAKE_SOURCE_DIR}/Resources" CACHE PATH "Resources packaged into the page")
# One art resolution keeps the download small: d4 (960 x 1440 design) suits phones of 2x to 3x
# device scale; device scaling picks among the packaged resolutions only.
set(PAWPAIRS_WEB_ART "d4" CACHE STRING "Art resolutions packaged into the page (list)")
set(web_packaged docs translation sounds animations fonts ${PAWPAIRS_WEB_ART})
# The bitmap font pages of the characters only Korean or only Chinese texts use are not in the
# package: the page fetches them apart (web/page-start.js), before the game starts when the saved
# language needs them and after it starts otherwise, so a first load downloads only the pages all
# languages share. script-pages.json beside the page lists them by language.
set(web_script_langs ko zh)
set(web_script_json "{")
set(web_script_copies "")
foreach(lang IN LISTS web_script_langs)
  set(files "")
  foreach(res IN LISTS PAWPAIRS_WEB_ART)
    file(GLOB own RELATIVE ${PAWPAIRS_WEB_RESOURCES} ${PAWPAIRS_WEB_RESOURCES}/${res}/fonts/*_${lang}_*.png)
    foreach(f IN LISTS own)
      list(APPEND files "\"Resources/${f}\"")
      list(APPEND web_script_copies COMMAND ${CMAKE_COMMAND} -E copy
        ${PAWPAIRS_WEB_RESOURCES}/${f} $<TARGET_FILE_DIR:pawpairs>/Resources/${f})
    endforeach()
  endforeach()
  list(JOIN files ", " files)
  if(NOT web_script_json STREQUAL "{")
    string(APPEND web_script_json ", ")
  endif()
  string(APPEND web_script_json "\"${lang}\": [${files}]")
endforeach()
string(APPEND web_script_json "}\n")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/script-pages.json "${web_script_json}")
set(web_preload "SHELL:--exclude-file *_ko_*.png" "SHELL:--exclude-file *_zh_*.png")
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
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_pawpairs_page_state,_pawpairs_node_box,_pawpairs_menu_item,_pawpairs_board,_pawpairs_texts,_pawpairs_pages_arrived
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  --js-library ${CMAKE_CURRENT_SOURCE_DIR}/web/page-library.js
  --pre-js ${page_start}
  ${web_preload}
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/config/dev.json@/config/dev.json"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/config/store-sandbox.json@/config/store-sandbox.json")
set_target_properties(pawpairs PROPERTIES SUFFIX ".js" LINK_DEPENDS "${page_start};${CMAKE_CURRENT_SOURCE_DIR}/web/page-library.js")
add_custom_command(TARGET pawpairs POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
    $<TARGET_FILE_DIR:pawpairs>/index.html
  COMMAND ${CMAKE_COMMAND} -E rm -rf $<TARGET_FILE_DIR:pawpairs>/Resources
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/script-pages.json
    $<TARGET_FILE_DIR:pawpairs>/script-pages.json
  ${web_script_copies})
