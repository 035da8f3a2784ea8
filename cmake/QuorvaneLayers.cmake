# The build enforces the layers of the code.
#
# Every library makes its headers reachable through an include root of its
# own (a folder in the build tree holding links to exactly those headers),
# never through the source tree. A file can therefore include a header only
# when its target links the library that owns the header: an #include that
# runs against the layers, up a layer or past a PRIVATE link, fails to
# compile. Libraries link the layers below them PRIVATE unless their own
# headers show the lower layer's types.

# quorvane_headers(TARGET header...): the headers, as paths from the project
# root (e.g. base/text_utils.h), that TARGET offers to whatever links it and
# to its own sources.
function(quorvane_headers target)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  file(REMOVE_RECURSE ${root})
  foreach(header IN LISTS ARGN)
    get_filename_component(folder ${header} DIRECTORY)
    file(MAKE_DIRECTORY ${root}/${folder})
    # Copied where the file system has no symbolic links; a copy is renewed
    # at every configure.
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${root}/${header} SYMBOLIC COPY_ON_ERROR)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  elseif(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
