# JUCE's modules compiled once into one static library that both programs and
# every JUCE test executable link, so the framework is not rebuilt per target.
find_package(JUCE CONFIG REQUIRED)

add_library(tavo_juce STATIC)
target_link_libraries(tavo_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_basics
        juce::juce_gui_extra
        juce::juce_gui_basics
        juce::juce_graphics
        juce::juce_events
        juce::juce_data_structures
        juce::juce_core
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_lto_flags)

target_compile_definitions(tavo_juce
    PUBLIC
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_JACK=1
        JUCE_ALSA=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    INTERFACE
        $<TARGET_PROPERTY:tavo_juce,COMPILE_DEFINITIONS>)

# Each program's JACK client takes the program's own name ("Tavo Vivor", "Tavo
# Vivor Single"), not JUCE's default. Only the audio device module reads the
# name, so only that file gets the definition: a call of tavo::jackClientName(),
# which reads the running application's name, so this one build of the modules
# serves both programs.
target_sources(tavo_juce PRIVATE ${CMAKE_CURRENT_LIST_DIR}/juce/JackClientName.cpp)
get_target_property(tavo_juce_modules_dir juce::juce_audio_devices INTERFACE_JUCE_MODULE_PATH)
set_property(SOURCE ${tavo_juce_modules_dir}/juce_audio_devices/juce_audio_devices.cpp
    TARGET_DIRECTORY tavo_juce APPEND PROPERTY COMPILE_DEFINITIONS "JUCE_JACK_CLIENT_NAME=::tavo::jackClientName()")
set_property(SOURCE ${tavo_juce_modules_dir}/juce_audio_devices/juce_audio_devices.cpp
    TARGET_DIRECTORY tavo_juce APPEND PROPERTY COMPILE_OPTIONS
        -include ${CMAKE_CURRENT_LIST_DIR}/juce/JackClientName.h)

target_include_directories(tavo_juce
    INTERFACE $<TARGET_PROPERTY:tavo_juce,INCLUDE_DIRECTORIES>)

# curl for juce::URL streams, X11/ALSA/JACK/fontconfig/freetype for the rest; Debian's
# JUCE decodes PNG and JPEG images with the system libpng and libjpeg.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAVO_JUCE_DEPS REQUIRED IMPORTED_TARGET libcurl alsa jack freetype2 fontconfig
    libpng libjpeg)
target_link_libraries(tavo_juce PUBLIC PkgConfig::TAVO_JUCE_DEPS ${CMAKE_DL_LIBS} pthread)
set_target_properties(tavo_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
