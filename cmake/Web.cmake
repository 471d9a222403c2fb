# The web build: the same sources compiled by emscripten, with the libraries
# that scripts/web builds from Debian's source packages into KAGE_WEB_PREFIX.
# OpenAL and IndexedDB files are emscripten's own; HTTP is the browser's
# fetch (services/HttpWeb.cpp).

set(KAGE_WEB_PREFIX "" CACHE PATH "Where scripts/web installed SDL2, SDL2_image, SDL2_ttf, FreeType and Box2D")
if(NOT KAGE_WEB_PREFIX OR NOT EXISTS "${KAGE_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in \"${KAGE_WEB_PREFIX}\": build for the web with scripts/web")
endif()
# Where the page's data package puts the assets folder.
set(KAGE_WEB_ASSETS /assets)
# The fonts the text layer opens, packed at the same paths as on Debian.
set(KAGE_WEB_FONTS
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)


# Exceptions are caught (bad scene data, bad command lines): emscripten
# leaves them off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

function(kage_web_library name)
  cmake_parse_arguments(L "" "INCLUDE" "FILES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(files)
  foreach(f ${L_FILES})
    list(APPEND files "${KAGE_WEB_PREFIX}/lib/${f}")
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${KAGE_WEB_PREFIX}/include${L_INCLUDE}"
    INTERFACE_LINK_LIBRARIES "${files}")
endfunction()

kage_web_library(SDL2::SDL2 INCLUDE /SDL2 FILES libSDL2.a)
kage_web_library(SDL2_image::SDL2_image INCLUDE /SDL2 FILES libSDL2_image.a)
kage_web_library(SDL2_ttf::SDL2_ttf INCLUDE /SDL2 FILES libSDL2_ttf.a libfreetype.a)
kage_web_library(box2d::box2d FILES libbox2d.a)
kage_web_library(nlohmann_json::nlohmann_json)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
set(OPENAL_LIBRARY openal)
set(OPENAL_INCLUDE_DIR "")
set(KAGE_HTTP_LIBRARIES "")

# kage.html, .js, .wasm and .data in build-web/site/, with the page's other
# files beside them; index.html is the page.
function(kage_web_site target)
  set(site ${CMAKE_BINARY_DIR}/site)
  set(web ${CMAKE_SOURCE_DIR}/web)
  set_target_properties(${target} PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${site})
  # SHELL: keeps the repeated option from being merged into one.
  set(preload "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@${KAGE_WEB_ASSETS}")
  # The art's generator scripts and notes stay out of the page's data.
  list(APPEND preload "SHELL:--exclude-file *.py" "SHELL:--exclude-file *.md")
  foreach(font ${KAGE_WEB_FONTS})
    list(APPEND preload "SHELL:--preload-file ${font}@${font}")
  endforeach()
  target_link_options(${target} PRIVATE
    ${preload}
    "SHELL:--shell-file ${web}/shell.html"
    "SHELL:--pre-js ${web}/pre.js"
    -lidbfs.js -lopenal
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sMINIFY_HTML=0
    "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString','FS']")
  file(GLOB_RECURSE all_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${web}/shell.html ${web}/pre.js ${all_assets})
  file(GLOB page_files CONFIGURE_DEPENDS ${web}/*.svg ${web}/*.png ${web}/*.webmanifest)
  add_custom_target(kage_site ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${site}/kage.html ${site}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_files} ${site}/
    DEPENDS ${target} ${page_files}
    COMMENT "The page in ${site}")
endfunction()
