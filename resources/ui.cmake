# The interface's embedded data (target tavo_ui_data, namespace TavoUiData):
#   MichromaRegular_ttf            the display face
#   BarlowCondensedMedium_ttf      the label face, digits rewritten to tabular figures
#   BarlowCondensedSemiBold_ttf    the same in SemiBold
#   tavodrumslogo_png              the logo picture (white wordmark on 0xB9031A)
#
# The faces come from the npm registry (versions pinned in tools/fonts/package-lock.json)
# and are installed with `npm ci` into the build tree; the Barlow faces get their digits
# pointed at the tabular glyphs, and the logo is drawn from the display face. All of it
# happens at configure time, because juce_add_binary_data reads its files then. Nothing
# generated is kept in the source tree; the licence texts are kept beside the faces.

set(tavo_ui_assets ${CMAKE_BINARY_DIR}/ui_assets)
set(tavo_ui_fonts_src ${PROJECT_SOURCE_DIR}/tools/fonts)
set(tavo_ui_npm ${tavo_ui_assets}/npm)
set(tavo_ui_fonts ${tavo_ui_assets}/fonts)
set(tavo_ui_inputs
    ${tavo_ui_fonts_src}/package.json
    ${tavo_ui_fonts_src}/package-lock.json
    ${tavo_ui_fonts_src}/tabular_digits.py
    ${PROJECT_SOURCE_DIR}/tools/make_logo.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tavo_ui_inputs})

# A Python 3 that has fontTools and PIL (Debian's python3-fonttools and python3-pil);
# the system interpreter is tried first, since another python3 may come first on PATH.
if(NOT TAVO_UI_PYTHON)
    find_program(tavo_path_python python3)
    foreach(candidate /usr/bin/python3 ${tavo_path_python})
        if(EXISTS ${candidate})
            execute_process(COMMAND ${candidate} -c "import fontTools.ttLib, PIL.Image"
                RESULT_VARIABLE tavo_python_ok OUTPUT_QUIET ERROR_QUIET)
            if(tavo_python_ok EQUAL 0)
                set(TAVO_UI_PYTHON ${candidate} CACHE FILEPATH "Python 3 with fontTools and PIL")
                break()
            endif()
        endif()
    endforeach()
endif()
if(NOT TAVO_UI_PYTHON)
    message(FATAL_ERROR "The interface fonts need a python3 with fontTools and PIL "
        "(apt-get install python3-fonttools python3-pil, or run tools/deps.sh)")
endif()

find_program(TAVO_NPM npm)
if(NOT TAVO_NPM)
    message(FATAL_ERROR "The interface fonts are installed with npm (apt-get install npm, "
        "or run tools/deps.sh)")
endif()

set(tavo_ui_stamp_text "")
foreach(input IN LISTS tavo_ui_inputs)
    file(SHA256 ${input} input_hash)
    string(APPEND tavo_ui_stamp_text "${input_hash}\n")
endforeach()

set(tavo_ui_outputs
    ${tavo_ui_fonts}/MichromaRegular.ttf
    ${tavo_ui_fonts}/BarlowCondensedMedium.ttf
    ${tavo_ui_fonts}/BarlowCondensedSemiBold.ttf
    ${tavo_ui_assets}/tavodrumslogo.png)

set(tavo_ui_stamp ${tavo_ui_assets}/inputs.stamp)
set(tavo_ui_fresh TRUE)
if(EXISTS ${tavo_ui_stamp})
    file(READ ${tavo_ui_stamp} tavo_ui_old_stamp)
    if(NOT tavo_ui_old_stamp STREQUAL tavo_ui_stamp_text)
        set(tavo_ui_fresh FALSE)
    endif()
else()
    set(tavo_ui_fresh FALSE)
endif()
foreach(output IN LISTS tavo_ui_outputs)
    if(NOT EXISTS ${output})
        set(tavo_ui_fresh FALSE)
    endif()
endforeach()

function(tavo_ui_run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Interface assets: ${what} failed (${result}):\n${out}${err}")
    endif()
endfunction()

if(NOT tavo_ui_fresh)
    message(STATUS "Interface assets: installing the font packages and building fonts and logo")
    file(REMOVE ${tavo_ui_stamp})
    file(REMOVE_RECURSE ${tavo_ui_fonts})
    file(MAKE_DIRECTORY ${tavo_ui_npm} ${tavo_ui_fonts})
    file(COPY ${tavo_ui_fonts_src}/package.json ${tavo_ui_fonts_src}/package-lock.json
        DESTINATION ${tavo_ui_npm})
    tavo_ui_run("npm ci" ${TAVO_NPM} ci --prefix ${tavo_ui_npm} --ignore-scripts --no-audit
        --no-fund --loglevel=error)

    set(michroma ${tavo_ui_npm}/node_modules/@expo-google-fonts/michroma)
    set(barlow ${tavo_ui_npm}/node_modules/@expo-google-fonts/barlow-condensed)
    foreach(file ${michroma}/400Regular/Michroma_400Regular.ttf ${michroma}/LICENSE_FONT
                 ${barlow}/500Medium/BarlowCondensed_500Medium.ttf
                 ${barlow}/600SemiBold/BarlowCondensed_600SemiBold.ttf ${barlow}/LICENSE_FONT)
        if(NOT EXISTS ${file})
            message(FATAL_ERROR "Interface assets: the font package has no ${file}")
        endif()
    endforeach()

    configure_file(${michroma}/400Regular/Michroma_400Regular.ttf
        ${tavo_ui_fonts}/MichromaRegular.ttf COPYONLY)
    configure_file(${michroma}/LICENSE_FONT ${tavo_ui_fonts}/Michroma-OFL.txt COPYONLY)
    configure_file(${barlow}/LICENSE_FONT ${tavo_ui_fonts}/BarlowCondensed-OFL.txt COPYONLY)
    tavo_ui_run("tabular digits (Medium)" ${TAVO_UI_PYTHON} ${tavo_ui_fonts_src}/tabular_digits.py
        ${barlow}/500Medium/BarlowCondensed_500Medium.ttf ${tavo_ui_fonts}/BarlowCondensedMedium.ttf)
    tavo_ui_run("tabular digits (SemiBold)" ${TAVO_UI_PYTHON} ${tavo_ui_fonts_src}/tabular_digits.py
        ${barlow}/600SemiBold/BarlowCondensed_600SemiBold.ttf
        ${tavo_ui_fonts}/BarlowCondensedSemiBold.ttf)
    tavo_ui_run("the logo" ${TAVO_UI_PYTHON} ${PROJECT_SOURCE_DIR}/tools/make_logo.py
        ${tavo_ui_fonts}/MichromaRegular.ttf ${tavo_ui_assets}/tavodrumslogo.png)
    file(WRITE ${tavo_ui_stamp} "${tavo_ui_stamp_text}")
endif()

juce_add_binary_data(tavo_ui_data
    HEADER_NAME TavoUiData.h
    NAMESPACE TavoUiData
    SOURCES ${tavo_ui_outputs})
set_target_properties(tavo_ui_data PROPERTIES POSITION_INDEPENDENT_CODE ON)
