# The browser build: pawpairs.js + pawpairs.wasm + pawpairs.data (the packaged resources and the
# build's settings) beside our own page, index.html.
set(PAWPAIRS_WEB_RESOURCES "${CMAKE_SOURCE_DIR}/Resources" CACHE PATH "Resources packaged into the page")
# One art resolution keeps the download small: d4 (960 x 1440 design) suits phones of 2x to 3x
# device scale; device scaling picks among the packaged resolutions only.
set(PAWPAIRS_WEB_ART "d4" CACHE STRING "Art resolutions packaged into the page (list)")
set(web_packaged docs translation sounds animations fonts ${PAWPAIRS_WEB_ART})
# What only some languages need is not in the package: the bitmap font pages of a script's own
# characters (Korean, Chinese, their shared punctuation, Cyrillic) and the Korean and Chinese
# outline fonts. The page fetches them apart (web/page-start.js): a language's files before the
# game starts when the saves hold that language, another's when a player picks it (the switch
# waits for them), so a first load downloads and waits for only what every language shares. script-pages.json beside the page lists them.
set(web_script_files
  "ko|${PAWPAIRS_WEB_ART}|fonts/*_ko_*.png fonts/*_cjk_*.png"
  "ko||fonts/NotoSansCJKkr-*.otf"
  "zh|${PAWPAIRS_WEB_ART}|fonts/*_zh_*.png fonts/*_cjk_*.png"
  "zh||fonts/NotoSansCJKsc-*.otf"
  "bg|${PAWPAIRS_WEB_ART}|fonts/*_cyrillic_*.png"
  "sr|${PAWPAIRS_WEB_ART}|fonts/*_cyrillic_*.png")
set(web_script_langs ko zh bg sr)
set(web_script_copies "")
set(web_script_json "{")
foreach(lang IN LISTS web_script_langs)
  set(files "")
  foreach(entry IN LISTS web_script_files)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 entry_lang)
    list(GET parts 1 entry_folders)
    list(GET parts 2 entry_patterns)
    if(NOT entry_lang STREQUAL lang)
      continue()
    endif()
    if(entry_folders STREQUAL "")
      set(entry_folders ".")
    endif()
    string(REPLACE " " ";" entry_patterns "${entry_patterns}")
    foreach(folder IN LISTS entry_folders)
      foreach(pattern IN LISTS entry_patterns)
        file(GLOB found RELATIVE ${PAWPAIRS_WEB_RESOURCES} ${PAWPAIRS_WEB_RESOURCES}/${folder}/${pattern})
        foreach(f IN LISTS found)
          string(REGEX REPLACE "^\\./" "" f "${f}")
          list(APPEND files "\"Resources/${f}\"")
          list(APPEND web_script_copies COMMAND ${CMAKE_COMMAND} -E copy
            ${PAWPAIRS_WEB_RESOURCES}/${f} $<TARGET_FILE_DIR:pawpairs>/Resources/${f})
        endforeach()
      endforeach()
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
set(web_preload "")
foreach(pattern *_ko_*.png *_zh_*.png *_cjk_*.png *_cyrillic_*.png */NotoSansCJK*.otf)
  list(APPEND web_preload "SHELL:--exclude-file ${pattern}")
endforeach()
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
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_pawpairs_page_state,_pawpairs_node_box,_pawpairs_menu_item,_pawpairs_board,_pawpairs_texts,_pawpairs_language_files_done
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  --js-library ${CMAKE_CURRENT_SOURCE_DIR}/web/page-library.js
  --pre-js ${page_start}
  ${web_preload}
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/config/dev.json@/config/dev.json"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/config/store-sandbox.json@/config/store-sandbox.json")
# The package is made when the page links: it is linked again when a packaged file changes
# (scripts/web configures again on every build, so the list is the current one).
set(web_packaged_files "")
foreach(folder IN LISTS web_packaged)
  file(GLOB_RECURSE found ${PAWPAIRS_WEB_RESOURCES}/${folder}/*)
  list(APPEND web_packaged_files ${found})
endforeach()
list(JOIN web_packaged_files ";" web_packaged_files)
set_target_properties(pawpairs PROPERTIES SUFFIX ".js"
  LINK_DEPENDS "${page_start};${CMAKE_CURRENT_SOURCE_DIR}/web/page-library.js;${web_packaged_files}")
add_custom_command(TARGET pawpairs POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
    $<TARGET_FILE_DIR:pawpairs>/index.html
  COMMAND ${CMAKE_COMMAND} -E rm -rf $<TARGET_FILE_DIR:pawpairs>/Resources
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/script-pages.json
    $<TARGET_FILE_DIR:pawpairs>/script-pages.json
  ${web_script_copies})
