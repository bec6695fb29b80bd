# One static library per source folder, each linking only the folders below it
# (ui on plugin on content on the engine), so that a folder cannot reach code it
# must not use.
#
#   tavo_add_folder_library(<folder> [PER_EDITION] [DEPENDS <folder>...]
#                           [LINK <target>...] [PLAIN <file.cpp>...])
#
# makes tavo_<folder> from the folder's own .cpp files. DEPENDS names the folders
# below it (already added); LINK names other targets it uses (JUCE, embedded data).
# PLAIN lists the folder's sources that need no JUCE: they form tavo_<folder>_plain,
# which links only the engine and the plain parts of the folders below, and is
# built in the engine-only build too (tavo_<folder> then exists only with JUCE).
#
# The edition is a compile definition, TAVO_SINGLE_EDITION=0 (Tavo Vivor) or 1
# (Tavo Vivor Single), read only through plugin/Edition.h's constexpr bool. A
# folder whose code reads it is PER_EDITION and gets one library per edition in
# TAVO_EDITIONS: tavo_<folder> for edition 0, tavo_<folder>_single for edition 1.
# A folder that depends on a per-edition folder is per edition itself, so a
# program never links two editions of one folder. JUCE's modules stay one
# library (tavo_juce) for every edition.

# The library of <folder> for <edition> (0 or 1) in <out>.
function(tavo_folder_library folder edition out)
    get_property(per_edition GLOBAL PROPERTY TAVO_PER_EDITION_${folder})
    set(name tavo_${folder})
    if(per_edition AND edition)
        set(name ${name}_single)
    endif()
    set(${out} ${name} PARENT_SCOPE)
endfunction()

function(tavo_add_folder_library folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "PER_EDITION" "" "DEPENDS;LINK;PLAIN")
    set(per_edition ${arg_PER_EDITION})
    foreach(dep IN LISTS arg_DEPENDS)
        get_property(known GLOBAL PROPERTY TAVO_PER_EDITION_${dep} DEFINED)
        if(NOT known)
            message(FATAL_ERROR "${folder}/ depends on ${dep}/, which is not added yet: "
                "add the folders in dependency order")
        endif()
        get_property(dep_per_edition GLOBAL PROPERTY TAVO_PER_EDITION_${dep})
        if(dep_per_edition)
            set(per_edition ON)
        endif()
    endforeach()
    define_property(GLOBAL PROPERTY TAVO_PER_EDITION_${folder}
        BRIEF_DOCS "Whether ${folder}/ is built once per edition" FULL_DOCS "-")
    set_property(GLOBAL PROPERTY TAVO_PER_EDITION_${folder} ${per_edition})

    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    set(plain_sources)
    foreach(file IN LISTS arg_PLAIN)
        list(APPEND plain_sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
    if(plain_sources)
        list(REMOVE_ITEM sources ${plain_sources})
        set_property(GLOBAL PROPERTY TAVO_HAS_PLAIN_${folder} ON)
    endif()

    set(editions 0)
    if(per_edition)
        set(editions ${TAVO_EDITIONS})
    endif()
    foreach(edition IN LISTS editions)
        tavo_folder_library(${folder} ${edition} name)
        set(plain_deps tavo_engine)
        set(deps)
        foreach(dep IN LISTS arg_DEPENDS)
            tavo_folder_library(${dep} ${edition} dep_name)
            list(APPEND deps ${dep_name})
            get_property(dep_has_plain GLOBAL PROPERTY TAVO_HAS_PLAIN_${dep})
            if(dep_has_plain)
                list(APPEND plain_deps ${dep_name}_plain)
            endif()
        endforeach()

        if(plain_sources)
            add_library(${name}_plain STATIC ${plain_sources})
            target_include_directories(${name}_plain PUBLIC ${PROJECT_SOURCE_DIR})
            target_link_libraries(${name}_plain PUBLIC ${plain_deps} PRIVATE tavo_warnings)
            if(per_edition)
                target_compile_definitions(${name}_plain PUBLIC TAVO_SINGLE_EDITION=${edition})
            endif()
        endif()

        if(NOT TAVO_ENGINE_ONLY)
            add_library(${name} STATIC ${sources})
            target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
            target_link_libraries(${name} PUBLIC ${deps} ${arg_LINK} PRIVATE tavo_warnings)
            if(plain_sources)
                target_link_libraries(${name} PUBLIC ${name}_plain)
            endif()
            if(per_edition)
                target_compile_definitions(${name} PUBLIC TAVO_SINGLE_EDITION=${edition})
            endif()
        endif()
    endforeach()
endfunction()

# A link-only dependency of a lower folder on a higher one (the processor creating
# its editor): tavo_<lower> links tavo_<higher> for every edition, without taking
# its include paths or definitions.
function(tavo_link_up lower higher)
    if(TAVO_ENGINE_ONLY)
        return()
    endif()
    foreach(edition IN LISTS TAVO_EDITIONS)
        tavo_folder_library(${lower} ${edition} lower_name)
        tavo_folder_library(${higher} ${edition} higher_name)
        target_link_libraries(${lower_name} PRIVATE ${higher_name})
    endforeach()
endfunction()
