# The page's module, built with Debian's emscripten: egadesk.js and
# egadesk.wasm with the example files built in. scripts/web.sh puts them
# beside index.html, the page's modules (page/) and page.css.
file(GLOB web_common_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/hosts/common/*.cpp
     ${CMAKE_SOURCE_DIR}/src/hosts/script/*.cpp)
list(FILTER web_common_sources EXCLUDE REGEX ".*/png_writer\\.cpp$")  # no libpng here: web/png.cpp writes PNGs
list(FILTER web_common_sources EXCLUDE REGEX ".*/gif_movie\\.cpp$")  # the page records video with the browser's own encoder
file(GLOB web_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/hosts/web/*.cpp)
file(GLOB web_bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/web/*.cpp)
# The state dump's JSON library (hosts/script) is header-only, reached here
# without the rest of /usr/include.
add_executable(egadesk ${web_sources} ${web_common_sources} ${web_bench_sources})
target_link_libraries(egadesk PRIVATE egadesk_mainloop)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/json-include)
file(CREATE_LINK /usr/include/nlohmann ${CMAKE_BINARY_DIR}/json-include/nlohmann SYMBOLIC)
target_include_directories(egadesk SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/json-include)
target_compile_definitions(egadesk PRIVATE EGADESK_VERSION="${PROJECT_VERSION}")
target_link_options(egadesk PRIVATE
  -fexceptions
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  # The canvas's pixels are kept in the module, as large as the stage and
  # its pixel ratio make them.
  -sALLOW_MEMORY_GROWTH=1
  # Drawing never reads the mouse, so it is never on the stack when the
  # host gives the page its turn: left uninstrumented, a repaint runs at
  # about twice the speed (hiding and showing the mouse around it, which
  # never polls either, is inlined into it at link time). Besides the
  # drawing named Draw* and Redraw*, the stroke font's cells (a template,
  # named with its return type first, hence the leading wildcard) and the
  # machine's flood fill, which its exceptions would otherwise have had
  # instrumented. The same holds for the JSON library, which writes the
  # desk's news the page's tree is handed at every change. A function of
  # these names that polled would break the page's waits.
  -sASYNCIFY_REMOVE=egadesk::Draw*,egadesk::Redraw*,*egadesk::*DrawCells*,machine::FloodFill*,nlohmann::*
  -sENVIRONMENT=web
  -lidbfs.js
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,UTF8ToString,stringToUTF8,lengthBytesUTF8,addRunDependency,removeRunDependency
  --embed-file ${CMAKE_SOURCE_DIR}/examples@/examples)
