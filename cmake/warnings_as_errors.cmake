# Warnings are errors in the project's own sources: every C++ file of the source tree that a
# target of this build compiles. The files Qt's generators write into the build tree (moc, rcc)
# are not ours to fix and keep their warnings as warnings; so do the system's headers, which
# are included as system headers.
option(CORVANE_WARNINGS_AS_ERRORS "Treat warnings in the project's own sources as errors" ON)

# Call once, at the end of the top-level CMakeLists.txt, when every target is known.
function(corvane_warnings_as_errors)
  if(NOT CORVANE_WARNINGS_AS_ERRORS)
    return()
  endif()
  set(directories ${CMAKE_CURRENT_SOURCE_DIR})
  while(directories)
    list(POP_FRONT directories directory)
    get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${children})
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      get_target_property(source_dir ${target} SOURCE_DIR)
      foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE
                   OUTPUT_VARIABLE path)
        cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${path} NORMALIZE in_tree)
        cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${path} NORMALIZE generated)
        if(in_tree AND NOT generated AND path MATCHES "\\.cpp$")
          set_property(SOURCE ${path} DIRECTORY ${source_dir} APPEND PROPERTY COMPILE_OPTIONS
                       -Werror)
        endif()
      endforeach()
    endforeach()
  endwhile()
endfunction()
