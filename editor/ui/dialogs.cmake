# The editor's dialogs (module parameters, Generate, validation report) and playback, as a
# library the editor links; and the engine's launcher, copied beside cvnvse.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
include(${CMAKE_CURRENT_LIST_DIR}/preview.cmake)

set(_corvane_dialogs_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(corvane_dialogs STATIC
  ${_corvane_dialogs_dir}/dialog_services.cpp
  ${_corvane_dialogs_dir}/dialogs.cpp
  ${_corvane_dialogs_dir}/envelope.cpp
  ${_corvane_dialogs_dir}/filedump.cpp
  ${_corvane_dialogs_dir}/forms.cpp
  ${_corvane_dialogs_dir}/generate.cpp
  ${_corvane_dialogs_dir}/lowpass.cpp
  ${_corvane_dialogs_dir}/module_dialog.cpp
  ${_corvane_dialogs_dir}/oscillat.cpp
  ${_corvane_dialogs_dir}/playback.cpp
  ${_corvane_dialogs_dir}/run_program.cpp
  ${_corvane_dialogs_dir}/standard_descriptors.cpp
  ${_corvane_dialogs_dir}/text_box.cpp
  ${_corvane_dialogs_dir}/validate.cpp
  ${_corvane_dialogs_dir}/value_row.cpp
)
set_target_properties(corvane_dialogs PROPERTIES AUTOMOC ON)
target_include_directories(corvane_dialogs PUBLIC ${_corvane_dialogs_dir})
target_link_libraries(corvane_dialogs PUBLIC Qt6::Widgets corvane_model corvane_preview_ui)

# The launcher lives beside the engine, in the installation directory.
set(_corvane_launcher ${_corvane_dialogs_dir}/../launcher/cvnvse.pif)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/bin/cvnvse.pif
  COMMAND ${CMAKE_COMMAND} -E copy ${_corvane_launcher} ${CMAKE_BINARY_DIR}/bin/cvnvse.pif
  DEPENDS ${_corvane_launcher}
  COMMENT "Copying the engine's launcher beside cvnvse")
add_custom_target(corvane_launcher ALL DEPENDS ${CMAKE_BINARY_DIR}/bin/cvnvse.pif)
include(GNUInstallDirs)
install(PROGRAMS ${_corvane_launcher} DESTINATION ${CMAKE_INSTALL_BINDIR})
