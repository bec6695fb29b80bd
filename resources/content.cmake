# The built-in sound content (target tavo_content_data, namespace BinaryData,
# header BinaryData.h): the two kit banks, the channel presets and the sound
# library, stored verbatim. The resource names come from the file names and the
# resource list keeps this order:
#   factory_json         kit bank "FACTORY"
#   technoelectro_json   kit bank "TECHNO/ELECTRO"
#   channels_json        channel presets
#   sounds_json          sound library
# The documents are written by tools/content/generate.py (run it again after
# changing a design; it writes the same bytes from its fixed seed).
juce_add_binary_data(tavo_content_data
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/content/factory.json
        ${CMAKE_CURRENT_LIST_DIR}/content/technoelectro.json
        ${CMAKE_CURRENT_LIST_DIR}/content/channels.json
        ${CMAKE_CURRENT_LIST_DIR}/content/sounds.json)
set_target_properties(tavo_content_data PROPERTIES POSITION_INDEPENDENT_CODE ON)
# JUCE's binary-data command depends only on its list of input files, so a changed
# document would not be embedded again: make the command depend on the documents.
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_tavo_content_data/JuceLibraryCode/BinaryData1.cpp
    APPEND
    DEPENDS
        ${CMAKE_CURRENT_LIST_DIR}/content/factory.json
        ${CMAKE_CURRENT_LIST_DIR}/content/technoelectro.json
        ${CMAKE_CURRENT_LIST_DIR}/content/channels.json
        ${CMAKE_CURRENT_LIST_DIR}/content/sounds.json)
