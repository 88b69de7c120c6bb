# Audio files spoken at build time from German text (espeak-ng and FFmpeg, through
# scripts/spoken-audio.sh), for the presentation mode's sample messages and the built-in
# greeting templates.

include(GNUInstallDirs)

# Generated program data in the build tree, laid out as under the installed prefix's share/.
set(RZ_BUILD_SHARE_DIR ${CMAKE_BINARY_DIR}/share)

#   rz_spoken_audio(TARGET rz_showcase_audio OUTPUT ${dir}/name.caf TEXT "…"
#                   [SECONDS 23] [RATE 8000] [VOICE de])
# Adds a build rule for OUTPUT and makes TARGET (created on first use, built with "all")
# depend on it. SECONDS pads the speech with silence to exactly that length and fails the
# build when the speech is longer; without it the file is as long as the speech. The format
# follows the extension: .caf (16-bit PCM), .mp3, .wav.
function(rz_spoken_audio)
  cmake_parse_arguments(ARG "" "TARGET;OUTPUT;TEXT;SECONDS;RATE;VOICE" "" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 0)
  endif()
  if(NOT ARG_RATE)
    set(ARG_RATE 8000)
  endif()
  if(NOT ARG_VOICE)
    set(ARG_VOICE de)
  endif()
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/spoken-audio.sh ${ARG_OUTPUT} ${ARG_VOICE} ${ARG_RATE} ${ARG_SECONDS} ${ARG_TEXT}
    DEPENDS ${PROJECT_SOURCE_DIR}/scripts/spoken-audio.sh
    COMMENT "Sprechen: ${ARG_OUTPUT}"
    VERBATIM)
  if(NOT TARGET ${ARG_TARGET})
    add_custom_target(${ARG_TARGET} ALL)
  endif()
  get_filename_component(name ${ARG_OUTPUT} NAME)
  # One small target per file: several targets cannot share one custom command's output.
  string(MAKE_C_IDENTIFIER "${ARG_TARGET}_${name}" file_target)
  add_custom_target(${file_target} DEPENDS ${ARG_OUTPUT})
  add_dependencies(${ARG_TARGET} ${file_target})
endfunction()
