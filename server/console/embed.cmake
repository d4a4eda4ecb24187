# Writes a C++ source holding the console's asset files (of INPUT_DIR) as byte arrays.
#   cmake -DOUTPUT=file.cpp -DINPUT_DIR=server/console -P embed.cmake
file(GLOB INPUTS "${INPUT_DIR}/*")
list(SORT INPUTS)
set(entries "")
set(arrays "")
set(index 0)
foreach(input IN LISTS INPUTS)
  get_filename_component(name "${input}" NAME)
  get_filename_component(ext "${input}" LAST_EXT)
  if(ext STREQUAL ".html")
    set(type "text/html; charset=utf-8")
  elseif(ext STREQUAL ".css")
    set(type "text/css; charset=utf-8")
  elseif(ext STREQUAL ".js")
    set(type "text/javascript; charset=utf-8")
  elseif(ext STREQUAL ".svg")
    set(type "image/svg+xml")
  else()
    continue()
  endif()
  file(READ "${input}" hex HEX)
  file(SIZE "${input}" size)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char kAsset${index}[] = {${bytes}0};\n")
  string(APPEND entries "    {\"/${name}\", {\"${type}\", std::string_view(reinterpret_cast<const char*>(kAsset${index}), ${size})}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Made by server/console/embed.cmake from the files of server/console/.
#include <string_view>
#include <utility>

#include \"server/core/console/ConsoleAssets.h\"

namespace server {
namespace {
${arrays}
const std::pair<std::string_view, ConsoleAsset> kAssets[] = {
${entries}};
}  // namespace

const ConsoleAsset* findConsoleAsset(std::string_view name) {
    for (const auto& [assetName, asset] : kAssets) {
        if (assetName == name)
            return &asset;
    }
    return nullptr;
}

}  // namespace server
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
