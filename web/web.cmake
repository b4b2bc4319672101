# The web build (emcmake, `make web`): the same rooms as the native build,
# linked twice. torva.js runs under Node with the host's files (the headless
# runner, tests, benchmarks); torva-page.js is the page's, with the user's
# folder in the browser's storage and Asyncify, so that a program waiting
# for a key gives the page back to the browser. Asyncify cannot unwind
# through WebAssembly's own exceptions, so the page has them done in
# JavaScript (a call into JavaScript and back around every call that may
# throw); the Node runner waits for nothing and takes the rooms built with
# WebAssembly's (torva_*_node).
add_library(torva_all INTERFACE)
target_link_libraries(torva_all INTERFACE torva_shell torva_frontends)
add_library(torva_all_node INTERFACE)
target_link_libraries(torva_all_node INTERFACE torva_shell_node torva_frontends_node)
# The run report's JSON library is headers only: the web build takes
# Debian's copy alone, not the rest of the host's /usr/include.
set(TORVA_WEB_JSON ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${TORVA_WEB_JSON})
file(CREATE_LINK /usr/include/nlohmann ${TORVA_WEB_JSON}/nlohmann SYMBOLIC)
foreach(t torva_shell torva_shell_node)
  target_include_directories(${t} SYSTEM PRIVATE ${TORVA_WEB_JSON})
endforeach()

set(TORVA_WEB_COMMON -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576)

function(torva_web_binary name)
  cmake_parse_arguments(WEB "WASM_EXCEPTIONS" "" "FLAGS" ${ARGN})
  add_executable(${name} ${CMAKE_SOURCE_DIR}/src/main.cpp ${CMAKE_SOURCE_DIR}/src/run_outputs.cpp)
  if(WEB_WASM_EXCEPTIONS)
    target_compile_options(${name} PRIVATE -fwasm-exceptions)
    target_link_libraries(${name} PRIVATE torva_all_node)
    target_link_options(${name} PRIVATE -fwasm-exceptions)
  else()
    target_link_libraries(${name} PRIVATE torva_all)
  endif()
  target_link_options(${name} PRIVATE ${TORVA_WEB_COMMON} ${WEB_FLAGS})
endfunction()

set(TORVA_NODE_PRE ${CMAKE_SOURCE_DIR}/web/torva_node_pre.js)
set(TORVA_NODE_FLAGS -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0
                     "SHELL:--pre-js ${TORVA_NODE_PRE}")
# Binaryen inlines a function with one caller whatever the source says; the
# run loop's inner part must stay a call of its own (lang/prescanned_run.cpp).
set(TORVA_KEEP_CALLS -sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=2000)
torva_web_binary(torva WASM_EXCEPTIONS FLAGS ${TORVA_NODE_FLAGS} ${TORVA_KEEP_CALLS})
# The page's build as Node runs it: what Asyncify and the exceptions in
# JavaScript cost, for the benchmark.
torva_web_binary(torva-async FLAGS ${TORVA_NODE_FLAGS} -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536)
set_property(TARGET torva torva-async APPEND PROPERTY LINK_DEPENDS ${TORVA_NODE_PRE})
# The help file and the sample ride in torva-page.data; the page puts the
# sample into the user's folder the first time.
torva_web_binary(torva-page FLAGS -sENVIRONMENT=web -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -lidbfs.js
                 -sEXIT_RUNTIME=1 -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,UTF8ToString,stringToUTF8,lengthBytesUTF8,addRunDependency,removeRunDependency
                 "-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
                 "SHELL:--preload-file ${TORVA_HELP_FILE}@/torva/TORVA.HLP"
                 "SHELL:--preload-file ${TORVA_SAMPLE_FILE}@/torva/SAMPLE.MRT")
set_property(TARGET torva-page APPEND PROPERTY LINK_DEPENDS ${TORVA_HELP_FILE} ${TORVA_SAMPLE_FILE})

# The page and what it loads beside the module.
set(TORVA_WEB_PAGE index.html torva_page.js torva_keys.js torva_files.js torva_page.css)
foreach(f IN LISTS TORVA_WEB_PAGE)
  configure_file(${CMAKE_SOURCE_DIR}/web/${f} ${CMAKE_BINARY_DIR}/${f} COPYONLY)
endforeach()
configure_file(${TORVA_HELP_FILE} ${CMAKE_BINARY_DIR}/TORVA.HLP COPYONLY)
configure_file(${TORVA_SAMPLE_FILE} ${CMAKE_BINARY_DIR}/SAMPLE.MRT COPYONLY)
configure_file(${TORVA_SAMPLE_FILE} ${CMAKE_BINARY_DIR}/USER/SAMPLE.MRT COPYONLY)
