# The JUCE side of the program (sound data, processor, toolkit, editor, update
# check) is one static library per edition: the same sources compiled with
# TAVO_SINGLE_EDITION=0 (Tavo Vivor) or 1 (Tavo Vivor Single). Code reads the
# edition through one constexpr bool (plugin/Edition.h), never through #if.
function(tavo_add_app_library name single)
    set(dirs content plugin ui editor update)
    if(single)
        list(APPEND dirs single)
    endif()
    set(sources)
    foreach(dir IN LISTS dirs)
        file(GLOB dir_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND sources ${dir_sources})
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${name} PUBLIC TAVO_SINGLE_EDITION=$<BOOL:${single}>)
    target_link_libraries(${name} PUBLIC tavo_engine tavo_juce PRIVATE tavo_warnings)
    # Embedded documents, fonts and logo, once resources/ defines them.
    foreach(data tavo_content_data tavo_ui_data)
        if(TARGET ${data})
            target_link_libraries(${name} PUBLIC ${data})
        endif()
    endforeach()
endfunction()
