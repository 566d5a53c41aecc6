# add_gauge_library(<target> FILE <file name> SOURCES <...> RESOURCES <rc>)
#
# A gauge library links no C runtime and imports nothing: our own entry point
# calls DllMain. The PE file is pinned for the oldest loader the host runs on
# (subsystem and OS version 4.0), hardened as analysers expect of a 32-bit DLL
# (dynamic base, NX, no SEH, relocations kept), stripped, and stamped with no
# time so that two builds of the same source are byte-identical.
set(GAUGE_COMPILE_OPTIONS
    -O2 -march=pentium -Wall -Wextra -Werror
    -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
    -fno-stack-protector -fno-ident
    # Records name only the fields they set; the rest are zero by design.
    -Wno-missing-field-initializers)
set(GAUGE_LINK_OPTIONS
    -nostdlib -nostartfiles -s
    -Wl,-e,_gaugeStartup@12
    -Wl,--subsystem,windows:4.0
    -Wl,--major-os-version,4,--minor-os-version,0
    -Wl,--dynamicbase,--nxcompat,--no-seh
    -Wl,--no-insert-timestamp
    -Wl,--enable-reloc-section)

function(add_gauge_library target)
    cmake_parse_arguments(G "" "FILE" "SOURCES;RESOURCES" ${ARGN})
    string(REGEX REPLACE "\\.gau$" "" stem "${G_FILE}")
    set(GAUGE_FILE "${G_FILE}")
    configure_file(${PROJECT_SOURCE_DIR}/frame/module.def.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.def @ONLY)
    add_library(${target} MODULE ${G_SOURCES} ${G_RESOURCES} ${PROJECT_SOURCE_DIR}/frame/module.cpp
                ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME "${stem}" SUFFIX ".gau"
                          LIBRARY_OUTPUT_DIRECTORY ${GAUGE_OUTPUT_DIR})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${GAUGE_ART_DIR})
    target_compile_features(${target} PRIVATE cxx_std_20)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${GAUGE_COMPILE_OPTIONS}>)
    target_link_options(${target} PRIVATE ${GAUGE_LINK_OPTIONS})
    target_link_libraries(${target} PRIVATE gcc)
    if(G_RESOURCES)
        file(GLOB pictures ${GAUGE_ART_DIR}/*.bmp)
        set_source_files_properties(${G_RESOURCES} PROPERTIES OBJECT_DEPENDS "${pictures}")
    endif()
endfunction()
