# Previews in the editor: the sound output, the preview player, the waveform view and the
# scope window, as a library the dialogs and the main window link.
find_package(Qt6 REQUIRED COMPONENTS Widgets Multimedia)

set(_corvane_preview_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(corvane_preview_ui STATIC
  ${_corvane_preview_dir}/audio_out.cpp
  ${_corvane_preview_dir}/level_meter.cpp
  ${_corvane_preview_dir}/preview_player.cpp
  ${_corvane_preview_dir}/scope.cpp
  ${_corvane_preview_dir}/waveform_view.cpp
)
set_target_properties(corvane_preview_ui PROPERTIES AUTOMOC ON)
target_include_directories(corvane_preview_ui PUBLIC ${_corvane_preview_dir})
target_link_libraries(corvane_preview_ui PUBLIC Qt6::Widgets Qt6::Multimedia corvane_preview)
