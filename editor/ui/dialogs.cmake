# The editor's dialogs (module parameters, Generate, validation report), as a library the
# editor links.
find_package(Qt6 REQUIRED COMPONENTS Widgets Concurrent)
include(${CMAKE_CURRENT_LIST_DIR}/preview.cmake)

set(_corvane_dialogs_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(corvane_dialogs STATIC
  ${_corvane_dialogs_dir}/dialogs.cpp
  ${_corvane_dialogs_dir}/envelope.cpp
  ${_corvane_dialogs_dir}/filedump.cpp
  ${_corvane_dialogs_dir}/forms.cpp
  ${_corvane_dialogs_dir}/generate.cpp
  ${_corvane_dialogs_dir}/instrument.cpp
  ${_corvane_dialogs_dir}/lowpass.cpp
  ${_corvane_dialogs_dir}/module_dialog.cpp
  ${_corvane_dialogs_dir}/oscillat.cpp
  ${_corvane_dialogs_dir}/preferences_dialog.cpp
  ${_corvane_dialogs_dir}/render.cpp
  ${_corvane_dialogs_dir}/sample_file_read_back.cpp
  ${_corvane_dialogs_dir}/text_box.cpp
  ${_corvane_dialogs_dir}/validate.cpp
  ${_corvane_dialogs_dir}/value_row.cpp
)
set_target_properties(corvane_dialogs PROPERTIES AUTOMOC ON)
target_include_directories(corvane_dialogs PUBLIC ${_corvane_dialogs_dir})
target_link_libraries(corvane_dialogs PUBLIC Qt6::Widgets Qt6::Concurrent corvane_editor_platform corvane_model
  corvane_preview_ui corvane_instrument)
